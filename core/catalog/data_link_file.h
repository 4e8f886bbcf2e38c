#pragma once
// The data link file that points the viewer at one database: an "[oledb]" header, comment
// lines starting with ';', then one init string of `Key=Value` pairs separated by ';'.
// Stored as UTF-16 (little- or big-endian, with its byte order mark) or UTF-8.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/result.h"

namespace vellumark::catalog {

// Larger files are refused: an init string is a line of text.
inline constexpr std::size_t kMaxDataLinkFileSize = std::size_t{64} * 1024;

struct DataLink {
    // In file order; keys as written (trimmed), values unquoted.
    std::vector<std::pair<std::string, std::string>> properties;

    // The value of the first property whose key matches any of `keys`, ignoring ASCII case.
    std::optional<std::string> value(std::initializer_list<std::string_view> keys) const;
};

struct DataLinkFile {
    DataLink link;
    std::filesystem::path path;
    // True when neither group nor others have any access to the file: only then may a
    // password written in it be used.
    bool ownerOnly = false;
};

// Parses the file's bytes (any of the encodings above). kFormat when it is not a data link.
common::Result<DataLink> parseDataLink(std::string_view bytes);

// Splits an init string (`Key=Value;"Quoted; value"`) into its properties.
common::Result<DataLink> parseInitString(std::string_view initString);

common::Result<DataLinkFile> readDataLinkFile(const std::filesystem::path& path);

}  // namespace vellumark::catalog
