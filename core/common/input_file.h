#pragma once
// Opening a file that comes from outside (a report, index, definition file, spool, form,
// settings or control file). A FIFO or a device would block the reader or never end, so the
// file is opened without blocking, checked to be a regular file, and only then read.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::common {

// Text of the refusal of anything but a regular file.
inline constexpr std::string_view kNotRegularFileMessage = "não é um arquivo regular";

enum class Links { kFollow, kRefuse };  // kRefuse: a symbolic link is an error, not followed

// An open read-only descriptor, closed when the object goes.
class InputFile {
  public:
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    int fd() const { return fd_; }
    std::int64_t size() const { return size_; }
    unsigned permissions() const { return permissions_; }  // st_mode permission bits
    // Hands the descriptor to the caller, who then closes it.
    int release();
    // The whole file from its start. A file of more than `maxBytes` is refused ("grande
    // demais"), as is one that ends early ("leitura interrompida") or fails to read.
    Result<std::string> readAll(std::uint64_t maxBytes) const;

  private:
    friend Result<InputFile> openInputFile(const std::filesystem::path& path, int* errorNumber,
                                           Links links);
    explicit InputFile(int fd) : fd_(fd) {}
    int fd_ = -1;
    std::int64_t size_ = 0;
    unsigned permissions_ = 0;
};

// Opens `path` for reading. On failure the message is the failing call's own text
// (strerror of its errno, kept in `errorNumber` when given; ELOOP for a link refused) or
// kNotRegularFileMessage (`errorNumber` then EINVAL).
Result<InputFile> openInputFile(const std::filesystem::path& path, int* errorNumber = nullptr,
                                Links links = Links::kFollow);

// The check openInputFile makes on its descriptor, for a writer that opened one without
// blocking: it must be a regular file, whose reads and writes then block as usual. Fills
// `info`; returns 0, or the failing call's errno (EINVAL for a file of another kind).
int checkRegularDescriptor(int fd, struct stat& info);

// The whole of a small file (a certificate, a key), opened as openInputFile does; a file over
// `maxBytes` is refused. The message is openInputFile's or readAll's.
Result<std::string> readInputFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace vellumark::common
