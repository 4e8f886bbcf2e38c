#pragma once
// Small input files (settings, forms, control files) read and written without ever blocking on
// a FIFO or a device: the file is opened non-blocking, checked to be a regular file on the
// open descriptor, and only then read. What is checked is what is read.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/common/result.h"

namespace vellumark::render {

enum class Links { kFollow, kRefuse };  // kRefuse: a symbolic link is an error, not followed

struct RegularFile {
    std::string bytes;         // at most the `maxBytes` asked for
    bool truncated = false;    // the file holds more than `maxBytes`
    unsigned permissions = 0;  // st_mode permission bits of the file read
};

// nullopt when the file does not exist. Errors (kIo): not a regular file, a symbolic link
// refused, or a failing call; the message names the file and the call's error.
common::Result<std::optional<RegularFile>> readRegularFile(const std::filesystem::path& path,
                                                           std::size_t maxBytes,
                                                           Links links = Links::kFollow);

// Replaces the contents of `path` (created with mode 0644 less the umask when missing);
// refuses anything that is not a regular file.
common::Status writeRegularFile(const std::filesystem::path& path, std::string_view bytes,
                                Links links = Links::kFollow);

}  // namespace vellumark::render
