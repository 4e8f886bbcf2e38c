#pragma once
// The web viewer's pages, served from one folder only: a name the client sends is checked
// for its characters and parts, then resolved and required to stay a regular file inside
// the folder. Types come from a fixed list of extensions; anything else is not served.
#include <filesystem>
#include <optional>
#include <string>

namespace vellumark::server::web {

struct StaticFile {
    std::string content;
    std::string type;
};

// The file `name` (relative, "/" separators) of `folder`, or nothing.
std::optional<StaticFile> readStaticFile(const std::filesystem::path& folder,
                                         const std::string& name);

// Where the pages are when no folder is given: installed, else the source tree's.
std::filesystem::path defaultWebFolder();

}  // namespace vellumark::server::web
