/*
 * Builds the ordered list of places where the viewer's help may be and returns the first one that
 * is a regular file. The source tree's help is added only when inBuildFolder finds the program
 * directory inside the build folder.
 */
#include "gui/viewer/help_location.h"

#include "core/common/paths.h"

namespace vellumark::gui {
namespace {

bool inBuildFolder(const std::filesystem::path& programDirectory) {
    std::error_code error;
    const std::filesystem::path build =
        std::filesystem::weakly_canonical(VELLUMARK_BUILD_FOLDER, error);
    const std::filesystem::path program =
        std::filesystem::weakly_canonical(programDirectory, error);
    // If either path fails to canonicalise, or the directory is empty, the program counts as
    // outside the build folder.
    if (error || programDirectory.empty()) return false;
    const std::filesystem::path inside = program.lexically_relative(build);
    // Inside means the relative path is neither empty nor starts with "..". For build /b, program
    // /b/bin gives "bin" and is inside, while /c gives "../c" and is outside.
    return !inside.empty() && *inside.begin() != "..";
}

}  // namespace

std::vector<std::filesystem::path> helpCandidates(const std::filesystem::path& programDirectory) {
    std::filesystem::path chm = programDirectory / "VELLUMARK.CHM";
    if (auto found = common::findFileIgnoringCase(programDirectory, "VELLUMARK.CHM")) chm = *found;
    std::vector<std::filesystem::path> candidates = {
        chm, programDirectory.parent_path() / "share" / "vellumark" / "help" / "index.html"};
    if (inBuildFolder(programDirectory)) candidates.emplace_back(VELLUMARK_SOURCE_HELP);
    return candidates;
}

std::optional<std::filesystem::path> helpLocation(const std::filesystem::path& programDirectory) {
    for (const std::filesystem::path& candidate : helpCandidates(programDirectory)) {
        std::error_code error;
        // The error_code overload turns an unreadable path into false instead of an exception, so
        // the search moves on to the next candidate.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace vellumark::gui
