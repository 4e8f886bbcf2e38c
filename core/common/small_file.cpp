#include "core/common/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vellumark::common {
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

Error accessError(const std::filesystem::path& path, int code) {
    const std::string detail = code == ELOOP    ? "é um link simbólico"
                               : code == EINVAL ? "não é um arquivo comum"
                                                : std::strerror(code);
    return makeError(ErrorCode::kIo, "Erro ao acessar " + path.string() + ": " + detail);
}

// Reads to the end, keeping one byte more than asked to tell a longer file. The buffer starts
// at the file's size (a form may be allowed 64 MB; zeroing that much for every small file read
// cost far more than the read) and grows only for a file that grows while it is read.
int readUpTo(const InputFile& file, std::size_t maxBytes, std::string& bytes) {
    const std::size_t limit = maxBytes + 1;
    bytes.resize(std::min(limit, static_cast<std::size_t>(file.size()) + 1));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done == limit) break;
            bytes.resize(std::min(limit, std::max<std::size_t>(2 * done, 4096)));
        }
        const ssize_t got = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return 0;
}

}  // namespace

Result<std::optional<SmallFile>> readSmallFile(const std::filesystem::path& path,
                                               std::size_t maxBytes, Links links) {
    int code = 0;
    auto file = openInputFile(path, &code, links);
    if (!file) {
        if (code == ENOENT) return std::optional<SmallFile>();
        return accessError(path, code);
    }
    SmallFile small;
    small.permissions = file->permissions();
    if (const int failed = readUpTo(*file, maxBytes, small.bytes); failed != 0) {
        return accessError(path, failed);
    }
    small.truncated = small.bytes.size() > maxBytes;
    small.bytes.resize(std::min(small.bytes.size(), maxBytes));
    return std::optional<SmallFile>(std::move(small));
}

Status writeSmallFile(const std::filesystem::path& path, std::string_view bytes, Links links) {
    // No O_TRUNC: nothing is cut before the descriptor is known to be a regular file.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                      (links == Links::kRefuse ? O_NOFOLLOW : 0);
    Descriptor fd(::open(path.c_str(), flags, 0644));
    if (fd.get() < 0) return accessError(path, errno);
    struct stat info {};
    if (const int code = checkRegularDescriptor(fd.get(), info); code != 0) {
        return accessError(path, code);
    }
    if (::ftruncate(fd.get(), 0) != 0) return accessError(path, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return accessError(path, errno);
        done += static_cast<std::size_t>(put);
    }
    if (fd.close() != 0) return accessError(path, errno);
    return Ok{};
}

}  // namespace vellumark::common
