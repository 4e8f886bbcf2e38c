#pragma once
// What the DOCX writer asks of the zip module, which holds libzip (and the crypto library it
// brings) and is loaded the first time a document is written: one archive, written whole.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::exporting {

struct ZipEntry {
    std::string name;
    // Exactly one of the two: the entry's bytes, or the file they are read from.
    const std::string* text = nullptr;
    const std::filesystem::path* file = nullptr;
    // The deflate level; 0 keeps the library's default.
    int level = 0;
};

// The module's one entry, looked up by the name below: writes `entries` to a new archive at
// `path` (replacing what is there); `failure` gets the library's reason when it cannot.
using WriteZipArchive = void(const std::filesystem::path& path,
                             const std::vector<ZipEntry>& entries,
                             std::optional<std::string>& failure);
inline constexpr const char* kWriteZipArchiveEntry = "vellumark_write_zip_archive";
inline constexpr const char* kZipModule = "vellumark-zip.so";

}  // namespace vellumark::exporting
