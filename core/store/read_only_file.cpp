#include "core/store/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellumark::store {

common::Result<ReadOnlyFile> ReadOnlyFile::open(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return common::makeError(common::ErrorCode::kIo, std::to_string(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        int code = errno != 0 ? errno : EINVAL;
        ::close(fd);
        return common::makeError(common::ErrorCode::kIo, std::to_string(code));
    }
    return ReadOnlyFile(fd, static_cast<std::int64_t>(info.st_size));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

common::Status ReadOnlyFile::readAt(std::int64_t position, std::size_t count,
                                    std::string& out) const {
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(fd_, out.data() + done, count - done,
                              static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return common::makeError(common::ErrorCode::kIo, std::strerror(errno));
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    return common::Ok{};
}

}  // namespace vellumark::store
