#pragma once
// Where a path a client names may lead: only to a regular file inside the archive root.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vellumark::server {

// The file inside `root` (canonical) that the absolute `path` names, links resolved, when it
// is a regular file strictly below the root; nothing otherwise. `status`, when given, receives
// the file's status as the check found it.
std::optional<std::filesystem::path> insideArchive(const std::filesystem::path& root,
                                                   const std::string& path,
                                                   struct stat* status = nullptr);

// As insideArchive for a path relative to the root with "/" separators: no empty, "." or
// ".." parts and no leading "/", so that the name itself never climbs out.
std::optional<std::filesystem::path> insideArchiveRelative(const std::filesystem::path& root,
                                                           const std::string& relative);

// Whether `file` is a report's data file (the only page source the service serves).
bool isReportDataFile(const std::filesystem::path& file);

}  // namespace vellumark::server
