/*
 * Tests assisted opening of report runs: it finds the archive folder from catalogue names, lists
 * runs with page counts, opens the runs the user may open and shows its notices and messages.
 * SetUp fills the catalogue with one system, group, subgroup, destination and report, plus a
 * wildcard inclusion rule for the user. That makes runs written under `folder` the ones listed for
 * the selection used here. `assistant()` then builds connections, access control and
 * `AssistedOpen` in that order, each from the one before, and expects `AbrirAssistido` to succeed.
 * Runs are written with `writeReport`, and their modification times are set by hand so the sort
 * order is fixed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <fstream>

#include "core/catalog/assisted_open.h"
#include "tests/core/catalog/catalogue_fixture.h"

namespace vellumark::catalog {
namespace {

namespace fs = std::filesystem;
using testing::CatalogueDatabases;
using testing::checkedDefinition;
using testing::RecordingInteraction;
using testing::TestBackend;
using testing::writeReport;

const std::string kUser = "MARIA";

// Sets both the access and modification times to `when`, so a test controls which run counts as
// newer; the result of `utime` is not checked.
void setModified(const fs::path& file, std::time_t when) {
    utimbuf times{when, when};
    ::utime(file.c_str(), &times);
}

class AssistedOpenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db.addUser(kUser, "OPERADORES");
        db.catalogue() << "INSERT INTO SISTEMA (CODSIS, NOMESIS) VALUES (1, 'BANCO')";
        db.catalogue()
            << "INSERT INTO GRUPOSDFN (CODSIS, CODGRUPO, NOMEGRUPO) VALUES (1, 7, 'SUL')";
        db.catalogue() << "INSERT INTO SUBGRUPOSDFN (CODSIS, CODGRUPO, CODSUBGRUPO, NOMESUBGRUPO) "
                          "VALUES (1, 7, 1, 'DIARIO')";
        db.catalogue() << "INSERT INTO DESTINOSDFN (CODREL, TIPODESTINO, SEGURANCA) VALUES "
                          "('VENDAS', 'Dir', 'S')";
        db.addReport("VENDAS", 1, 7, 1);
        db.addRule(kUser, "INC", -999, -999, -999, "*");
        // Built from the names inserted above (system, group, subgroup, report), this is where the
        // listing looks for runs of VENDAS.
        folder = archive / "BANCO" / "SUL" / "DIARIO" / "VENDAS";
    }

    // Builds the object chain again on each call, so rows changed in the catalogue after SetUp are
    // seen; the objects live in members because each is built from the one before.
    AssistedOpen& assistant() {
        connections = std::make_unique<DatabaseConnections>(db.programDirectory());
        access = std::make_unique<AccessControl>(*connections, ui, kUser, "vellumark");
        open = std::make_unique<AssistedOpen>(*access, archive);
        open->setFiltered(false);
        EXPECT_TRUE(open->AbrirAssistido());
        return *open;
    }

    // SQLite only, so these tests need no database server.
    CatalogueDatabases db{TestBackend::kSqlite};
    fs::path archive = db.root() / "archive";
    fs::path folder;
    RecordingInteraction ui;
    std::unique_ptr<DatabaseConnections> connections;
    std::unique_ptr<AccessControl> access;
    std::unique_ptr<AssistedOpen> open;
};

// Run A has 3 pages in an extended index and B has 2 pages in a plain `.IAP` index; C has no index
// once its `.IAPX` is removed.
TEST_F(AssistedOpenTest, ListsRunsNewestFirstWithPageCounts) {
    auto a = writeReport(folder, "VENDAS_A", checkedDefinition("VENDAS", 1, 7, 1), 3);
    auto b = writeReport(folder, "VENDAS_B", checkedDefinition("VENDAS", 1, 7, 1), 2, false);
    auto c = writeReport(folder, "VENDAS_C", checkedDefinition("VENDAS", 1, 7, 1), 1);
    fs::remove(folder / "VENDAS_C.IAPX");  // neither index: one page
    setModified(a, 1700000000);
    setModified(b, 1700000000);
    setModified(c, 1600000000);
    // Child 1 of report node 0 is its first group line; child 0 is the subgroup line, which is
    // refused in the selection test below.
    auto listing = assistant().listRuns(TreeSelection{0, 1});
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->displayed.size(), 3u);
    // Same time stamp: descending by name, in both lists alike.
    EXPECT_NE(listing->displayed[0].find(" VENDAS_B.DAT ->       2 Pgns"), std::string::npos);
    EXPECT_NE(listing->displayed[1].find(" VENDAS_A.DAT ->       3 Pgns"), std::string::npos);
    EXPECT_NE(listing->displayed[2].find(" VENDAS_C.DAT ->       1 Pgns"), std::string::npos);
    // Each path entry starts with the same 20 characters as its displayed line, followed by the
    // full file path.
    EXPECT_EQ(listing->paths[0].substr(20), b.string());
    EXPECT_EQ(listing->paths[1].substr(20), a.string());
    EXPECT_EQ(listing->displayed[0].substr(0, 20), listing->paths[0].substr(0, 20));
    // The last notice names the folder that was searched.
    EXPECT_EQ(ui.notices.back(), folder.string());
}

// Only `listReportRunsIn` is called here, straight on the folder, so the catalogue plays no part.
TEST_F(AssistedOpenTest, PageCountIsThatOfTheIndexTheRunOpensWith) {
    // The indexes beside each run, by extension and entry count.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> indexes;
        const char* listed;
    };
    const std::vector<Case> cases = {
        {"S", {{".IAPS", 9}}, "      9 Pgns"},
        {"S_LOWER", {{".iaps", 9}}, "      9 Pgns"},
        {"S_OVER_32", {{".IAP", 2}, {".IAPS", 9}}, "      9 Pgns"},
        {"X_OVER_S", {{".IAPS", 9}, {".IAPX", 4}}, "      4 Pgns"},
    };
    // Each data file holds a single byte; only the index sizes matter for the page count.
    fs::create_directories(folder);
    for (const Case& c : cases) {
        std::ofstream(folder / (std::string(c.name) + ".DAT"), std::ios::binary) << "x";
        for (const auto& [extension, entries] : c.indexes) {
            // `.IAP` entries take 4 bytes and the others 8, so for example 9 entries of `.IAPS`
            // make a 72-byte file, which is listed as 9 pages.
            const std::size_t width = extension == ".IAP" ? 4 : 8;
            std::ofstream(folder / (c.name + extension), std::ios::binary)
                << std::string(width * static_cast<std::size_t>(entries), '\0');
        }
    }
    ReportRunListing listing = listReportRunsIn(folder);
    ASSERT_EQ(listing.displayed.size(), cases.size());
    for (const Case& c : cases) {
        // Matched by suffix only, because the line starts with the 20-character prefix and the
        // order of the runs is not checked here.
        const std::string line = std::string(" ") + c.name + ".DAT -> " + c.listed;
        EXPECT_TRUE(std::any_of(listing.displayed.begin(), listing.displayed.end(),
                                [&](const std::string& shown) { return shown.ends_with(line); }))
            << line;
    }
}

TEST_F(AssistedOpenTest, RunPathsStayInStepWithDisplayedLines) {
    // Sorted apart, these two would swap in one list only: the name that is a prefix of the
    // other sorts first once " -> " follows it, last as a bare path.
    auto shorter = writeReport(folder, "X", checkedDefinition("VENDAS", 1, 7, 1));
    // `writeReport` appends `.DAT`, so the files are `X.DAT` and `X.DAT\x01.DAT`, and the first
    // file name is a prefix of the second.
    auto longer = writeReport(folder, "X.DAT\x01", checkedDefinition("VENDAS", 1, 7, 1));
    setModified(shorter, 1700000000);
    setModified(longer, 1700000000);
    ReportRunListing listing = listReportRunsIn(folder);
    ASSERT_EQ(listing.paths.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        fs::path path = listing.paths[n].substr(20);
        // A displayed line is the 20-character prefix, one space, the file name and " -> ", so the
        // name starts at character 21.
        EXPECT_EQ(listing.displayed[n].substr(21, path.filename().string().size() + 4),
                  path.filename().string() + " -> ");
    }
}

// The assistant is built while a run exists, and the destination rows are deleted only after that.
TEST_F(AssistedOpenTest, SelectionNoticesAndMissingDestination) {
    writeReport(folder, "VENDAS_A", checkedDefinition("VENDAS", 1, 7, 1));
    AssistedOpen& open = assistant();
    // Each bad selection returns no listing and leaves its own notice: no report node, no group
    // under it, or a child that is not a group.
    EXPECT_FALSE(open.listRuns(std::nullopt));
    EXPECT_EQ(ui.notices.back(), "Nenhum código de relatório selecionado!");
    EXPECT_FALSE(open.listRuns(TreeSelection{0, std::nullopt}));
    EXPECT_EQ(ui.notices.back(), "Selecione um Grupo abaixo do relatório desejado...");
    EXPECT_FALSE(open.listRuns(TreeSelection{0, 0}));
    EXPECT_EQ(ui.notices.back(), "Módulo do Relatório...");
    // Without a destination row the listing still succeeds, but it is empty and says no report was
    // found.
    db.catalogue() << "DELETE FROM DESTINOSDFN";
    auto listing = open.listRuns(TreeSelection{0, 1});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->displayed.empty());
    EXPECT_EQ(ui.notices.back(), "Nenhum relatório encontrado...");
}

TEST_F(AssistedOpenTest, CatalogueNamesCannotLeadOutOfTheArchive) {
    // With system name `..` and group `X`, the path built from the names would be
    // archive/../X/DIARIO/VENDAS.
    db.catalogue() << "UPDATE SISTEMA SET NOMESIS = '..'";
    db.catalogue() << "UPDATE GRUPOSDFN SET NOMEGRUPO = 'X'";
    // Where the names would lead, out of the archive, a run is waiting.
    fs::create_directories(archive);
    // This run sits where that path would lead, so an empty listing shows the `..` name was
    // refused.
    writeReport(archive.parent_path() / "X" / "DIARIO" / "VENDAS", "VENDAS_X",
                checkedDefinition("VENDAS", 1, 7, 1));
    auto listing = assistant().listRuns(TreeSelection{0, 1});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->displayed.empty());
    EXPECT_FALSE(isSafeFolderName("a/b"));
    EXPECT_FALSE(isSafeFolderName("a\\b"));
    EXPECT_FALSE(isSafeFolderName("."));
    // Only the whole name `.` is refused; a name that merely starts with dots passes.
    EXPECT_TRUE(isSafeFolderName("..VENDAS"));
}

TEST_F(AssistedOpenTest, OpensAllowedRunsAndRefusesTheOthers) {
    // The exclusion rule also blocks VENDAS_A from being opened, since its definition asks for
    // access checking.
    db.addRule(kUser, "EXC", -999, -999, -999, "VENDAS");
    // The exclusion hides the report from the tree; open a listing built by hand instead.
    auto refused = writeReport(folder, "VENDAS_A", checkedDefinition("VENDAS", 1, 7, 1));
    auto unchecked =
        writeReport(folder, "VENDAS_OLD", checkedDefinition("VENDAS", 1, 7, 1), 1, false);
    ReportRunListing listing = listReportRunsIn(folder);
    connections = std::make_unique<DatabaseConnections>(db.programDirectory());
    access = std::make_unique<AccessControl>(*connections, ui, kUser, "vellumark");
    // `AbrirAssistido` is not called here, because with the report excluded the tree would be
    // empty.
    AssistedOpen open(*access, archive);
    std::vector<fs::path> opened;
    open.openRuns(listing, {0, 1},
                  [&](const fs::path& p, const AccessGrant&) { opened.push_back(p); });
    EXPECT_EQ(opened, std::vector<fs::path>{unchecked});
    EXPECT_EQ(ui.messages.back(), "Usuário MARIA não autorizado a abrir este relatório: " +
                                      refused.filename().string());
    // An empty selection opens nothing: the callback fails the test if it is ever called, and a
    // notice is shown.
    open.openRuns(listing, {}, [&](const fs::path&, const AccessGrant&) { FAIL(); });
    EXPECT_EQ(ui.notices.back(), "Nenhum relatório selecionado para abertura");
}

TEST_F(AssistedOpenTest, CommandMessagesWithoutRulesAndOnSecondCall) {
    // Deletes every rule, the wildcard inclusion from SetUp too, so the user has no report.
    db.catalogue() << "DELETE FROM USUREL";
    connections = std::make_unique<DatabaseConnections>(db.programDirectory());
    access = std::make_unique<AccessControl>(*connections, ui, kUser, "vellumark");
    AssistedOpen open(*access, archive);
    EXPECT_FALSE(open.AbrirAssistido());
    EXPECT_EQ(ui.messages.back(), "Nenhum Relatório associado ao seu usuário: MARIA");
    // The mode stays local after the failed call.
    EXPECT_EQ(open.mode(), kAssistedOpenLocal);
    // A second failing call gives a different message, pointing to opening without assistance.
    EXPECT_FALSE(open.AbrirAssistido());
    EXPECT_EQ(ui.messages.back(), "Tente a abertura de relatórios não assistida...");
}

}  // namespace
}  // namespace vellumark::catalog
