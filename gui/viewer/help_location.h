#pragma once
#include <filesystem>
#include <optional>
#include <vector>

namespace vellumark::gui {

// Where help is looked for, in order: a "VELLUMARK.CHM" beside the program (any case), the
// installed help pages, then, for a program run from its build folder, the source tree's.
std::vector<std::filesystem::path> helpCandidates(const std::filesystem::path& programDirectory);

// The first of helpCandidates that exists; nullopt when none does.
std::optional<std::filesystem::path> helpLocation(const std::filesystem::path& programDirectory);

}  // namespace vellumark::gui
