/*
 * Writes search hits as 16-byte records into a new file in the work directory, then reads them
 * back in order. The writer collects encoded records in memory and writes them out in 64 KiB
 * batches. finish() flushes, closes and returns the path. A writer that is destroyed or
 * overwritten before finish() succeeds closes and deletes its file. The reader opens that path,
 * unlinks it at once, and refills its own 64 KiB buffer as records are used up; once the bytes run
 * out it returns an end-marker hit. Moving either object hands over the descriptor and leaves -1
 * behind, so one owner closes it.
 */
#include "core/search/evaluation_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vellumark::search {
namespace {

using common::ErrorCode;
using common::makeError;

// The writer flushes when its buffer reaches this size, and the reader asks for up to this many
// bytes per refill; 65536 is a multiple of the 16-byte record, so 4096 records fill it exactly.
constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

// Reads errno when called, so it must be built before any other call can change errno.
common::Error ioError(const char* what, const std::filesystem::path& path) {
    return makeError(ErrorCode::kIo,
                     std::string(what) + ": " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

common::Result<EvaluationFileWriter> EvaluationFileWriter::create(
    const std::filesystem::path& workDirectory) {
    // Tries 0.Vellumark, 1.Vellumark and so on in turn. With O_EXCL the open fails with EEXIST on
    // a taken name instead of reusing that file, so two writers never share one. O_NOFOLLOW
    // refuses a symbolic link at the name.
    for (long n = 0;; ++n) {
        std::filesystem::path path = workDirectory / (std::to_string(n) + ".Vellumark");
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return EvaluationFileWriter(fd, std::move(path));
        // Any failure other than a taken name stops the search at once instead of moving to the
        // next number.
        if (errno != EEXIST) return ioError("Arquivo de avaliação não pode ser criado", path);
    }
}

EvaluationFileWriter::EvaluationFileWriter(EvaluationFileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)) {}

EvaluationFileWriter& EvaluationFileWriter::operator=(EvaluationFileWriter&& other) noexcept {
    if (this != &other) {
        // The file this writer still holds is closed and deleted first, as if it were dropped
        // unfinished, and only then is the other writer's file taken over.
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

EvaluationFileWriter::~EvaluationFileWriter() {
    discard();
}

void EvaluationFileWriter::discard() noexcept {
    // Returns at once after finish() has given up the descriptor or a move has taken it; this is
    // what keeps a finished file on disk.
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    std::error_code ignored;
    // Removal errors are ignored because discard runs from the destructor and is noexcept.
    std::filesystem::remove(path_, ignored);
}

common::Status EvaluationFileWriter::write(const TPesquisa& hit) {
    HitRecord record = encodeHit(hit);
    buffer_.append(reinterpret_cast<const char*>(record.data()), record.size());
    // Only a full batch goes to disk here; a smaller tail waits for finish().
    if (buffer_.size() >= kBufferBytes) return flush();
    return common::Ok{};
}

common::Status EvaluationFileWriter::flush() {
    std::size_t done = 0;
    // Loops because write may store fewer bytes than asked. A signal interruption is retried, and
    // a zero or negative count is returned as an I/O error with the buffer left as it was.
    while (done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ioError("Erro de gravação no arquivo de avaliação", path_);
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return common::Ok{};
}

common::Result<std::filesystem::path> EvaluationFileWriter::finish() {
    if (auto flushed = flush(); !flushed) return flushed.error();
    // fd_ is set to -1 before the close result is checked, so the destructor will not delete a
    // file that closed cleanly. A failed flush above leaves fd_ open, so the destructor still
    // deletes that file.
    if (::close(std::exchange(fd_, -1)) != 0) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        return ioError("Erro de gravação no arquivo de avaliação", path_);
    }
    return path_;
}

common::Result<EvaluationFileReader> EvaluationFileReader::open(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ioError("Arquivo de avaliação não pode ser aberto", path);
    ::unlink(path.c_str());
    return EvaluationFileReader(fd);
}

EvaluationFileReader::EvaluationFileReader(EvaluationFileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      position_(other.position_),
      atEnd_(other.atEnd_) {}

EvaluationFileReader& EvaluationFileReader::operator=(EvaluationFileReader&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
        position_ = other.position_;
        atEnd_ = other.atEnd_;
    }
    return *this;
}

EvaluationFileReader::~EvaluationFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

common::Status EvaluationFileReader::read(TPesquisa& hit) {
    // Refills only when less than one whole record is left and end of file has not been seen.
    // Example: after 4096 reads of a full 65536-byte buffer, position_ is 65536, so everything is
    // erased and a fresh batch is read. A leftover partial record moves to the front and is kept.
    if (position_ + kHitRecordSize > buffer_.size() && !atEnd_) {
        buffer_.erase(0, position_);
        position_ = 0;
        std::size_t kept = buffer_.size();
        buffer_.resize(kBufferBytes);
        std::size_t filled = kept;
        while (filled < buffer_.size()) {
            ssize_t n = ::read(fd_, buffer_.data() + filled, buffer_.size() - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                return makeError(ErrorCode::kIo, std::string("Erro de leitura no arquivo de "
                                                             "avaliação: ") +
                                                     std::strerror(errno));
            }
            // A zero-byte read means end of file; the loop stops and no later call reads again.
            if (n == 0) {
                atEnd_ = true;
                break;
            }
            filled += static_cast<std::size_t>(n);
        }
        buffer_.resize(filled);
    }
    // When fewer than 16 bytes remain after end of file, including a torn last record, the end
    // marker is returned; repeated calls keep returning it.
    if (position_ + kHitRecordSize > buffer_.size()) {
        hit = TPesquisa{};
        hit.Pagina = kNoHitPage;
        return common::Ok{};
    }
    hit = decodeHit(reinterpret_cast<const unsigned char*>(buffer_.data() + position_));
    position_ += kHitRecordSize;
    return common::Ok{};
}

}  // namespace vellumark::search
