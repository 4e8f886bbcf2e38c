#pragma once
// A file opened for reading only, read at explicit 64-bit positions (no shared file position,
// so reading one page never disturbs another reader of the same report).
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/common/input_file.h"
#include "core/common/result.h"

namespace vellumark::store {

class ReadOnlyFile {
  public:
    // Refuses anything but a regular file. The error's message is the system's error number
    // (for the caller's "Falha N"), or common::kNotRegularFileMessage.
    static common::Result<ReadOnlyFile> open(const std::filesystem::path& path);

    std::int64_t size() const { return file_.size(); }
    // Reads up to `count` bytes at `position` into `out` (replaced); fewer at the end of file.
    common::Status readAt(std::int64_t position, std::size_t count, std::string& out) const;

  private:
    explicit ReadOnlyFile(common::InputFile file) : file_(std::move(file)) {}
    common::InputFile file_;
};

}  // namespace vellumark::store
