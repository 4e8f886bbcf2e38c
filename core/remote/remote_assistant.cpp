/*
 * Builds the catalogue folder path for a report chosen in the remote tree, and splits the address
 * file's lines into a URL, credentials and a CA file path.
 */
#include "core/remote/remote_assistant.h"

#include "core/common/cp1252.h"
#include "core/common/paths.h"
#include "core/remote/packed_text.h"
#include "core/search/typed_value.h"

namespace vellumark::remote {

std::optional<std::string> remoteCatalogueFolder(const catalog::CatalogueLists& lists,
                                                 const catalog::TreeNode& report,
                                                 const catalog::TreeNode& group) {
    const catalog::ReportEntry* entry = nullptr;
    // The first report whose code matches the node's text is used; later duplicates never are.
    for (const auto& r : lists.reports) {
        if (r.CodRel == report.text) {
            entry = &r;
            break;
        }
    }
    // Without a matching entry or a child node there is nothing to build. A report whose CodSis is
    // -1 takes its system from the first child node.
    if (entry == nullptr || report.children.empty()) return std::nullopt;
    // The module node keeps its system, so names with blanks never pick the wrong one.
    const std::int32_t system =
        entry->CodSis == -1 ? report.children.front().systemCode : entry->CodSis;
    // The group comes from the group node, not from the report entry.
    const std::int32_t groupCode = group.groupCode;
    std::string folder;
    for (const auto& s : lists.systems) {
        if (s.CodSis == system) {
            folder += s.NomeSis + "\\";
            break;
        }
    }
    for (const auto& g : lists.groups) {
        if (g.CodSis == system && g.CodGrupo == groupCode) {
            folder += g.NomeGrupo + "\\";
            break;
        }
    }
    // The subgroup match uses the entry's own CodSis, not `system`. For a report with CodSis -1,
    // only a subgroup listed under system -1 is found.
    for (const auto& s : lists.subgroups) {
        if (s.CodSis == entry->CodSis && s.CodGrupo == entry->CodGrupo &&
            s.CodSubGrupo == entry->CodSubGrupo) {
            folder += s.NomeSubGrupo + "\\";
            break;
        }
    }
    // Example: system "S", group "G", no subgroup found and code "R1" give "S\G\R1\".
    return folder + entry->CodRel + "\\";
}

RemoteAddress parseRemoteAddressFile(std::string_view text) {
    // Written on the desktop's code page like every settings file; kept in UTF-8 from here.
    std::vector<std::string> lines = splitLines(common::cp1252ToUtf8(text));
    RemoteAddress address;
    if (!lines.empty()) address.url = lines[0];
    // A missing, empty or all-space second line leaves both user and password unset. A line
    // without "/" sets the user to an empty string instead.
    if (lines.size() > 1 && lines[1].find_first_not_of(' ') != std::string::npos) {
        auto slash = lines[1].find('/');
        address.user = slash == std::string::npos ? std::string() : lines[1].substr(0, slash);
        // The split is at the first "/", so "u/p/q" gives user "u" and password "p/q".
        address.password = slash == std::string::npos ? lines[1] : lines[1].substr(slash + 1);
    }
    if (lines.size() > 2) {
        std::string_view ca = search::trimBlanks(lines[2]);
        // Blanks around the path are trimmed. A blank third line leaves caFile empty, which
        // selects the system's CA store.
        if (!ca.empty()) address.caFile = common::pathFromOutside(ca);
    }
    return address;
}

}  // namespace vellumark::remote
