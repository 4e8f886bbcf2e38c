/*
 * Tests AccessControl's decision on opening a report, once on SQLite and once on PostgreSQL. Each
 * test seeds users, inclusion and exclusion rules and field masks through CatalogueDatabases,
 * writes report and definition files with writeReport, then takes a controller from control() and
 * calls VerificaSeguranca or check. Results are read from the returned answer or AccessGrant, from
 * the messages and notices RecordingInteraction kept, and from the event counts in the events
 * database. AuditTest reuses the same fixture for the audit rows themselves: their fields, when
 * none are written, and many writers at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/catalog/access_control.h"
#include "core/catalog/catalogue_loader.h"
#include "tests/core/catalog/catalogue_fixture.h"

namespace vellumark::catalog {
namespace {

using testing::CatalogueDatabases;
using testing::checkedDefinition;
using testing::RecordingInteraction;
using testing::TestBackend;
using testing::writeReport;

// Added in SetUp to the OPERADORES group with no rules, and the user control() checks by default.
const std::string kUser = "MARIA";

class AccessCheckTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    // Only VENDAS and ESTOQUE exist in the catalogue, with codes 1, 10, 100 and 1, 20, 200; FOLHA
    // serves as a report code missing from it.
    void SetUp() override {
        if (GetParam() == TestBackend::kPostgresql && !testing::postgresqlAvailable()) {
            GTEST_SKIP() << "PostgreSQL is started by scripts/test";
        }
        db = std::make_unique<CatalogueDatabases>(GetParam());
        db->addUser(kUser, "OPERADORES");
        db->addReport("VENDAS", 1, 10, 100);
        db->addReport("ESTOQUE", 1, 20, 200);
        reports = db->root() / "archive";
    }

    // Each call builds new connections, opens them as at start-up and replaces the controller,
    // destroying the one an earlier call returned, so a reference is used only until the next
    // call.
    AccessControl& control(const std::string& user = kUser) {
        connections = std::make_unique<DatabaseConnections>(db->programDirectory());
        connections->openAtStartUp();
        access = std::make_unique<AccessControl>(*connections, ui, user, "vellumark");
        return *access;
    }

    // Writes CODREL01 with a checked definition whose codes default to those VENDAS has in the
    // catalogue.
    std::filesystem::path report(const std::string& codRel, int system = 1, int group = 10,
                                 int subgroup = 100) {
        return writeReport(reports, codRel + "01",
                           checkedDefinition(codRel, system, group, subgroup));
    }

    std::unique_ptr<CatalogueDatabases> db;
    std::filesystem::path reports;
    // Kept for the whole test, across controllers, so messages and notices from every call
    // accumulate.
    RecordingInteraction ui;
    std::unique_ptr<DatabaseConnections> connections;
    std::unique_ptr<AccessControl> access;
};

TEST_P(AccessCheckTest, ReportWithoutExtendedIndexOpensWithoutCatalogue) {
    db->removeDataLinks();
    // The final false writes the report without the extended index; such a report opens even with
    // no data links.
    auto path = writeReport(reports, "ANTIGO", checkedDefinition("VENDAS", 1, 10, 100), 1, false);
    EXPECT_TRUE(control().VerificaSeguranca(path));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.notices.empty());
}

TEST_P(AccessCheckTest, AccessCheckingOffOpensWithoutEvent) {
    auto definition = checkedDefinition("VENDAS", 1, 10, 100);
    definition.accessChecking = false;
    EXPECT_TRUE(control().VerificaSeguranca(writeReport(reports, "LIVRE", definition)));
    EXPECT_EQ(db->eventCount(1), 0);
}

TEST_P(AccessCheckTest, DefinitionWithoutItsAccessRecordCountsAsChecked) {
    auto definition = checkedDefinition("VENDAS", 1, 10, 100);
    definition.accessChecking = false;
    auto path = writeReport(reports, "CORTADO", definition);
    // Drop the access record (type 3), as a file cut or edited by hand would lose it.
    const auto dfn = store::definitionFilePath(path);
    std::string bytes;
    {
        std::ifstream in(dfn, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string kept;
    // Walks the definition file in fixed-size records; the first record is kept whatever its
    // bytes.
    for (std::size_t at = 0; at + store::kDefinitionRecordSize <= bytes.size();
         at += store::kDefinitionRecordSize) {
        // A record starting with bytes 3, 0 is the access record.
        const bool access = at > 0 && bytes[at] == 3 && bytes[at + 1] == 0;
        if (!access) kept.append(bytes, at, store::kDefinitionRecordSize);
    }
    // Exactly one record must have been dropped.
    ASSERT_EQ(kept.size() + store::kDefinitionRecordSize, bytes.size());
    std::ofstream(dfn, std::ios::binary | std::ios::trunc) << kept;

    // accessChecking was false, but with its record gone the report is checked, and with no
    // inclusion rule MARIA is refused and an event is written.
    EXPECT_FALSE(control().VerificaSeguranca(path)) << "no inclusion rule: a checked report";
    EXPECT_EQ(db->eventCount(1), 1);
}

TEST_P(AccessCheckTest, AdministratorOpensWithoutRulesAndIsRecorded) {
    // ADMSIS makes CHEFE an administrator: allowed with no rules, yet still audited.
    db->addUser("CHEFE", "ADMSIS");
    EXPECT_TRUE(control("CHEFE").VerificaSeguranca(report("VENDAS")));
    EXPECT_EQ(db->eventCount(1), 1);
    EXPECT_TRUE(ui.notices.empty()) << "an administrator needs no catalogue load";
}

TEST_P(AccessCheckTest, UserWithoutInclusionRulesIsRefusedAndRecorded) {
    EXPECT_FALSE(control().VerificaSeguranca(report("VENDAS")));
    EXPECT_EQ(db->eventCount(1), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_P(AccessCheckTest, WildcardInclusionAdmitsAllAndExclusionRefusesOneReport) {
    // Codes -999 and report * match anything; the exclusion then removes ESTOQUE alone.
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    db->addRule(kUser, "EXC", -999, -999, -999, "ESTOQUE");
    AccessControl& check = control();
    EXPECT_TRUE(check.VerificaSeguranca(report("VENDAS")));
    EXPECT_FALSE(check.VerificaSeguranca(report("ESTOQUE", 1, 20, 200)));
    EXPECT_EQ(db->eventCount(1), 2);
}

TEST_P(AccessCheckTest, RuleMatchesByCatalogueHeaderOrAutomaticCodes) {
    db->addRule(kUser, "INC", 1, 10, 100, "VENDAS");   // codes of the catalogue entry
    db->addRule(kUser, "INC", 7, 55, 100, "ESTOQUE");  // system and group of the header only
    AccessControl& check = control();
    // VENDAS is admitted by its catalogue codes 1, 10, 100 although its header says 9, 99, 999.
    EXPECT_TRUE(check.VerificaSeguranca(report("VENDAS", 9, 99, 999)));
    // ESTOQUE is 1, 20, 200 in the catalogue, so only the header's 7, 55 matches the second rule.
    EXPECT_TRUE(check.VerificaSeguranca(report("ESTOQUE", 7, 55, 100)));
    // Group 56 appears nowhere, and only the automatic group would carry it.
    auto definition = checkedDefinition("ESTOQUE", 7, 56, 100);
    EXPECT_FALSE(check.VerificaSeguranca(writeReport(reports, "AUTO", definition)));
    // A group record with code 55 and the automatic flag supplies the group the rule names.
    definition.hasGroupRecord = true;
    definition.groupRecordCode = 55;
    definition.automaticGroupFlag = 1;
    EXPECT_TRUE(check.VerificaSeguranca(writeReport(reports, "AUTO", definition)));
}

TEST_P(AccessCheckTest, ReportWithoutSystemRecordPassesTheSystemTest) {
    db->addRule(kUser, "INC", 42, -999, -999, "*");
    AccessControl& check = control();
    // System 3 differs from the rule's 42; -999 stands for a report with no system record, which
    // passes.
    EXPECT_FALSE(check.VerificaSeguranca(report("VENDAS", 3)));
    EXPECT_TRUE(check.VerificaSeguranca(report("VENDAS", -999)));
}

TEST_P(AccessCheckTest, SystemMinusOneTakesTheType6Value) {
    db->addRule(kUser, "INC", 42, -999, -999, "*");
    auto definition = checkedDefinition("VENDAS", -1, 10, 100);
    // System -1 in the definition makes the check use type6Value, here the rule's 42.
    definition.type6Value = 42;
    EXPECT_TRUE(control().VerificaSeguranca(writeReport(reports, "SEIS", definition)));
}

TEST_P(AccessCheckTest, ReportCodeMissingFromCatalogueIsRefusedWithCode2) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    EXPECT_FALSE(control().VerificaSeguranca(report("FOLHA")));
    // A missing code shows this message and is audited as event 2, not 1.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Erro seek CodRel, abortando ..."});
    EXPECT_EQ(db->eventCount(2), 1);
    EXPECT_EQ(db->eventCount(1), 0);
}

TEST_P(AccessCheckTest, CatalogueIsLoadedOncePerRun) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    AccessControl& check = control();
    EXPECT_TRUE(check.VerificaSeguranca(report("VENDAS")));
    EXPECT_EQ(ui.notices, std::vector<std::string>{"Carregando dados..."});
    // Added after the first load, so the second check still sees only the inclusion and allows.
    db->addRule(kUser, "EXC", -999, -999, -999, "*");  // read only at the next run
    EXPECT_TRUE(check.VerificaSeguranca(report("VENDAS")));
    // No second loading notice: nothing was read again.
    EXPECT_EQ(ui.notices.size(), 1u);
}

TEST_P(AccessCheckTest, NoDataLinkFilesRefusesCheckedReports) {
    db->removeDataLinks();
    EXPECT_FALSE(control().VerificaSeguranca(report("VENDAS")));
    EXPECT_EQ(ui.messages, std::vector<std::string>{kSecurityBaseMissing});
}

TEST_P(AccessCheckTest, FieldBlockingRulesOfUserAndReportAreLoaded) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    // The numbers after the field are LINHAI, LINHAF, COLUNA and TAMANHO, as the checks below read
    // them; OUTRO's mask belongs to another user and is not loaded.
    db->addMask(kUser, "VENDAS", "SALARIO", 3, 5, 10, 4);
    db->addMask("OUTRO", "VENDAS", "CPF", 1, 9, 1, 2);
    AccessControl& check = control();
    const AccessGrant vendas = check.check(report("VENDAS"));
    ASSERT_TRUE(vendas.allowed);
    ASSERT_EQ(vendas.rules.size(), 1u);
    EXPECT_TRUE(vendas.blocker);
    const TgArrBloqCampos& rule = vendas.rules[0];
    EXPECT_EQ(rule.CODREL, "VENDAS");
    EXPECT_EQ(rule.NOMECAMPO_, "SALARIO");
    EXPECT_EQ(rule.CODUSUARIO, kUser);
    EXPECT_EQ(rule.LINHAI, 3);
    EXPECT_EQ(rule.LINHAF, 5);
    EXPECT_EQ(rule.COLUNA, 10);
    EXPECT_EQ(rule.TAMANHO, 4);
    // Each grant has the rules of its own report; an earlier one keeps its own.
    const AccessGrant estoque = check.check(report("ESTOQUE", 1, 20, 200));
    ASSERT_TRUE(estoque.allowed);
    EXPECT_TRUE(estoque.rules.empty());
    EXPECT_FALSE(estoque.blocker);
    EXPECT_EQ(vendas.rules.size(), 1u);
    EXPECT_EQ(vendas.blocker("123456789012345", 4), "123456789    45");
}

TEST_P(AccessCheckTest, EveryFieldBlockingRuleIsReadAlsoPastOneBatch) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    // 70 masks, F0 to F69, each on its own line field + 1.
    for (int field = 0; field < 70; ++field) {
        db->addMask(kUser, "VENDAS", "F" + std::to_string(field), field + 1, field + 1, 1, 2);
    }
    AccessControl& check = control();
    AccessGrant grant = check.check(report("VENDAS"));
    ASSERT_TRUE(grant.allowed);
    EXPECT_EQ(grant.rules.size(), 70u);
    db->catalogue() << "DELETE FROM USUARIOMASCARA WHERE NOMECAMPO <> 'F7'";
    grant = check.check(report("VENDAS"));
    ASSERT_TRUE(grant.allowed);
    ASSERT_EQ(grant.rules.size(), 1u);
    EXPECT_EQ(grant.rules[0].LINHAI, 8);
}

TEST_P(AccessCheckTest, UnreachableEventsDatabaseChangesNothingTheUserSees) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    db->addRule(kUser, "EXC", -999, -999, -999, "ESTOQUE");
    // The compilation list is read from the events database too; with it unreachable the
    // loader must already have run, as in a run where it went down later.
    AccessControl& check = control();
    ASSERT_TRUE(check.VerificaSeguranca(report("VENDAS")));
    auto before = ui;
    // Broken after the load, so the checks below run on the lists already in memory.
    db->breakEventsLink();
    connections->events().close();
    EXPECT_TRUE(check.VerificaSeguranca(report("VENDAS")));
    EXPECT_FALSE(check.VerificaSeguranca(report("ESTOQUE", 1, 20, 200)));
    // Still refused with the message, though its event cannot be written.
    EXPECT_FALSE(check.VerificaSeguranca(report("FOLHA")));
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Erro seek CodRel, abortando ..."}));
    EXPECT_EQ(ui.notices, before.notices);
    EXPECT_EQ(db->eventCount(1), 1);  // only the row written while it was up
}

TEST_P(AccessCheckTest, UserCodeWithQuotesAndSqlIsJustAValue) {
    // Quotes, a semicolon and a comment marker, stored and matched as an ordinary user code.
    const std::string odd = "O'BRIEN\"; DROP TABLE USUREL; --";
    db->addUser(odd, "OPERADORES");
    db->addRule(odd, "INC", -999, -999, -999, "VENDAS");
    db->addMask(odd, "VENDAS", "X", 1, 1, 1, 1);
    AccessControl& check = control(odd);
    EXPECT_TRUE(check.VerificaSeguranca(report("VENDAS")));
    const AccessGrant estoque = check.check(report("ESTOQUE", 1, 20, 200));
    EXPECT_FALSE(estoque.allowed);
    EXPECT_EQ(estoque.rules.size(), 0u);
    // Only the rule for this user is loaded, and USUREL still holds it alone.
    EXPECT_EQ(check.lists().inclusionRules.size(), 1u);
    long long rules = 0;
    db->catalogue() << "SELECT COUNT(*) FROM USUREL", soci::into(rules);
    EXPECT_EQ(rules, 1);
    std::string who;
    // The event row carries the exact code, quotes included.
    db->events() << "SELECT CODUSUARIO FROM EVENTOS_VISU WHERE CODREL = 'VENDAS'", soci::into(who);
    EXPECT_EQ(who, odd);
}

TEST_P(AccessCheckTest, CatalogueThatDisappearsMidRunRefusesCheckedReports) {
    if (GetParam() == TestBackend::kSqlite) {
        GTEST_SKIP() << "an open SQLite file cannot vanish under its reader";
    }
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    AccessControl& check = control();
    ASSERT_TRUE(check.VerificaSeguranca(report("VENDAS")));
    // Dropped after a successful load, so the next check finds the catalogue gone.
    db->dropCatalogue();
    EXPECT_FALSE(check.VerificaSeguranca(report("VENDAS")));
    EXPECT_EQ(ui.messages, std::vector<std::string>{kSecurityBaseMissing});
    auto unchecked =
        writeReport(reports, "ANTIGO", checkedDefinition("VENDAS", 1, 10, 100), 1, false);
    // A report without the extended index still opens, as it needs no catalogue.
    EXPECT_TRUE(check.VerificaSeguranca(unchecked));
}

TEST_P(AccessCheckTest, PartlyFailedLoadKeepsNothingAndTheNextCheckStillRefuses) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    db->addRule(kUser, "EXC", -999, -999, -999, "ESTOQUE");
    // Reading the exclusion rules now fails, after reports and inclusion rules were read.
    db->breakExclusionRuleReads();
    AccessControl& check = control();
    const auto estoque = report("ESTOQUE", 1, 20, 200);
    EXPECT_FALSE(check.VerificaSeguranca(estoque));
    // The load failure is shown first, then the refusal.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Erro ao tentar carregar dados de USUREL EXC",
                                                     kSecurityBaseMissing}));
    EXPECT_TRUE(check.lists().reports.empty());
    EXPECT_TRUE(check.lists().inclusionRules.empty());
    // Reports and inclusion rules were read before the failure: they must not stand alone.
    EXPECT_FALSE(check.VerificaSeguranca(estoque));
    EXPECT_EQ(ui.notices.size(), 2u) << "the next check loads again";
}

TEST_P(AccessCheckTest, UnreachableCatalogueShowsTheErrorBoxAtEveryLoad) {
    db->dropCatalogue();
    AccessControl& check = control();
    // Returns true on both calls, yet shows the unreachable box each time and keeps no reports.
    EXPECT_TRUE(check.CarregaDadosDfnIncExc());
    EXPECT_TRUE(check.CarregaDadosDfnIncExc());
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{kCatalogueUnreachable, kCatalogueUnreachable}));
    EXPECT_TRUE(check.lists().reports.empty());
}

// backendName puts each instance's backend in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, AccessCheckTest,
                         ::testing::Values(TestBackend::kSqlite, TestBackend::kPostgresql),
                         testing::backendName);

}  // namespace
}  // namespace vellumark::catalog

namespace vellumark::catalog {
namespace {

// The same fixture under its own suite name, for the audit rows.
class AuditTest : public AccessCheckTest {};

TEST_P(AuditTest, RowHoldsTheDecisionWithCutPaths) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    // An 80-character directory and a file name over 70 characters, both longer than what is kept.
    const std::string deep(80, 'd');
    auto definition = checkedDefinition("vendas", 1, 10, 100);  // stored in lower case
    definition.hasGroupRecord = true;
    definition.groupRecordCode = 33;
    auto path = writeReport(reports / deep, "VENDAS" + std::string(70, 'X'), definition);
    ASSERT_TRUE(control().VerificaSeguranca(path));
    std::string arquivo, diretorio, codRel, usuario, grupoUsuario;
    int grupo = 0, subGrupo = 0, mensagem = 0;
    std::tm dt{}, hr{};
    db->events() << "SELECT DT, HR, ARQUIVO, DIRETORIO, CODREL, GRUPO, SUBGRUPO, CODUSUARIO, "
                    "NOMEGRUPOUSUARIO, CODMENSAGEM FROM EVENTOS_VISU",
        soci::into(dt), soci::into(hr), soci::into(arquivo), soci::into(diretorio),
        soci::into(codRel), soci::into(grupo), soci::into(subGrupo), soci::into(usuario),
        soci::into(grupoUsuario), soci::into(mensagem);
    // File and directory are cut to 70 characters; the directory gets its trailing slash before
    // the cut.
    EXPECT_EQ(arquivo, path.filename().string().substr(0, 70));
    EXPECT_EQ(diretorio, (path.parent_path().string() + "/").substr(0, 70));
    // Stored in lower case in the definition, recorded in upper case.
    EXPECT_EQ(codRel, "VENDAS");
    // The group comes from the group record, 33, not the definition's 10.
    EXPECT_EQ(grupo, 33);
    EXPECT_EQ(subGrupo, 100);
    EXPECT_EQ(usuario, kUser);
    EXPECT_EQ(grupoUsuario, "OPERADORES");
    EXPECT_EQ(mensagem, 1);
    // DT and HR read back as the same moment.
    EXPECT_EQ(std::mktime(&dt), std::mktime(&hr));
}

TEST_P(AuditTest, BatchIndexerWritesNothing) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    connections = std::make_unique<DatabaseConnections>(db->programDirectory());
    // Built directly, without control(), under the batch indexer's program name: it still decides
    // but writes no event.
    AccessControl indexer(*connections, ui, kUser, "vellumarkindexa.exe");
    EXPECT_TRUE(indexer.VerificaSeguranca(report("VENDAS")));
    EXPECT_EQ(db->eventCount(1), 0);
}

TEST_P(AuditTest, ACheckAlreadyAuditedWritesNoSecondRow) {
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    db->addRule(kUser, "EXC", -999, -999, -999, "ESTOQUE");
    AccessControl& check = control();
    const auto vendas = report("VENDAS");
    EXPECT_TRUE(check.check(vendas).allowed);
    EXPECT_EQ(db->eventCount(1), 1);
    // The decision is taken all the same, only not recorded.
    EXPECT_TRUE(check.check(vendas, AuditRow::kAlreadyWritten).allowed);
    const auto estoque = report("ESTOQUE", 1, 20, 200);
    // Refusals too are left unwritten with kAlreadyWritten.
    EXPECT_FALSE(check.check(estoque, AuditRow::kAlreadyWritten).allowed);
    EXPECT_EQ(db->eventCount(1), 1);
    // Without the flag, the default, a row is written again.
    EXPECT_TRUE(check.check(vendas).allowed);
    EXPECT_EQ(db->eventCount(1), 2);
}

TEST_P(AuditTest, EightConcurrentWritersLoseNoRowAndNeverFail) {
    // 8 writers of 60 rows, 480 rows expected in all.
    constexpr int kWriters = 8;
    constexpr int kRowsEach = 60;
    std::mutex lock;
    std::vector<std::string> errors;
    std::vector<std::thread> writers;
    // Opened once before, as by the viewer or `catalog init`, then read by someone in the
    // middle of a transaction (an auditor's report, say): that reader holds nobody up.
    ASSERT_TRUE(DatabaseConnections(db->programDirectory()).events().open());
    // Held open on the test's own connection until every writer has finished.
    soci::transaction reading(db->events());
    ASSERT_EQ(db->eventCount(1), 0);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            // Each thread has its own connections; none is shared across threads.
            DatabaseConnections own(db->programDirectory());
            // A short wait, so a writer stuck behind the reader shows as an error.
            auto opened = own.events().open(std::chrono::seconds(2));
            ASSERT_TRUE(opened) << opened.error().message;
            AuditTrail trail(own.events(), "vellumark");
            for (int i = 0; i < kRowsEach; ++i) {
                auto written = trail.InsereEventosVisu("VENDAS01.DAT", "/arquivo/", "VENDAS", kUser,
                                                       "OPERADORES", w, i, 1);
                // Failures are collected under the mutex, since all threads push to one vector.
                if (!written) {
                    std::lock_guard<std::mutex> guard(lock);
                    errors.push_back(written.error().message);
                }
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    // Rolled back only after the joins, so the reader stayed open through every write.
    reading.rollback();
    // gtest builds the streamed message only when the expectation fails, so errors.front() is
    // never read on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.size() << " errors, first: " << errors.front();
    EXPECT_EQ(db->eventCount(1), kWriters * kRowsEach);
}

INSTANTIATE_TEST_SUITE_P(Backends, AuditTest,
                         ::testing::Values(TestBackend::kSqlite, TestBackend::kPostgresql),
                         testing::backendName);

}  // namespace
}  // namespace vellumark::catalog
