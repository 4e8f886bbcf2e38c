/*
 * Wraps a read-only POSIX descriptor that is opened without blocking, checked with fstat to be a
 * regular file, and only then switched back to blocking reads. Size and permission bits are taken
 * at open time. readAll reads exactly that many bytes with pread from offset 0, so the
 * descriptor's file position never moves. Moving transfers the descriptor and leaves the source at
 * -1, so only one object closes it.
 */
#include "core/common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vellumark::common {

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), permissions_(other.permissions_) {
    other.fd_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        // Closes the descriptor this object held before taking the other's.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        permissions_ = other.permissions_;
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
    // The limit is checked against the size seen at open, before anything is allocated.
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
        // A file cut short since it was opened ends the reads early; one that grew is read only up
        // to the size seen at open.
        if (n == 0) return makeError(ErrorCode::kIo, "leitura interrompida");
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

int checkRegularDescriptor(int fd, struct stat& info) {
    if (::fstat(fd, &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    const int flags = ::fcntl(fd, F_GETFL);
    // O_NONBLOCK is cleared only after the regular-file test, so the descriptor then reads and
    // writes as a normal blocking one.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
    return 0;
}

Result<InputFile> openInputFile(const std::filesystem::path& path, int* errorNumber, Links links) {
    auto fail = [&](int code, std::string message) -> Result<InputFile> {
        if (errorNumber != nullptr) *errorNumber = code;
        return makeError(ErrorCode::kIo, std::move(message));
    };
    // Non-blocking until checked: opening a FIFO without a writer would wait forever.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::kRefuse ? O_NOFOLLOW : 0);
    InputFile file(::open(path.c_str(), flags));
    if (file.fd_ < 0) {
        const int code = errno;
        return fail(code, std::strerror(code));
    }
    struct stat info {};
    if (const int code = checkRegularDescriptor(file.fd_, info); code != 0) {
        return fail(code, code == EINVAL ? std::string(kNotRegularFileMessage)
                                         : std::string(std::strerror(code)));
    }
    file.size_ = static_cast<std::int64_t>(info.st_size);
    // The mask 07777 keeps the set-id and sticky bits along with the rwx bits and drops the file
    // type.
    file.permissions_ = static_cast<unsigned>(info.st_mode & 07777);
    return file;
}

Result<std::string> readInputFile(const std::filesystem::path& path, std::size_t maxBytes) {
    auto file = openInputFile(path);
    if (!file) return file.error();
    return file->readAll(maxBytes);
}

}  // namespace vellumark::common
