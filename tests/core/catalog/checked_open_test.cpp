/*
 * Tests openCheckedReport, which takes an AccessGrant and a ReportSource and either refuses with
 * the grant's messages or opens the report with the grant's field blocker attached. Reports are
 * real files: archivedReport runs a six-line spool through ReportWriter and archiveSpool into a
 * folder under a SQLite CatalogueDatabases fixture. Grants are either built by hand with
 * grantWithRules or produced by AccessControl::check against users, reports, rules and masks
 * seeded in the catalogue. The cases cover refusal before any read, blocking rules that refuse
 * only text leaving as data, pages from a remote source and a granted file that cannot be opened.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/catalog/checked_open.h"
#include "core/store/local_file_set.h"
#include "core/store/report_writer.h"
#include "core/store/spool_archiver.h"
#include "tests/core/catalog/catalogue_fixture.h"

namespace vellumark::catalog {
namespace {

using testing::CatalogueDatabases;
using testing::checkedDefinition;
using testing::RecordingInteraction;
using testing::TestBackend;

// Three pages of two lines, archived as the archiver does, with the access codes given.
std::filesystem::path archivedReport(const std::filesystem::path& folder, const std::string& codRel,
                                     int group = 10, int subgroup = 100) {
    std::filesystem::create_directories(folder);
    store::ArchiveOptions archive;
    archive.index = store::IndexFormat::kIapx;
    // The definition carries system 1 and the given group and subgroup, so catalogue rows seeded
    // with the same codes (VENDAS 10/100, ESTOQUE 20/200) match the archived file.
    archive.definition = checkedDefinition(codRel, 1, group, subgroup);
    // The data file is the report code followed by "01.DAT", for example VENDAS01.DAT.
    const std::filesystem::path data = folder / (codRel + "01.DAT");
    auto writer = store::ReportWriter::create(data, std::move(archive));
    // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(writer.ok()) << writer.error().message;
    // Six lines at two lines per page give the three pages the tests expect from Paginas(); each
    // name is padded to ten characters, so the salary sits in columns 11 to 14.
    std::istringstream spool(
        "NOME      SALARIO\nANA       1234\nBIA       5678\n"
        "CAIO      9012\nDUDA      3456\nEVA       7890\n");
    EXPECT_TRUE(store::archiveSpool(spool, {.linesPerPage = 2}, **writer).ok());
    return data;
}

TgArrBloqCampos salaryRule() {
    TgArrBloqCampos rule;
    rule.LINHAI = 1;
    rule.LINHAF = 2;
    rule.COLUNA = 11;
    rule.TAMANHO = 4;
    return rule;
}

// The blocker is built from the same rules, and an empty list yields an empty blocker, so
// hasBlockingRules of the opened report follows whether rules were given.
AccessGrant grantWithRules(ArrayOfTgArrBloqCampos rules) {
    AccessGrant grant;
    grant.allowed = true;
    grant.userCode = "MARIA";
    grant.rules = std::move(rules);
    grant.blocker = fieldBlockerFor(grant.rules);
    return grant;
}

// Members initialise in declaration order, so db exists before folder and session read db.root().
class CheckedOpenTest : public ::testing::Test {
  protected:
    CatalogueDatabases db{TestBackend::kSqlite};
    std::filesystem::path folder = db.root() / "archive";
    store::StoreSession session = store::StoreSession::create(db.root()).value();
    RecordingInteraction ui;
};

// A default grant is not allowed; the missing file makes a kRefused result prove the grant was
// checked before any read.
TEST_F(CheckedOpenTest, RefusedGrantShowsItsMessagesAndNeverReadsTheReport) {
    AccessGrant grant;
    grant.userCode = "MARIA";
    grant.messages = {"Erro seek CodRel, abortando ..."};
    // The file does not exist: a read would say so instead of refusing.
    auto opened = openCheckedReport(grant, ReportSource::local(folder / "NADA.DAT"), session, ui,
                                    {.refusalTail = std::string(kRefusedSpecialSearch) + "NADA"});
    // The message ends with the refusalTail option, and the grant's messages reach the interaction
    // unchanged.
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().code, common::ErrorCode::kRefused);
    EXPECT_EQ(opened.error().message, "Usuário MARIA não autorizado a abrir o relatório NADA");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Erro seek CodRel, abortando ..."});
}

// With rules, only kExported and kExtracted are refused, each with its own message; shown or
// unused text opens because the blocker masks it, and without rules every use opens.
TEST_F(CheckedOpenTest, BlockingRulesRefuseOnlyTextThatLeavesAsData) {
    const std::filesystem::path data = archivedReport(folder, "VENDAS");
    struct Case {
        PageTextUse use;
        bool withRules;
        std::string refusal;  // empty: the report opens
    };
    const std::vector<Case> cases = {
        {PageTextUse::kNone, true, ""},
        {PageTextUse::kShown, true, ""},
        {PageTextUse::kExported, true, std::string(render::kExportBlockedMessage)},
        {PageTextUse::kExtracted, true, std::string(render::kExtractionBlockedMessage)},
        {PageTextUse::kExported, false, ""},
        {PageTextUse::kExtracted, false, ""},
    };
    for (const Case& c : cases) {
        // The loop shares one body, so the use and the rules flag label any failure.
        SCOPED_TRACE(static_cast<int>(c.use));
        SCOPED_TRACE(c.withRules);
        const AccessGrant grant = grantWithRules(c.withRules ? ArrayOfTgArrBloqCampos{salaryRule()}
                                                             : ArrayOfTgArrBloqCampos{});
        auto opened =
            openCheckedReport(grant, ReportSource::local(data), session, ui, {.use = c.use});
        if (!c.refusal.empty()) {
            ASSERT_FALSE(opened.ok());
            EXPECT_EQ(opened.error().code, common::ErrorCode::kRefused);
            EXPECT_EQ(opened.error().message, c.refusal);
            continue;
        }
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        EXPECT_EQ(opened->document.Paginas(), 3);
        EXPECT_EQ(opened->hasBlockingRules(), c.withRules);
        if (c.withRules) EXPECT_EQ(opened->blocker("ANA       1234", 2), "ANA           ");
    }
    // Neither opened nor refused cases send anything to the interaction here.
    EXPECT_TRUE(ui.messages.empty());
}

// MARIA's INC rule names VENDAS with a mask on SALARIO, and no rule names ESTOQUE; checking
// ESTOQUE after VENDAS must not change the VENDAS grant, which still opens with her mask.
TEST_F(CheckedOpenTest, GrantOfTheCheckOpensWithTheUsersBlockerAfterLaterChecks) {
    db.addUser("MARIA", "OPERADORES");
    db.addReport("VENDAS", 1, 10, 100);
    db.addReport("ESTOQUE", 1, 20, 200);
    db.addRule("MARIA", "INC", -999, -999, -999, "VENDAS");
    db.addMask("MARIA", "VENDAS", "SALARIO", 1, 2, 11, 4);
    DatabaseConnections connections(db.programDirectory());
    // The connections are opened before AccessControl is built on them.
    connections.openAtStartUp();
    AccessControl access(connections, ui, "MARIA", "vellumark");
    const std::filesystem::path vendas = archivedReport(folder, "VENDAS");
    const std::filesystem::path estoque = archivedReport(folder, "ESTOQUE", 20, 200);

    const AccessGrant granted = access.check(vendas);
    const AccessGrant refused = access.check(estoque);
    auto opened = openCheckedReport(granted, ReportSource::local(vendas), session, ui);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    // Reading page 1 shows the opened document is usable, not only constructed.
    ASSERT_TRUE(opened->document.GetPaginaDoRel(1, false).ok());
    EXPECT_EQ(opened->blocker("ANA       1234", 2), "ANA           ");
    auto notOpened = openCheckedReport(refused, ReportSource::local(estoque), session, ui);
    ASSERT_FALSE(notOpened.ok());
    // Without a refusalTail option the message ends with the generic wording instead of the
    // report's name.
    EXPECT_EQ(notOpened.error().message, "Usuário MARIA não autorizado a abrir este relatório");
}

// Pages come from a LocalFileSet handed over as a remote source; the document reports the remote
// name, backslashes included, and a service-checked grant carries no blocking rules.
TEST_F(CheckedOpenTest, PagesFromAnotherSourceOpenUnderTheNameItKnows) {
    const std::filesystem::path data = archivedReport(folder, "VENDAS");
    auto pages = store::LocalFileSet::open(data);
    ASSERT_TRUE(pages.ok()) << pages.error().message;
    auto opened = openCheckedReport(
        AccessGrant::checkedByService(),
        ReportSource::remote("C:\\ARQ\\VENDAS01.DAT", std::move(*pages)), session, ui);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_TRUE(opened->document.remote());
    EXPECT_EQ(opened->document.Filename(), "C:\\ARQ\\VENDAS01.DAT");
    EXPECT_FALSE(opened->hasBlockingRules());
}

// An allowed grant for a missing file fails with an error other than kRefused, carrying a message.
TEST_F(CheckedOpenTest, GrantedReportThatDoesNotOpenSaysWhy) {
    auto opened = openCheckedReport(grantWithRules({}), ReportSource::local(folder / "NADA.DAT"),
                                    session, ui);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().code, common::ErrorCode::kRefused);
    EXPECT_FALSE(opened.error().message.empty());
}

}  // namespace
}  // namespace vellumark::catalog
