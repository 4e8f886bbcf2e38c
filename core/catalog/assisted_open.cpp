/*
 * Drives the assisted report opening. AbrirAssistido loads the catalogue and builds the tree of
 * reports the user may see. listRuns turns a tree selection into the report's archive folder and
 * lists its .DAT runs. openRuns checks each chosen run with AccessControl::check before handing it
 * to the caller's opener. The tree is kept between calls, and the listing's paths carry a
 * 20-character date prefix that openRuns strips.
 */
#include "core/catalog/assisted_open.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <soci/soci.h>

#include "core/common/paths.h"
#include "core/common/text_routines.h"
#include "core/store/local_file_set.h"

namespace vellumark::catalog {

namespace {

namespace fs = std::filesystem;

std::string datePrefix(const fs::path& file) {
    struct stat info {};
    // A file whose time cannot be read is dated at time 0, so the prefix keeps its length.
    std::time_t t = ::stat(file.c_str(), &info) == 0 ? info.st_mtime : 0;
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // With a four-digit year the prefix is 20 characters: 10 for the date, 2 for the comma and
    // space, and 8 for the time.
    std::strftime(text, sizeof text, "%Y/%m/%d, %H:%M:%S", &local);
    return text;
}

// The count of the index the run opens with, so a 64-bit index counts as well; a run without
// an index is listed with one page.
long long pageCount(const fs::path& dataFile) {
    return store::indexedPageCount(dataFile).value_or(1);
}

const std::string* findName(const std::vector<SystemEntry>& list, std::int32_t s) {
    for (const auto& e : list)
        if (e.CodSis == s) return &e.NomeSis;
    return nullptr;
}
const std::string* findName(const std::vector<GroupEntry>& list, std::int32_t s, std::int32_t g) {
    for (const auto& e : list)
        if (e.CodSis == s && e.CodGrupo == g) return &e.NomeGrupo;
    return nullptr;
}
const std::string* findName(const std::vector<SubgroupEntry>& list, std::int32_t s, std::int32_t g,
                            std::int32_t sg) {
    for (const auto& e : list) {
        if (e.CodSis == s && e.CodGrupo == g && e.CodSubGrupo == sg) return &e.NomeSubGrupo;
    }
    return nullptr;
}

}  // namespace

std::filesystem::path defaultArchiveRoot() {
    return common::userDataDirectory() / "archive";
}

bool isSafeFolderName(const std::string& name) {
    // The length 3 keeps the NUL in the set, since a plain literal would end at it. Rejecting
    // separators and the dot names keeps each part to a single folder level.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

ReportRunListing listReportRunsIn(const fs::path& folder) {
    struct Run {
        std::string displayed;
        std::string path;
    };
    std::vector<Run> runs;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        // Extensions match in any case, so .dat and .Dat runs are listed too.
        if (common::upperCaseAscii(file.extension().string()) != ".DAT") continue;
        if (!it->is_regular_file(ec)) continue;
        std::string prefix = datePrefix(file);
        char pages[32];
        // Page counts are right-aligned in 7 columns so they line up in the list.
        std::snprintf(pages, sizeof pages, "%7lld", pageCount(file));
        runs.push_back({prefix + " " + file.filename().string() + " -> " + pages + " Pgns",
                        prefix + file.string()});
    }
    // Sorted as pairs, newest first: two lists sorted apart fall out of step on names that
    // order differently once " -> " follows them.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        // Sorting descending on the display text orders runs by the leading zero-padded date;
        // equal texts fall back to the path.
        return a.displayed != b.displayed ? a.displayed > b.displayed : a.path > b.path;
    });
    ReportRunListing listing;
    listing.folder = folder;
    for (Run& run : runs) {
        listing.displayed.push_back(std::move(run.displayed));
        listing.paths.push_back(std::move(run.path));
    }
    return listing;
}

AssistedOpen::AssistedOpen(AccessControl& access, fs::path archiveRoot)
    : access_(access), archiveRoot_(std::move(archiveRoot)) {}

void AssistedOpen::setFiltered(bool filtered) {
    filtered_ = filtered;
    // Clearing the mode makes the next AbrirAssistido rebuild the tree with the new filter.
    mode_.clear();
}

bool AssistedOpen::AbrirAssistido() {
    common::Interaction& ui = access_.interaction();
    if (!access_.CarregaDadosDfnIncExc()) {
        ui.showMessage(
            "Base de relatórios não encontrada, use a abertura de relatórios não assistida");
        return false;
    }
    const CatalogueLists& lists = access_.lists();
    // With a mode already set, the tree from the earlier call is kept and only the inclusion list
    // is checked again.
    if (!mode_.empty()) {
        mode_ = kAssistedOpenLocal;
        if (lists.inclusionRules.empty()) {
            ui.showMessage("Tente a abertura de relatórios não assistida...");
            return false;
        }
        return true;
    }
    mode_ = kAssistedOpenLocal;
    if (lists.inclusionRules.empty()) {
        ui.showMessage("Nenhum Relatório associado ao seu usuário: " + access_.userCode());
        return false;
    }
    ui.showNotice("Montando árvore, aguarde...");
    tree_ = buildAssistedOpenTree(lists, filtered_);
    ui.closeNotice();
    return true;
}

