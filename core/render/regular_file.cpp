#include "core/render/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vellumark::render {
namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, for writers that must see the error of the last flush.
    int close() { return ::close(std::exchange(fd_, -1)); }

  private:
    int fd_;
};

common::Error ioError(const std::filesystem::path& path, const std::string& detail) {
    return common::makeError(common::ErrorCode::kIo,
                             "Erro ao acessar " + path.string() + ": " + detail);
}

int openFlags(int access, Links links) {
    return access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == Links::kRefuse ? O_NOFOLLOW : 0);
}

// Errors of the descriptor: it must be a regular file, and reads must block as usual.
std::optional<common::Error> checkRegular(const std::filesystem::path& path, int fd,
                                          struct stat& info) {
    if (::fstat(fd, &info) != 0) return ioError(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return ioError(path, "não é um arquivo comum");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return ioError(path, std::strerror(errno));
    return std::nullopt;
}

}  // namespace

common::Result<std::optional<RegularFile>> readRegularFile(const std::filesystem::path& path,
                                                           std::size_t maxBytes, Links links) {
    Descriptor fd(::open(path.c_str(), openFlags(O_RDONLY, links)));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::optional<RegularFile>();
        if (errno == ELOOP) return ioError(path, "é um link simbólico");
        return ioError(path, std::strerror(errno));
    }
    struct stat info {};
    if (auto problem = checkRegular(path, fd.get(), info)) return *problem;
    RegularFile file;
    file.permissions = static_cast<unsigned>(info.st_mode & 07777);
    // One byte more than asked tells a file that is longer. The buffer starts at the file's
    // size (a form may be allowed 64 MB; zeroing that much for every small file read cost far
    // more than the read) and grows only for a file that grows while it is read.
    const std::size_t limit = maxBytes + 1;
    file.bytes.resize(std::min(limit, static_cast<std::size_t>(info.st_size) + 1));
    std::size_t done = 0;
    for (;;) {
        if (done == file.bytes.size()) {
            if (done == limit) break;
            file.bytes.resize(std::min(limit, std::max<std::size_t>(2 * done, 4096)));
        }
        const ssize_t got = ::read(fd.get(), file.bytes.data() + done, file.bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ioError(path, std::strerror(errno));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    file.truncated = done > maxBytes;
    file.bytes.resize(std::min(done, maxBytes));
    return std::optional<RegularFile>(std::move(file));
}

common::Status writeRegularFile(const std::filesystem::path& path, std::string_view bytes,
                                Links links) {
    // No O_TRUNC: nothing is cut before the descriptor is known to be a regular file.
    Descriptor fd(::open(path.c_str(), openFlags(O_WRONLY | O_CREAT, links), 0644));
    if (fd.get() < 0) {
        if (errno == ELOOP) return ioError(path, "é um link simbólico");
        return ioError(path, std::strerror(errno));
    }
    struct stat info {};
    if (auto problem = checkRegular(path, fd.get(), info)) return *problem;
    if (::ftruncate(fd.get(), 0) != 0) return ioError(path, std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return ioError(path, std::strerror(errno));
        done += static_cast<std::size_t>(put);
    }
    if (fd.close() != 0) return ioError(path, std::strerror(errno));
    return common::Ok{};
}

}  // namespace vellumark::render
