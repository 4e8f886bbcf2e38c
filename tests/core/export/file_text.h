#pragma once
// What the export tests read back from the files they write.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vellumark::exporting {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vellumark::exporting
