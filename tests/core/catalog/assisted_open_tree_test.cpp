/*
 * Tests `buildAssistedOpenTree` on in-memory catalogue lists, with no database. Each report node
 * has a subgroup line naming the subgroup and system, then one line per group formatted by
 * `groupNodeText`. The tests cover wildcard inclusion and exclusion, the filter on compiled
 * reports, reports with automatic groups, reports spread over auxiliary systems, a subgroup lookup
 * that fails, and group codes read back from node texts.
 */
#include <gtest/gtest.h>

#include "core/catalog/assisted_open_tree.h"

namespace vellumark::catalog {
namespace {

// Texts of the tree, one line per node, children indented by a tab.
std::string outline(const std::vector<TreeNode>& nodes, const std::string& indent = "") {
    // Flattens the tree into text so that a whole tree can be compared with one expected string.
    std::string out;
    for (const TreeNode& n : nodes)
        out += indent + n.text + "\n" + outline(n.children, indent + "\t");
    return out;
}

CatalogueLists catalogue() {
    CatalogueLists l;
    l.systems = {{1, "VENDAS"}, {2, "RH"}};
    l.groups = {{1, 7, "SUL"}, {1, 8, "NORTE"}, {2, 3, "FOLHA"}};
    l.subgroups = {{1, 7, 1, "DIARIO"}, {2, 3, 1, "MENSAL"}};
    // Report fields are code, system, group, subgroup and two flags; the `*` code must never
    // appear as a node.
    l.reports = {{"REL1", 1, 7, 1, false, false}, {"*", 1, 7, 1, false, false}};
    l.inclusionRules = {{"U", kAnyCode, kAnyCode, kAnyCode, "*"}};
    l.compilations = {{"REL1", 1, 7, 1}};
    return l;
}

TEST(AssistedOpenTree, WildcardRuleShowsEveryReportButTheStarCode) {
    // Only REL1 is shown, with its subgroup line followed by its single group.
    EXPECT_EQ(outline(buildAssistedOpenTree(catalogue(), false)),
              "REL1\n\t  DIARIO VENDAS\n\t 007 - SUL\n");
}

TEST(AssistedOpenTree, WildcardExclusionHidesEverything) {
    CatalogueLists l = catalogue();
    // A wildcard exclusion wins over the wildcard inclusion.
    l.exclusionRules = {{"U", kAnyCode, kAnyCode, kAnyCode, "*"}};
    EXPECT_TRUE(buildAssistedOpenTree(l, false).empty());
}

TEST(AssistedOpenTree, FilterKeepsOnlyCompiledReports) {
    CatalogueLists l = catalogue();
    // REL2 is not in `compilations`, so the filter drops it.
    l.reports.push_back({"REL2", 1, 8, 1, false, false});
    EXPECT_EQ(buildAssistedOpenTree(l, true).size(), 1u);
    EXPECT_EQ(buildAssistedOpenTree(l, false).size(), 2u);
    EXPECT_FALSE(RelatorioPermitido(l, l.reports[2], 1, 8, true));
    EXPECT_TRUE(RelatorioPermitido(l, l.reports[2], 1, 8, false));
    // System code -1 is refused even without the filter.
    EXPECT_FALSE(RelatorioPermitido(l, l.reports[2], -1, 8, false));
}

TEST(AssistedOpenTree, AutomaticGroupReportShowsOnceWithEachPermittedGroup) {
    CatalogueLists l = catalogue();
    // The first flag makes the report appear under every group of its system that is not excluded:
    // SUL and NORTE, but not OESTE or RH's FOLHA.
    l.reports = {{"AUTO", 1, 7, 1, true, false}};
    l.exclusionRules = {{"U", kAnyCode, 9, kAnyCode, "*"}};
    l.groups.push_back({1, 9, "OESTE"});
    EXPECT_EQ(outline(buildAssistedOpenTree(l, false)),
              "AUTO\n\t  DIARIO VENDAS\n\t 007 - SUL\n\t 008 - NORTE\n");
}

TEST(AssistedOpenTree, AuxiliarySystemsGiveOneReportNodePerSystem) {
    CatalogueLists l = catalogue();
    // System -1 with the second flag takes its systems and groups from `auxiliarySystems`; the
    // subgroup text comes from the entry keyed on system -1.
    l.reports = {{"MULTI", -1, 7, 1, false, true}};
    l.subgroups.push_back({-1, 7, 1, "VARIOS"});
    l.auxiliarySystems = {{"MULTI", 1, 7}, {"MULTI", 1, 8}, {"OUTRO", 2, 3}, {"MULTI", 2, 3}};
    // The auxiliary entries are grouped per system: system 1 gives groups 7 and 8, and system 2
    // gives group 3. The OUTRO entry is ignored.
    EXPECT_EQ(outline(buildAssistedOpenTree(l, false)),
              "MULTI\n\t  VARIOS VENDAS\n\t 007 - SUL\n\t 008 - NORTE\n"
              "MULTI\n\t  VARIOS RH\n\t 003 - FOLHA\n");
    auto tree = buildAssistedOpenTree(l, false);
    // The subgroup line of the second node carries the auxiliary system's code, not -1.
    EXPECT_EQ(tree[1].children[0].systemCode, 2);
}

TEST(AssistedOpenTree, LookupMissFallsBackToThePreviousFind) {
    CatalogueLists l = catalogue();
    l.reports.push_back({"REL3", 1, 8, 5, false, false});  // subgroup (1, 8, 5) is unknown
    auto tree = buildAssistedOpenTree(l, false);
    ASSERT_EQ(tree.size(), 2u);
    // With no subgroup (1, 8, 5), the line reuses the text of the last one found.
    EXPECT_EQ(tree[1].children[0].text, "  DIARIO VENDAS");
}

TEST(AssistedOpenTree, GroupNodeTextsAndTheirCodes) {
    // The code is zero-padded to three digits behind a sign place, which is a space or `-`; longer
    // codes are not cut.
    EXPECT_EQ(groupNodeText(7, "SUL"), " 007 - SUL");
    EXPECT_EQ(groupNodeText(-7, "SUL"), "-007 - SUL");
    EXPECT_EQ(groupNodeText(1234, "X"), " 1234 - X");
    EXPECT_EQ(groupCodeFromNodeText(" 007 - SUL"), 7);
    // Reading back drops the sign, and splits at the first " - " so that a name with a hyphen
    // survives.
    EXPECT_EQ(groupCodeFromNodeText("-007 - SUL"), 7);
    EXPECT_EQ(groupCodeFromNodeText(" 1234 - A-B"), 1234);
    EXPECT_FALSE(groupCodeFromNodeText("  DIARIO VENDAS"));
    // A space before the minus is refused, as is a subgroup line.
    EXPECT_FALSE(groupCodeFromNodeText(" -007 - SUL"));
}

}  // namespace
}  // namespace vellumark::catalog
