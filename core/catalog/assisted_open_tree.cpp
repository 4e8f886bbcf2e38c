/*
 * Builds the assisted open's tree from the catalogue lists alone. TreeBuilder indexes the system,
 * group and subgroup names and, when filtered, the compiled code tuples, then walks the reports
 * once. Each report takes one of three paths that choose the system and group pairs it is tried
 * under, and each pair must pass permitted. Nodes are appended in list order and sorted by text,
 * level by level, only at the end.
 */
#include "core/catalog/assisted_open_tree.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace vellumark::catalog {

namespace {

using Compilation = std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>;

// Each field must be the wildcard or equal the code: a rule with CodSis 3 and wildcards everywhere
// else matches every report of system 3.
bool matches(const UserRule& rule, const ReportEntry& r, std::int32_t s, std::int32_t g) {
    return (rule.CodSis == kAnyCode || rule.CodSis == s) &&
           (rule.CodGrupo == kAnyCode || rule.CodGrupo == g) &&
           (rule.CodSubGrupo == kAnyCode || rule.CodSubGrupo == r.CodSubGrupo) &&
           (rule.CodRel == kAnyReport || rule.CodRel == r.CodRel);
}

// Negative codes and the wildcard report code are refused before any rule is looked at. A null
// `compiled` skips the compilation test; otherwise the exact tuple, with the report's own
// subgroup, must be in the set.
bool permitted(const CatalogueLists& lists, const ReportEntry& r, std::int32_t s, std::int32_t g,
               const std::set<Compilation>* compiled) {
    if (r.CodRel == kAnyReport || s < 0 || g < 0) return false;
    auto rule = [&](const UserRule& u) { return matches(u, r, s, g); };
    if (std::none_of(lists.inclusionRules.begin(), lists.inclusionRules.end(), rule)) return false;
    if (std::any_of(lists.exclusionRules.begin(), lists.exclusionRules.end(), rule)) return false;
    return compiled == nullptr || compiled->count({r.CodRel, s, g, r.CodSubGrupo}) > 0;
}

// A lookup that finds nothing answers with what the previous successful one of its kind found.
template <typename Key>
class StickyLookup {
  public:
    // try_emplace keeps the first name given for a duplicate key.
    void add(const Key& key, const std::string& name) { names_.try_emplace(key, name); }
    // Returns a reference to last_, which the next find on this lookup may change; before any hit
    // it is an empty name.
    const std::string& find(const Key& key) {
        auto found = names_.find(key);
        if (found != names_.end()) last_ = found->second;
        return last_;
    }

  private:
    std::map<Key, std::string> names_;
    std::string last_;
};

class TreeBuilder {
  public:
    TreeBuilder(const CatalogueLists& lists, bool filtered) : lists_(lists) {
        for (const SystemEntry& e : lists.systems) systems_.add(e.CodSis, e.NomeSis);
        for (const GroupEntry& e : lists.groups) groups_.add({e.CodSis, e.CodGrupo}, e.NomeGrupo);
        for (const SubgroupEntry& e : lists.subgroups) {
            subgroups_.add({e.CodSis, e.CodGrupo, e.CodSubGrupo}, e.NomeSubGrupo);
        }
        if (filtered) {
            for (const CompilationEntry& c : lists.compilations) {
                compiled_.insert({c.CodRel, c.CodSis, c.CodGrupo, c.CodSubGrupo});
            }
        }
        filtered_ = filtered;
    }

    // SisAuto wins when GrupoAuto is also set.
    std::vector<TreeNode> build() {
        for (const ReportEntry& r : lists_.reports) {
            if (r.SisAuto)
                addWithAuxiliarySystems(r);
            else if (r.GrupoAuto)
                addWithEveryGroup(r);
            else
                addPlain(r);
        }
        return std::move(tree_);
    }

  private:
    bool allowed(const ReportEntry& r, std::int32_t s, std::int32_t g) const {
        return permitted(lists_, r, s, g, filtered_ ? &compiled_ : nullptr);
    }

    // The module child always comes first. Its subgroup name uses the report's own codes, while
    // its system name uses `system`, which differs from r.CodSis on the auxiliary-system path. The
    // returned reference lasts only until the next report node is pushed.
    TreeNode& addReport(const ReportEntry& r, std::int32_t system) {
        TreeNode report{TreeNode::Kind::kReport, r.CodRel, system, 0, {}};
        const std::string& sub = subgroups_.find({r.CodSis, r.CodGrupo, r.CodSubGrupo});
        std::string subgroupName = sub;  // the next lookup may replace the referenced name
        report.children.push_back({TreeNode::Kind::kModule,
                                   moduleNodeText(subgroupName, systems_.find(system)),
                                   system,
                                   0,
                                   {}});
        tree_.push_back(std::move(report));
        return tree_.back();
    }

