/*
 * Keeps a small KIND=FOLDER file that maps a file kind to the folder last used for it. fileKind
 * derives the key from a dialog filter. rememberedFolder looks the key up and rejects entries that
 * are not absolute, existing folders. rememberFolder rereads the file, replaces one entry and
 * rewrites all of it. Both read through readFolders, which uses common::readSmallFile with a 64
 * KiB limit and Links::kRefuse.
 */
#include "gui/viewer/dialog_folders.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/common/small_file.h"

namespace vellumark::gui {
namespace {

// A few dozen kinds at most; anything larger is not ours.
constexpr std::size_t kLargestFile = std::size_t{64} * 1024;

using Folders = std::map<std::string, std::string, std::less<>>;

// A missing, oversized or unreadable file gives an empty map. Lines without "=" or with an empty
// key or value are skipped, and a later duplicate key overwrites an earlier one.
Folders readFolders(const std::filesystem::path& file) {
    Folders folders;
    auto read = common::readSmallFile(file, kLargestFile, common::Links::kRefuse);
    if (!read || !*read) return folders;
    std::string_view bytes = (*read)->bytes;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size()) continue;
        folders[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }
    return folders;
}

}  // namespace

std::string fileKind(std::string_view filter) {
    const std::size_t open = filter.find('(');
    const std::size_t dot = filter.find("*.", open == std::string_view::npos ? 0 : open);
    if (dot == std::string_view::npos) return {};
    std::string kind;
    for (char c : filter.substr(dot + 2)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) break;
        kind += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return kind;
}

std::filesystem::path rememberedFolder(const std::filesystem::path& file, std::string_view kind) {
    if (kind.empty()) return {};
    const Folders folders = readFolders(file);
    const auto found = folders.find(kind);
    if (found == folders.end()) return {};
    std::error_code error;
    std::filesystem::path folder = found->second;
    // A relative entry, or one whose folder no longer exists, is treated as absent.
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) return {};
    return folder;
}

void rememberFolder(const std::filesystem::path& file, std::string_view kind,
                    const std::filesystem::path& folder) {
    const std::string text = folder.string();
    // A path containing CR or LF is refused because it would break the one-line-per-kind format.
    const bool oneLine =
        std::none_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; });
    // Nothing is written for an empty kind or a relative folder.
    if (kind.empty() || !folder.is_absolute() || !oneLine) return;
    Folders folders = readFolders(file);
    folders[std::string(kind)] = text;
    std::string bytes;
    // The map is ordered, so the file is rewritten sorted by kind, each line ending in CRLF.
    for (const auto& [name, path] : folders)
        bytes.append(name).append("=").append(path).append("\r\n");
    std::error_code error;
    // An error creating the folder is left for the write to meet, and the write's result is
    // discarded.
    std::filesystem::create_directories(file.parent_path(), error);
    (void)common::writeSmallFile(file, bytes, common::Links::kRefuse);
}

}  // namespace vellumark::gui
