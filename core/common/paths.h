#pragma once
// Where the system finds and keeps its files on Linux.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellumark::common {

// TEMP, else TMP, else TMPDIR, else /tmp; always with a trailing separator.
std::string tempDirectory();

// The file name without directory (either separator) and without its last extension:
// "D:\REL\VENDAS.2013.DAT" gives "VENDAS.2013".
std::string reportBaseName(std::string_view path);

// Accepts both separators in paths that come from files, catalogues and the service.
std::filesystem::path pathFromOutside(std::string_view text);

// `name` in `directory`: the exact name first, then a case-insensitive match.
std::optional<std::filesystem::path> findFileIgnoringCase(const std::filesystem::path& directory,
                                                          std::string_view name);

// $XDG_DATA_HOME/vellumark (default ~/.local/share/vellumark), not created here.
std::filesystem::path userDataDirectory();
// $XDG_CONFIG_HOME/vellumark (default ~/.config/vellumark), not created here.
std::filesystem::path userConfigDirectory();

// The folder of the running program (through /proc/self/exe); empty when unknown.
std::filesystem::path programDirectory();

// A control or data link file: beside the program, then the user's config folder,
// then /etc/vellumark. `programDirectory` may be empty when unknown.
std::optional<std::filesystem::path> findConfigurationFile(
    const std::filesystem::path& programDirectory, std::string_view name);

}  // namespace vellumark::common