    void addGroup(TreeNode& report, std::int32_t system, std::int32_t group, bool alwaysBlank) {
        report.children.push_back({TreeNode::Kind::kGroup,
                                   groupNodeText(group, groups_.find({system, group}), alwaysBlank),
                                   system,
                                   group,
                                   {}});
    }

    // due is set again whenever an auxiliary row's system differs from the previous row's, skipped
    // rows included, so each run of one system gets its own report node. For example, allowed rows
    // (1,10), (1,11), (2,5) give a node for system 1 with groups 10 and 11, and another node for
    // system 2 with group 5.
    void addWithAuxiliarySystems(const ReportEntry& r) {
        bool due = true;
        TreeNode* current = nullptr;
        for (const AuxiliarySystemEntry& a : lists_.auxiliarySystems) {
            if (previousSystem_ && *previousSystem_ != a.CodSis) due = true;
            previousSystem_ = a.CodSis;
            if (a.CodRel != r.CodRel || !allowed(r, a.CodSis, a.CodGrupo)) continue;
            if (due || current == nullptr) {
                current = &addReport(r, a.CodSis);
                due = false;
            }
            addGroup(*current, a.CodSis, a.CodGrupo, true);
        }
    }

    // The report node is made at the first allowed group, so a report with no allowed group in its
    // system adds no node.
    void addWithEveryGroup(const ReportEntry& r) {
        TreeNode* current = nullptr;
        for (const GroupEntry& g : lists_.groups) {
            if (g.CodSis != r.CodSis || !allowed(r, r.CodSis, g.CodGrupo)) continue;
            if (current == nullptr) current = &addReport(r, r.CodSis);
            addGroup(*current, r.CodSis, g.CodGrupo, false);
        }
    }

    void addPlain(const ReportEntry& r) {
        if (!allowed(r, r.CodSis, r.CodGrupo)) return;
        addGroup(addReport(r, r.CodSis), r.CodSis, r.CodGrupo, false);
    }

    const CatalogueLists& lists_;
    bool filtered_ = false;
    std::set<Compilation> compiled_;
    StickyLookup<std::int32_t> systems_;
    StickyLookup<std::pair<std::int32_t, std::int32_t>> groups_;
    StickyLookup<std::tuple<std::int32_t, std::int32_t, std::int32_t>> subgroups_;
    std::optional<std::int32_t> previousSystem_;
    std::vector<TreeNode> tree_;
};

// Ordinal comparison: the module node's two leading blanks sort it before every group node, and
// zero padding keeps three-digit codes in numeric order (" 007" before " 010"). Equal texts keep
// their build order.
void sortByText(std::vector<TreeNode>& nodes) {
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const TreeNode& a, const TreeNode& b) { return a.text < b.text; });
    for (TreeNode& node : nodes) sortByText(node.children);
}

}  // namespace

// Gathering only this report's compilations is enough, because permitted searches the set with
// r.CodRel.
bool RelatorioPermitido(const CatalogueLists& lists, const ReportEntry& r, std::int32_t s,
                        std::int32_t g, bool filtered) {
    if (!filtered) return permitted(lists, r, s, g, nullptr);
    std::set<Compilation> compiled;
    for (const CompilationEntry& c : lists.compilations) {
        if (c.CodRel == r.CodRel) compiled.insert({c.CodRel, c.CodSis, c.CodGrupo, c.CodSubGrupo});
    }
    return permitted(lists, r, s, g, &compiled);
}

std::vector<TreeNode> buildAssistedOpenTree(const CatalogueLists& lists, bool filtered) {
    std::vector<TreeNode> tree = TreeBuilder(lists, filtered).build();
    sortByText(tree);
    return tree;
}

std::string moduleNodeText(const std::string& subgroupName, const std::string& systemName) {
    return "  " + subgroupName + " " + systemName;
}

std::string groupNodeText(std::int32_t groupCode, const std::string& groupName,
                          bool alwaysLeadingBlank) {
    char digits[16];
    // 7 gives "007", so the text is " 007 - Name".
    std::snprintf(digits, sizeof digits, "%3.3d", static_cast<int>(groupCode));
    std::string lead = (groupCode >= 0 || alwaysLeadingBlank) ? " " : "";
    return lead + digits + " - " + groupName;
}

// " 007 - Name" leaves the part "007 - Name", whose first '-' is at 4, so the digits are "007" and
// the code is 7.
std::optional<std::int32_t> groupCodeFromNodeText(const std::string& text) {
    if (text.size() < 2) return std::nullopt;
    std::string part = text.substr(1);
    std::size_t dash = part.find('-');
    if (dash == std::string::npos || dash < 1) return std::nullopt;
    std::string digits = part.substr(0, dash - 1);
    std::int32_t code = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // Every character must be consumed, so a blank or letter left in the digits gives nothing.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return code;
}

}  // namespace vellumark::catalog
