#pragma once
// Paths of report runs on the server: the file name a window shows, and the run that an
// archive-relative path names ("FOLHA/FOLHA01.DAT": a catalogue folder ending in the report
// code, then the file), which the server's listing of that folder turns into the path it opens.
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::remote {

class ServiceClient;

// The last component of a server path; either separator ends a folder.
std::string serverFileName(std::string_view path);

struct RunInFolder {
    std::string codRel;  // the last folder, the report code the listing is asked for
    std::string folder;  // every folder followed by "\", as GetRelatorio takes it
    std::string fileName;
};
// Nothing for a server path (from a separator or a drive letter), for a file without a folder
// and for a folder that is no plain name.
std::optional<RunInFolder> archiveRelativeRun(std::string_view path);

// The path the server opens for `path`: a server path as given, an archive-relative one as its
// folder's listing names the file (the exact name first, then in any case).
common::Result<std::string> serverRunPath(ServiceClient& client, const std::string& path);

}  // namespace vellumark::remote
