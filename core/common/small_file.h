#pragma once
// Small files the program keeps (settings, forms, scripts, control files), read and replaced
// whole. Both sides go through the checked descriptor of input_file.h, so a FIFO or device in
// a file's place is refused instead of blocking, and what is checked is what is read.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/input_file.h"
#include "core/common/result.h"

namespace vellumark::common {

struct SmallFile {
    std::string bytes;         // at most the `maxBytes` asked for
    bool truncated = false;    // the file holds more than `maxBytes`
    unsigned permissions = 0;  // st_mode permission bits of the file read
};

// nullopt when the file does not exist. Errors (kIo): not a regular file, a symbolic link
// refused, or a failing call; the message names the file and the call's error.
Result<std::optional<SmallFile>> readSmallFile(const std::filesystem::path& path,
                                               std::size_t maxBytes, Links links = Links::kFollow);

// Replaces the contents of `path` (created with mode 0644 less the umask when missing);
// refuses anything that is not a regular file.
Status writeSmallFile(const std::filesystem::path& path, std::string_view bytes,
                      Links links = Links::kFollow);

}  // namespace vellumark::common
