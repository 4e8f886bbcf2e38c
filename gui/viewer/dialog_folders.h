#pragma once
// The folder each kind of file was last chosen in, kept between runs in "Folders.Cfg" of the
// user's settings folder: one "KIND=FOLDER" line per kind, KIND being the extension of the
// file dialog's first pattern in lower case ("dat" for "Relatórios (*.dat)").
#include <filesystem>
#include <string>
#include <string_view>

namespace vellumark::gui {

inline constexpr std::string_view kDialogFoldersFile = "Folders.Cfg";

// The kind of the files a dialog filter ("Description (*.ext ...);;...") asks for; empty when
// the filter names no extension.
std::string fileKind(std::string_view filter);

// The folder kept for `kind` in `file`; empty when there is none or it is no longer a folder.
std::filesystem::path rememberedFolder(const std::filesystem::path& file, std::string_view kind);
// Keeps `folder` for `kind` in `file`, the other kinds as they were; a failure only forgets.
void rememberFolder(const std::filesystem::path& file, std::string_view kind,
                    const std::filesystem::path& folder);

}  // namespace vellumark::gui
