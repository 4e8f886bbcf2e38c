/*
 * Turns a report path into the path the server opens. A path that starts with a separator or a
 * drive letter is passed through unchanged. Any other path is split into catalogue folders and a
 * file name, the folder's run listing is fetched with GetRelatorio, and the listed path whose last
 * component matches the file is returned.
 */
#include "core/remote/run_path.h"

#include <cctype>

#include "core/catalog/assisted_open.h"
#include "core/common/text_routines.h"
#include "core/remote/service_client.h"

namespace vellumark::remote {
namespace {

bool isServerPath(std::string_view path) {
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return true;
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::string serverFileName(std::string_view path) {
    // Either separator counts, so for "SIS\GRUPO/X.DAT" the slash is the last one and the result
    // is "X.DAT"; a path with no separator is its own name.
    const std::size_t separator = path.find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::optional<RunInFolder> archiveRelativeRun(std::string_view path) {
    if (isServerPath(path)) return std::nullopt;
    RunInFolder run;
    std::string_view rest = path;
    while (true) {
        const std::size_t separator = rest.find_first_of("/\\");
        if (separator == std::string_view::npos) break;
        const std::string name(rest.substr(0, separator));
        rest.remove_prefix(separator + 1);
        // Empty components from doubled separators are skipped, so "FOLHA//F.DAT" names the same
        // run as "FOLHA/F.DAT".
        if (name.empty()) continue;
        if (!catalog::isSafeFolderName(name)) return std::nullopt;
        run.folder += name + "\\";
        run.codRel = name;
    }
    // "FOLHA/FOLHA01.DAT" gives folder "FOLHA\", codRel "FOLHA" and fileName "FOLHA01.DAT". A bare
    // file, or a path ending in a separator, yields nothing.
    if (run.codRel.empty() || rest.empty()) return std::nullopt;
    run.fileName = std::string(rest);
    return run;
}

common::Result<std::string> serverRunPath(ServiceClient& client, const std::string& path) {
    if (isServerPath(path)) return path;
    const common::Error notFound{common::ErrorCode::kInvalidArgument,
                                 "Relatório não encontrado no servidor: " + path};
    const std::optional<RunInFolder> run = archiveRelativeRun(path);
    if (!run) return notFound;
    auto listed = client.GetRelatorio(run->codRel, run->folder);
    if (!listed) return listed.error();
    std::optional<std::string> found;
    const std::string wanted = common::upperCaseAscii(run->fileName);
    // Each line: the 20-character date, then the path.
    for (const std::string& line : listed->paths) {
        if (line.size() <= 20) continue;
        const std::string serverPath = line.substr(20);
        const std::string name = serverFileName(serverPath);
        // An exact match ends the search at once. The first match that differs only in case is
        // kept as a fallback, for when no exact one follows.
        if (name == run->fileName) return serverPath;
        if (!found && common::upperCaseAscii(name) == wanted) found = serverPath;
    }
    if (found) return *found;
    return notFound;
}

}  // namespace vellumark::remote
