/*
 * Writes an export's bytes to a file descriptor through a 64 KiB buffer. open checks the path,
 * then creates, replaces or appends to it; write collects bytes and flushes once the buffer
 * reaches the limit; close flushes the rest and closes the descriptor, and the destructor calls
 * close for a file still open. Each write or close failure comes back with a message naming the
 * reported file as incomplete.
 */
#include "core/export/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/common/output_path.h"

namespace vellumark::exporting {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

common::Error ioError(std::string message) {
    return common::makeError(common::ErrorCode::kIo, std::move(message));
}

}  // namespace

std::string incompleteFileMessage(const std::filesystem::path& path, std::string_view reason) {
    return "Erro ao gravar o arquivo " + path.string() + " (" + std::string(reason) +
           "). O arquivo " + path.string() + " ficou incompleto.";
}

common::Result<OutputFile> OutputFile::open(const std::filesystem::path& path, OpenMode mode,
                                            std::filesystem::path reportedName) {
    // Nothing is written through a link at the path: a new file is made exclusively (one
    // that replaces removes what was there first, a link itself and never its target), and
    // appending refuses a link.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    // Appending leaves out O_EXCL, so a missing file is created; creating and replacing use
    // O_EXCL, so open fails if something is already at the path.
    if (mode == OpenMode::kAppend) {
        flags |= O_APPEND;
    } else {
        flags |= O_EXCL;
    }
    if (mode == OpenMode::kReplace) {
        if (auto way = common::makeWayForOutput(path, true); !way) return way.error();
    }
    // Refuse devices and folders (and, for appending, links) before anything is written.
    struct stat info {};
    // For appending, lstat sees a link as a link, which is not regular and is refused; the other
    // modes stat the path. A path not found passes on to open.
    const int found =
        mode == OpenMode::kAppend ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
    if (found == 0 && !S_ISREG(info.st_mode)) {
        return ioError("O arquivo " + path.string() + " não é um arquivo comum.");
    }
    // The 0666 mode is narrowed by the process umask.
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        return ioError("Arquivo " + path.string() + " não pode ser criado (" +
                       std::strerror(errno) + ").");
    }
    if (reportedName.empty()) reportedName = path;
    return OutputFile(fd, path, std::move(reportedName), true);
}

OutputFile OutputFile::standardOutput() {
    // Not owned: close flushes the buffer but never closes descriptor 1.
    return OutputFile(STDOUT_FILENO, "-", "-", false);
}

// The moved-from object is left with fd -1, so its close and destructor do nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      reportedName_(std::move(other.reportedName_)),
      owned_(other.owned_),
      buffer_(std::move(other.buffer_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0 && owned_) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        reportedName_ = std::move(other.reportedName_);
        owned_ = other.owned_;
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

OutputFile::~OutputFile() {
    // A stopped export keeps what it wrote; the caller already reported why it stopped.
    if (fd_ >= 0) static_cast<void>(close());
}

common::Status OutputFile::write(std::string_view bytes) {
    buffer_.append(bytes);
    // Bytes wait until the buffer holds at least 65 536; one large write is flushed whole. A disk
    // error may therefore come back from a later write or from close rather than from the call
    // that passed those bytes.
    if (buffer_.size() >= kBufferSize) return flushBuffer();
    return common::Ok{};
}

common::Status OutputFile::flushBuffer() {
    std::string_view rest = buffer_;
    while (!rest.empty()) {
        // Partial writes are looped over and EINTR retries; a return of 0 counts as failure with
        // "nada gravado".
        const ssize_t written = ::write(fd_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // The buffer is dropped on failure, so a later close does not try the same bytes
            // again.
            buffer_.clear();
            return ioError(incompleteFileMessage(
                reportedName_, written < 0 ? std::strerror(errno) : "nada gravado"));
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
    return common::Ok{};
}

common::Status OutputFile::close() {
    if (fd_ < 0) return common::Ok{};
    common::Status flushed = flushBuffer();
    // fd_ becomes -1 before the descriptor is closed, so a second close or the destructor does
    // nothing.
    const int fd = std::exchange(fd_, -1);
    // A close error is reported only when the flush succeeded, so the first failure is the one
    // returned.
    if (owned_ && ::close(fd) != 0 && flushed) {
        return ioError(incompleteFileMessage(reportedName_, std::strerror(errno)));
    }
    return flushed;
}

}  // namespace vellumark::exporting
