#pragma once
// The existing-file rule of every command that writes a file the person names: what is
// already at the path is never written through or replaced unless asked.
#include <filesystem>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::common {

inline constexpr std::string_view kExistingOutputMessage = "Arquivo já Existe";

// Whether a new file may go to `path`. Anything already there (a file, a link, a dangling
// link) stops the command with kExistingOutputMessage unless `replace`; even then only a
// regular file or a link may be replaced, never a folder, device or FIFO. Changes nothing.
Status checkOutputPath(const std::filesystem::path& path, bool replace);

// checkOutputPath, then removes what is to be replaced: the file, or the link itself (never
// what it points at). After Ok the caller creates the file with O_CREAT|O_EXCL, which neither
// follows nor overwrites whatever appears there meanwhile.
Status makeWayForOutput(const std::filesystem::path& path, bool replace);

}  // namespace vellumark::common
