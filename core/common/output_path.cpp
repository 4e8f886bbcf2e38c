/*
 * Applies the existing-file rule before a command writes. checkOutputPath only looks at the path,
 * without following a final link. makeWayForOutput runs that check and then deletes the file or
 * link, so the caller can create a fresh one.
 */
#include "core/common/output_path.h"

#include <string>

namespace vellumark::common {

namespace fs = std::filesystem;

Status checkOutputPath(const fs::path& path, bool replace) {
    std::error_code error;
    // symlink_status looks at a link itself, so a dangling link counts as existing. A status that
    // cannot be read at all counts as absent, and the later create reports the problem.
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::exists(status)) return Ok{};
    if (!replace) return makeError(ErrorCode::kIo, std::string(kExistingOutputMessage));
    if (!fs::is_symlink(status) && !fs::is_regular_file(status)) {
        return makeError(ErrorCode::kIo, "O arquivo " + path.string() + " não é um arquivo comum.");
    }
    return Ok{};
}

Status makeWayForOutput(const fs::path& path, bool replace) {
    if (auto allowed = checkOutputPath(path, replace); !allowed) return allowed;
    std::error_code error;
    // remove gives false without an error when the path has already gone, which is fine here. Only
    // a real failure is reported.
    if (!fs::remove(path, error) && error) {
        return makeError(
            ErrorCode::kIo,
            "O arquivo " + path.string() + " não pode ser substituído (" + error.message() + ").");
    }
    return Ok{};
}

}  // namespace vellumark::common
