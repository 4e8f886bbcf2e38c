#include "server/archive_path.h"

#include <algorithm>

#include "core/common/text_routines.h"

namespace vellumark::server {

namespace fs = std::filesystem;

std::optional<fs::path> insideArchive(const fs::path& root, const std::string& path) {
    fs::path given(path);
    if (!given.is_absolute()) return std::nullopt;
    std::error_code ec;
    fs::path real = fs::canonical(given, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r != root.end() || p == real.end()) return std::nullopt;
    return real;
}

std::optional<fs::path> insideArchiveRelative(const fs::path& root, const std::string& relative) {
    if (relative.empty() || relative.size() > 4096 || relative.front() == '/') return std::nullopt;
    fs::path joined = root;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of(std::string("\\\0", 2)) != std::string::npos) {
            return std::nullopt;
        }
        joined /= part;
        start = end + 1;
    }
    return insideArchive(root, joined.string());
}

bool isReportDataFile(const fs::path& file) {
    return common::upperCaseAscii(file.extension().string()) == ".DAT";
}

}  // namespace vellumark::server
