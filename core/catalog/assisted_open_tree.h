#pragma once
// The assisted open's tree of the reports a user may see: a report node per visible report
// code, its module node (subgroup and system names) first, then one node per group. Built
// from the catalogue lists alone, so the remote catalogue builds the same tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/catalogue_lists.h"

namespace vellumark::catalog {

struct TreeNode {
    enum class Kind { kReport, kModule, kGroup };
    Kind kind = Kind::kReport;
    std::string text;
    // The module's and group's system; a group node's group. Kept so the folder of a group
    // never depends on parsing names back out of texts that may hold blanks.
    std::int32_t systemCode = 0;
    std::int32_t groupCode = 0;
    std::vector<TreeNode> children;
};

// Whether report `r` is shown under system `s` and group `g`: codes not negative, an inclusion
// rule and no exclusion rule matching, and with `filtered` a compilation of exactly these codes.
bool RelatorioPermitido(const CatalogueLists& lists, const ReportEntry& r, std::int32_t s,
                        std::int32_t g, bool filtered);

// The whole tree, sorted by node text at every level (stable, ordinal).
std::vector<TreeNode> buildAssistedOpenTree(const CatalogueLists& lists, bool filtered);

// "  " + subgroup + " " + system.
std::string moduleNodeText(const std::string& subgroupName, const std::string& systemName);
// " " + "%3.3d" of the code + " - " + name; the leading blank only for codes >= 0 unless
// `alwaysLeadingBlank`.
std::string groupNodeText(std::int32_t groupCode, const std::string& groupName,
                          bool alwaysLeadingBlank = false);
// The code read back from a group node's text: from its second character up to two
// characters before the first '-' of that part. Nothing when that is not a number.
std::optional<std::int32_t> groupCodeFromNodeText(const std::string& text);

}  // namespace vellumark::catalog
