/*
 * Serves the web viewer's files from one folder. readStaticFile screens a name the client sends by
 * its length, characters and path parts, resolves it under the folder's canonical path, maps its
 * extension to a content type from a fixed table, and reads it up to a size cap. defaultWebFolder
 * works alone: it picks the first of two candidate folders that holds an index.html.
 */
#include "server/web/static_files.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/common/input_file.h"
#include "server/archive_path.h"

namespace vellumark::server::web {
namespace {

namespace fs = std::filesystem;

// Files larger than 8 MiB are not served; this cap is handed to readInputFile.
constexpr std::size_t kMaxStaticBytes = std::size_t{8} * 1024 * 1024;

constexpr std::array<std::pair<const char*, const char*>, 10> kTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".woff2", "font/woff2"},
}};

// Accepts 1 to 256 characters drawn from letters, digits, '.', '_', '-' and '/'. Split on '/',
// every part must be non-empty and must not start with '.': "js/app.js" passes, while "/a",
// "a//b", "a/" and "js/.env" fail.
bool safeName(const std::string& name) {
    if (name.empty() || name.size() > 256) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = std::min(name.find('/', start), name.size());
        std::string_view part(name.data() + start, end - start);
        // No empty part, no dot file (so no "." or ".." either).
        if (part.empty() || part.front() == '.') return false;
        start = end + 1;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-' || c == '/';
    });
}

}  // namespace

std::optional<StaticFile> readStaticFile(const fs::path& folder, const std::string& name) {
    if (folder.empty() || !safeName(name)) return std::nullopt;
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    // The name is resolved under the canonical folder by insideArchiveRelative, and nothing is
    // served unless that call yields a path.
    auto file = insideArchiveRelative(root, name);
    if (!file) return std::nullopt;
    const std::string extension = file->extension().string();
    auto type = std::find_if(kTypes.begin(), kTypes.end(),
                             [&](const auto& t) { return extension == t.first; });
    // An extension missing from kTypes means the file is not served, whatever it holds.
    if (type == kTypes.end()) return std::nullopt;
    auto bytes = common::readInputFile(*file, kMaxStaticBytes);
    if (!bytes) return std::nullopt;
    return StaticFile{std::move(*bytes), type->second};
}

fs::path defaultWebFolder() {
    std::error_code ec;
    // The installed pages are found beside the program, so a build tree's server on a machine
    // that also has an install serves its own tree's pages.
    std::vector<fs::path> candidates;
    // The folder beside the running program is tried first, then the source tree's. The first one
    // holding index.html wins, and an empty path means neither has one.
    if (fs::path self = fs::read_symlink("/proc/self/exe", ec); !ec) {
        candidates.push_back(self.parent_path() / VELLUMARK_WEB_FROM_PROGRAM);
    }
    candidates.emplace_back(VELLUMARK_WEB_SOURCE_DIR);
    for (const fs::path& candidate : candidates) {
        if (fs::is_regular_file(candidate / "index.html", ec)) return candidate.lexically_normal();
    }
    return {};
}

}  // namespace vellumark::server::web
