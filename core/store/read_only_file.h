#pragma once
// A file opened for reading only, read at explicit 64-bit positions (no shared file position,
// so reading one page never disturbs another reader of the same report).
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/common/result.h"

namespace vellumark::store {

class ReadOnlyFile {
  public:
    // Refuses anything but a regular file. The error's message is the system's error number
    // (for the caller's "Falha N"), or common::kNotRegularFileMessage.
    static common::Result<ReadOnlyFile> open(const std::filesystem::path& path);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    std::int64_t size() const { return size_; }
    // Reads up to `count` bytes at `position` into `out` (replaced); fewer at the end of file.
    common::Status readAt(std::int64_t position, std::size_t count, std::string& out) const;

  private:
    ReadOnlyFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::int64_t size_ = 0;
};

}  // namespace vellumark::store
