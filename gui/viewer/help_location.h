#pragma once
#include <filesystem>
#include <optional>

namespace vellumark::gui {

// The help to open for "Help": a "VELLUMARK.CHM" beside the program when there is one, else
// the installed help pages, else those of the source tree the program was built from.
std::optional<std::filesystem::path> helpLocation(const std::filesystem::path& programDirectory);

}  // namespace vellumark::gui