std::optional<fs::path> AssistedOpen::catalogueFolder(const std::string& codRel,
                                                      const TreeNode& module,
                                                      const TreeNode& group) const {
    const CatalogueLists& lists = access_.lists();
    int index = access_.LocalizaCodRel(codRel);
    if (index < 0) return std::nullopt;
    const ReportEntry& entry = lists.reports[static_cast<std::size_t>(index)];
    // An entry with system -1 takes the system of the tree's module node.
    std::int32_t system = entry.CodSis == -1 ? module.systemCode : entry.CodSis;
    auto groupCode = groupCodeFromNodeText(group.text);
    if (!groupCode) return std::nullopt;
    fs::path folder = archiveRoot_;
    // Each part is matched like the archive's file names: exact first, then any case.
    auto descend = [&](const std::string* name) {
        // A level with no catalogue name is skipped, and the folder stays where it was.
        if (name == nullptr) return true;
        // An unsafe name ends the walk with no folder.
        if (!isSafeFolderName(*name)) return false;
        auto found = common::findFileIgnoringCase(folder, *name);
        // A part not found on disk is appended as named, so the folder can still be shown even
        // though it does not exist.
        folder = found ? *found : folder / *name;
        return true;
    };
    if (!descend(findName(lists.systems, system)) ||
        !descend(findName(lists.groups, system, *groupCode)) ||
        !descend(findName(lists.subgroups, entry.CodSis, entry.CodGrupo, entry.CodSubGrupo)) ||
        !descend(&codRel)) {
        return std::nullopt;
    }
    return folder;
}

bool hasSecureDestination(DatabaseConnections& databases, const std::string& codRel) {
    long long count = 0;
    const std::string tipo = "Dir", seguranca = "S";
    auto counted = databases.catalogue().run([&](soci::session& sql) {
        sql << "SELECT COUNT(*) FROM DESTINOSDFN WHERE CODREL = :c AND TIPODESTINO = :t "
               "AND SEGURANCA = :s",
            soci::into(count), soci::use(codRel), soci::use(tipo), soci::use(seguranca);
    });
    // A failed query counts as no secure destination.
    return counted && count > 0;
}

std::optional<ChosenGroup> chosenGroup(const std::vector<TreeNode>& tree,
                                       std::optional<TreeSelection> selection,
                                       common::Interaction& ui) {
    // Each refusal below is shown as a notice and yields nothing.
    if (!selection || selection->report >= tree.size()) {
        ui.showNotice("Nenhum código de relatório selecionado!");
        return std::nullopt;
    }
    const TreeNode& report = tree[selection->report];
    if (!selection->child || *selection->child >= report.children.size()) {
        ui.showNotice("Selecione um Grupo abaixo do relatório desejado...");
        return std::nullopt;
    }
    const TreeNode& node = report.children[*selection->child];
    // Children whose text starts with two spaces are module lines, not groups.
    if (node.text.starts_with("  ")) {
        ui.showNotice("Módulo do Relatório...");
        return std::nullopt;
    }
    return ChosenGroup{&report, &node};
}

std::optional<ReportRunListing> AssistedOpen::listRuns(std::optional<TreeSelection> selection) {
    common::Interaction& ui = access_.interaction();
    auto chosen = chosenGroup(tree_, selection, ui);
    if (!chosen) return std::nullopt;
    const TreeNode& report = *chosen->report;
    ReportRunListing listing;
    // front() is the first child, passed as the module; chosenGroup ensured there is one.
    auto folder = catalogueFolder(report.text, report.children.front(), *chosen->group);
    if (folder) {
        listing.folder = *folder;
        ui.showNotice(folder->string());
        // Runs are listed only for reports with a secure directory destination; otherwise the
        // folder is still shown, but the listing stays empty.
        if (hasSecureDestination(access_.databases(), report.text))
            listing = listReportRunsIn(*folder);
    }
    if (listing.displayed.empty()) ui.showNotice("Nenhum relatório encontrado...");
    return listing;
}

void AssistedOpen::openRuns(const ReportRunListing& listing, const std::vector<std::size_t>& chosen,
                            const OpenReport& open) {
    common::Interaction& ui = access_.interaction();
    if (chosen.empty()) {
        ui.showNotice("Nenhum relatório selecionado para abertura");
        return;
    }
    ui.closeNotice();
    for (std::size_t n : chosen) {
        // Entries that are out of range, or too short to hold a path after the 20-character
        // prefix, are skipped silently.
        if (n >= listing.paths.size() || listing.paths[n].size() <= 20) continue;
        fs::path path = listing.paths[n].substr(20);
        // Each run is checked on its own, so one refusal does not stop the others.
        AccessGrant grant = access_.check(path);
        if (grant.allowed) {
            open(path, grant);
        } else {
            for (const std::string& message : grant.messages) ui.showMessage(message);
            ui.showMessage(grant.refusal(kRefusedAssistedOpen) + path.filename().string());
        }
    }
    ui.closeNotice();
}

}  // namespace vellumark::catalog
