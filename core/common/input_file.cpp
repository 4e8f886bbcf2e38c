#include "core/common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vellumark::common {

InputFile::InputFile(InputFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

int InputFile::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

Result<std::string> InputFile::readAll(std::uint64_t maxBytes) const {
    if (static_cast<std::uint64_t>(size_) > maxBytes) {
        return makeError(ErrorCode::kIo, "grande demais");
    }
    std::string bytes(static_cast<std::size_t>(size_), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return makeError(ErrorCode::kIo, std::strerror(errno));
        if (n == 0) return makeError(ErrorCode::kIo, "leitura interrompida");
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

Result<InputFile> openInputFile(const std::filesystem::path& path, int* errorNumber) {
    auto fail = [&](int code, std::string message) -> Result<InputFile> {
        if (errorNumber != nullptr) *errorNumber = code;
        return makeError(ErrorCode::kIo, std::move(message));
    };
    // Non-blocking until checked: opening a FIFO without a writer would wait forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        return fail(code, std::strerror(code));
    }
    InputFile file(fd, 0);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        return fail(code, std::strerror(code));
    }
    if (!S_ISREG(info.st_mode)) return fail(EINVAL, std::string(kNotRegularFileMessage));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int code = errno;
        return fail(code, std::strerror(code));
    }
    file.size_ = static_cast<std::int64_t>(info.st_size);
    return file;
}

Result<std::string> readInputFile(const std::filesystem::path& path, std::size_t maxBytes) {
    auto file = openInputFile(path);
    if (!file) return file.error();
    return file->readAll(maxBytes);
}

}  // namespace vellumark::common
