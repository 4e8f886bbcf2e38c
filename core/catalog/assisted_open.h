#pragma once
// The assisted open without its window: the "Abrir Assistido..." command, the tree, the
// listing of a group's report runs and the opening of chosen runs through the access check.
// A window shows `tree()` and `ReportRunListing::displayed` and calls these on its buttons.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/access_control.h"
#include "core/catalog/assisted_open_tree.h"

namespace vellumark::catalog {

inline constexpr const char* kAssistedOpenLocal = "AssisAbreLocal";

struct ReportRunListing {
    std::filesystem::path folder;
    // "YYYY/MM/DD, HH:NN:SS file.DAT ->    12 Pgns", newest first.
    std::vector<std::string> displayed;
    // The same 20-character date prefix followed by the full path, in the same order.
    std::vector<std::string> paths;
};

// A node chosen in the tree: the report node's index and the index of its child (none when the
// report node itself is chosen).
struct TreeSelection {
    std::size_t report = 0;
    std::optional<std::size_t> child;
};

// The report node and the group node of a "Relatórios" request, or nothing after the notice
// that says what is wrong with the selection (none, a report node, a module node).
struct ChosenGroup {
    const TreeNode* report = nullptr;
    const TreeNode* group = nullptr;
};
std::optional<ChosenGroup> chosenGroup(const std::vector<TreeNode>& tree,
                                       std::optional<TreeSelection> selection,
                                       common::Interaction& ui);

class AssistedOpen {
  public:
    // `archiveRoot`: where catalogue folders (system/group/subgroup/report code) start.
    AssistedOpen(AccessControl& access, std::filesystem::path archiveRoot);

    // "Abrir Assistido...": true when the window is to be shown (messages already shown).
    bool AbrirAssistido();
    // The "Filtrado" box; changing it forgets the mode so the next command rebuilds the tree.
    void setFiltered(bool filtered);
    bool filtered() const { return filtered_; }
    const std::string& mode() const { return mode_; }
    const std::vector<TreeNode>& tree() const { return tree_; }

    // "Relatórios": the runs of the chosen group, or nothing after a notice.
    std::optional<ReportRunListing> listRuns(std::optional<TreeSelection> selection);

    // Opens one allowed run; the grant's messages are not yet shown.
    using OpenReport = std::function<void(const std::filesystem::path&, const AccessGrant&)>;

    // "Abrir": each chosen line of `listing` is checked and, when allowed, given to `open`
    // with its grant; refused ones get their messages and the refusal.
    void openRuns(const ReportRunListing& listing, const std::vector<std::size_t>& chosen,
                  const OpenReport& open);

  private:
    std::optional<std::filesystem::path> catalogueFolder(const std::string& codRel,
                                                         const TreeNode& module,
                                                         const TreeNode& group) const;

    AccessControl& access_;
    std::filesystem::path archiveRoot_;
    bool filtered_ = true;
    std::string mode_;
    std::vector<TreeNode> tree_;
};

// The runs (*.DAT) of one catalogue folder, newest first, with their page counts.
ReportRunListing listReportRunsIn(const std::filesystem::path& folder);

// Whether the catalogue names a secured folder destination for `codRel` (DESTINOSDFN:
// TIPODESTINO "Dir", SEGURANCA "S"); runs are listed only then. False when it cannot tell.
bool hasSecureDestination(DatabaseConnections& databases, const std::string& codRel);

// Where catalogue folders start unless a caller names another root: the archive folder in
// the user's data folder, where the demo archive is laid out.
std::filesystem::path defaultArchiveRoot();

// Whether a catalogue name can be a folder name inside the archive: not empty, not "." or
// "..", and without separators, so no name leads out of the archive root.
bool isSafeFolderName(const std::string& name);

}  // namespace vellumark::catalog
