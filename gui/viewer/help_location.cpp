#include "gui/viewer/help_location.h"

#include "core/common/paths.h"

namespace vellumark::gui {

std::optional<std::filesystem::path> helpLocation(const std::filesystem::path& programDirectory) {
    if (auto chm = common::findFileIgnoringCase(programDirectory, "VELLUMARK.CHM")) return chm;
    std::error_code error;
    std::filesystem::path installed =
        programDirectory.parent_path() / "share" / "vellumark" / "help" / "index.html";
    if (std::filesystem::exists(installed, error)) return installed;
    std::filesystem::path source = VELLUMARK_SOURCE_HELP;
    if (std::filesystem::exists(source, error)) return source;
    return std::nullopt;
}

}  // namespace vellumark::gui
