#pragma once
// Opening a file that comes from outside (a report, index, definition file, spool, form,
// settings or control file). A FIFO or a device would block the reader or never end, so the
// file is opened without blocking, checked to be a regular file, and only then read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::common {

// Text of the refusal of anything but a regular file.
inline constexpr std::string_view kNotRegularFileMessage = "não é um arquivo regular";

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
    // Hands the descriptor to the caller, who then closes it.
    int release();
    // The whole file from its start. A file of more than `maxBytes` is refused ("grande
    // demais"), as is one that ends early ("leitura interrompida") or fails to read.
    Result<std::string> readAll(std::uint64_t maxBytes) const;

  private:
    friend Result<InputFile> openInputFile(const std::filesystem::path& path, int* errorNumber);
    InputFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::int64_t size_ = 0;
};

// Opens `path` for reading. On failure the message is the failing call's own text
// (strerror of its errno, kept in `errorNumber` when given) or kNotRegularFileMessage
// (`errorNumber` then EINVAL).
Result<InputFile> openInputFile(const std::filesystem::path& path, int* errorNumber = nullptr);

// The whole of a small file (a certificate, a key), opened as openInputFile does; a file over
// `maxBytes` is refused. The message is openInputFile's or readAll's.
Result<std::string> readInputFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace vellumark::common
