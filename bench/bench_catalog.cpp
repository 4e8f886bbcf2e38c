// Catalogue figures for 10 000 reports, 1 000 users and 100 000 rules, on SQLite and (when
// VELLUMARK_TEST_PG* name a server, as scripts/bench sets up) on PostgreSQL, each as a ratio
// against a reference measured on the same database in this run:
//  - the first catalogue load, against fetching the report codes alone;
//  - access checks per second after the load (each reads the user's group and blocking rules
//    and writes its audit row), against bare one-row parameterised queries;
//  - the assisted-open tree build for one user, against copying the catalogue lists;
//  - 8 writers (threads, each with its own connections) adding audit rows to one events
//    database at once: rows lost, errors, and their rate against one writer alone.
// Usage: bench_catalog DATA_FOLDER
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "core/catalog/access_control.h"
#include "core/catalog/assisted_open_tree.h"
#include "core/catalog/audit.h"
#include "core/catalog/database_backends.h"
#include "core/catalog/schema.h"
#include "core/store/definition_file_writer.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The PostgreSQL back end as the programs load it, from its module.
const soci::backend_factory& postgresqlBackend() {
    // The back end is looked up the way the programs load it, and a failure is thrown with its
    // message, so the PostgreSQL part stops before any session is opened.
    auto factory = catalog::backendFactory(catalog::Backend::kPostgresql);
    if (!factory) throw std::runtime_error(factory.error().message);
    return **factory;
}

// Steady-clock time since `since`, as a double, so sub-second spans keep their fraction.
double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Only showMessage is overridden: text the access control shows goes to standard error, so a
// failing check can be seen.
class QuietInteraction : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { std::cerr << text << '\n'; }
};

// Rows made by the database itself from a counter, so filling takes seconds on both.
void fill(soci::session& catalogue, soci::session& events) {
    // Builds a recursive common table expression that counts i from 0 to count - 1, for example 0
    // to 9 for numbers(10). Each INSERT below is appended to it, so one statement makes all its
    // rows.
    auto numbers = [](int count) {
        return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(count - 1) + ") ";
    };
    soci::transaction all(catalogue);
    catalogue << numbers(10) +
                     "INSERT INTO SISTEMA (CODSIS, NOMESIS) SELECT i, 'SISTEMA ' || i FROM n";
    // i / 100 gives systems 0 to 9 and i % 100 gives groups 0 to 99, so each system has 100
    // groups, each pair once.
    catalogue << numbers(1000) +
                     "INSERT INTO GRUPOSDFN (CODSIS, CODGRUPO, NOMEGRUPO) "
                     "SELECT i / 100, i % 100, 'GRUPO ' || i FROM n";
    // For i = 0 to 4 the row is system 0, group 0, subgroups 0 to 4; at i = 500 the system becomes
    // 1 and the group starts again at 0. Each of the 1 000 system-group pairs thus gets 5
    // subgroups.
    catalogue << numbers(5000) +
                     "INSERT INTO SUBGRUPOSDFN (CODSIS, CODGRUPO, CODSUBGRUPO, NOMESUBGRUPO) "
                     "SELECT i / 500, (i / 5) % 100, i % 5, 'SUB ' || i FROM n";
    // Reports R0 to R9999 take system i % 10, group i % 100 and subgroup i % 5, all of which exist
    // above. One report in a hundred (i % 100 = 0) has CODGRUPAUTO 'T'.
    catalogue << numbers(10000) +
                     "INSERT INTO DFN (CODREL, CODSIS, CODGRUPO, CODSUBGRUPO, CODGRUPAUTO, "
                     "SUBDIRAUTO, SISAUTO) SELECT 'R' || i, i % 10, i % 100, i % 5, "
                     "CASE WHEN i % 100 = 0 THEN 'T' ELSE 'F' END, 'F', 'F' FROM n";
    catalogue
        << numbers(1000) +
               "INSERT INTO USUARIOS (CODUSUARIO, NOMEUSUARIO) SELECT 'U' || i, 'USUARIO' FROM n";
    catalogue << numbers(1000) +
                     "INSERT INTO USUARIOSEGRUPOS (CODUSUARIO, NOMEGRUPOUSUARIO) "
                     "SELECT 'U' || i, 'OPERADORES' FROM n";
    // Each of the 1 000 users gets 100 rules, and one in ten of them (i % 10 = 9) is an exclusion.
    // For example i = 9 gives U9, EXC, system 0, group -999 would be skipped since 9 is odd so
    // group 0, and report R63 since 9 % 7 is not 0.
    catalogue
        << numbers(100000) +
               "INSERT INTO USUREL (CODUSUARIO, TIPO, CODSIS, CODGRUPO, CODSUBGRUPO, CODREL) "
               "SELECT 'U' || (i % 1000), CASE WHEN i % 10 = 9 THEN 'EXC' ELSE 'INC' END, "
               "(i / 1000) % 10, CASE WHEN i % 2 = 0 THEN -999 ELSE (i / 1000) % 100 END, -999, "
               "CASE WHEN i % 7 = 0 THEN '*' ELSE 'R' || ((i * 7) % 10000) END FROM n";
    // The benchmark's report is open to its user by one rule of its own.
    catalogue << "INSERT INTO USUREL (CODUSUARIO, TIPO, CODSIS, CODGRUPO, CODSUBGRUPO, CODREL) "
                 "VALUES ('U1', 'INC', -999, -999, -999, 'R7')";
    catalogue << "INSERT INTO USUARIOMASCARA (CODREL, NOMECAMPO, CODUSUARIO) VALUES ('R7', "
                 "'VALOR', 'U1')";
    catalogue << "INSERT INTO MASCARACAMPO (CODREL, NOMECAMPO, LINHAI, LINHAF, COLUNA, TAMANHO) "
                 "VALUES ('R7', 'VALOR', 1, 60, 40, 12)";
    all.commit();
    // The events rows get their own transaction. On PostgreSQL both arguments are the same
    // session, so the catalogue transaction must be committed before this one starts.
    soci::transaction compiled(events);
    // COMPILA repeats DFN's codes with the same system, group and subgroup formulas, so each
    // report appears in both databases.
    events << numbers(10000) +
                  "INSERT INTO COMPILA (CODREL, CODSIS, CODGRUPO, CODSUBGRUPO) "
                  "SELECT 'R' || i, i % 10, i % 100, i % 5 FROM n";
    compiled.commit();
}

// Opening the stream truncates an existing file, which is how the events link is repointed later.
// Lines end in CRLF, and the init string comes after the fixed header line.
void writeDataLink(const fs::path& path, const std::string& initString) {
    std::ofstream(path, std::ios::binary)
        << "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
        << initString << "\r\n";
}

// System 7, group 7 and subgroup 2 match the DFN row that fill made for R7: 7 % 10 = 7, 7 % 100 =
// 7 and 7 % 5 = 2. The path returned is the one-byte R701.DAT, whose index and definition files
// sit beside it.
fs::path checkedReport(const fs::path& folder) {
    store::ReportDefinition d;
    d.hasHeaderRecord = true;
    d.reportCode = "R7";
    d.headerGroupCode = 7;
    d.headerSubgroupCode = 2;
    d.accessChecking = true;
    d.systemCode = 7;
    fs::create_directories(folder);
    std::ofstream(folder / "R701.DAT", std::ios::binary) << "x";
    std::ofstream(folder / "R701.IAPX", std::ios::binary) << std::string(8, '\0');
    std::ofstream(folder / "R701Dfn.Dfn", std::ios::binary) << store::encodeReportDefinition(d);
    return folder / "R701.DAT";
}

// Rows are counted in the database before and after each run, so the figures show what was stored
// rather than what the calls reported.
long long auditRows(soci::session& events) {
    long long rows = 0;
    events << "SELECT COUNT(*) FROM EVENTOS_VISU", soci::into(rows);
    return rows;
}

// `writers` threads, each with its own connections, add `rowsEach` audit rows at once.
// Returns rows per second; counts the failed inserts into `errors`.
double writeConcurrently(const fs::path& program, int writers, int rowsEach,
                         std::atomic<int>& errors, std::string& firstError) {
    std::vector<std::thread> threads;
    std::mutex lock;
    auto start = Clock::now();
    for (int w = 0; w < writers; ++w) {
        // w is captured by value because the loop variable changes. Each thread opens its own
        // DatabaseConnections, so no session is shared between threads.
        threads.emplace_back([&, w] {
            catalog::DatabaseConnections own(program);
            catalog::AuditTrail trail(own.events(), "bench");
            for (int i = 0; i < rowsEach; ++i) {
                auto written = trail.InsereEventosVisu("R701.DAT", "/bench/", "R7", "U1",
                                                       "OPERADORES", w, i, 1);
                if (!written) {
                    std::lock_guard<std::mutex> guard(lock);
                    // The post-increment of the atomic returns 0 only for the first failure, so
                    // only that message is kept. The mutex stops two threads from writing the
                    // string at once.
                    if (errors++ == 0) firstError = written.error().message;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // The rate counts every attempted row, failed ones and connection opening included. For
    // example, 8 × 500 rows in 2 s gives 2 000 rows/s.
    return writers * rowsEach / seconds(start);
}

void measureConcurrentWriters(const std::string& name, const fs::path& program,
                              soci::session& events) {
    const int rowsEach = 500;
    std::atomic<int> errors{0};
    std::string firstError;
    long long before = auditRows(events);
    double alone = writeConcurrently(program, 1, rowsEach, errors, firstError);
    long long afterAlone = auditRows(events);
    // errors and firstError are not reset between the two runs, so the printed error count also
    // covers the single writer.
    double together = writeConcurrently(program, 8, rowsEach, errors, firstError);
    // Only the eight-writer run's rows are counted here, to be set against its 4 000 attempts.
    long long written = auditRows(events) - afterAlone;
    std::cout << name << ": 8 concurrent audit writers: " << written << " of " << 8 * rowsEach
              << " rows written, " << errors << " errors"
              << (firstError.empty() ? std::string() : " (first: " + firstError + ")") << ", "
              << together << " rows/s = " << together / alone << " x one writer alone (" << alone
              << " rows/s, " << afterAlone - before << " of " << rowsEach << " rows)\n";
}

void measure(const std::string& name, const fs::path& program, soci::session& catalogue,
             soci::session& events) {
    QuietInteraction ui;
    const fs::path report = checkedReport(program / "report");
    const std::string user = "U1";

    // Each round opens fresh connections and a new AccessControl, so every round is a first load;
    // the best of three is kept.
    double load = 1e9;
    for (int round = 0; round < 3; ++round) {
        catalog::DatabaseConnections databases(program);
        databases.openAtStartUp();
        catalog::AccessControl access(databases, ui, user, "bench");
        auto start = Clock::now();
        if (!access.CarregaDadosDfnIncExc()) throw std::runtime_error("load failed");
        load = std::min(load, seconds(start));
    }
    double codes = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        // The vector is sized to all 10 000 codes, so soci fetches them in one statement.
        std::vector<std::string> all(10000);
        catalogue << "SELECT CODREL FROM DFN ORDER BY CODREL", soci::into(all);
        codes = std::min(codes, seconds(start));
    }

    catalog::DatabaseConnections databases(program);
    databases.openAtStartUp();
    catalog::AccessControl access(databases, ui, user, "bench");
    const int checks = 3000;
    const long long rowsBefore = auditRows(events);
    auto start = Clock::now();
    int allowed = 0;
    // The grant is declared outside the loop so that the last grant's rule count can be printed.
    catalog::AccessGrant grant;
    for (int i = 0; i < checks; ++i) {
        grant = access.check(report);
        allowed += grant.allowed ? 1 : 0;
    }
    // For example, 3 000 checks taking 1.5 s with a 0.3 s load give 2 999 / 1.2 ≈ 2 499 checks/s.
    double checkRate = (checks - 1) / (seconds(start) - load);  // the first one loads
    const long long audited = auditRows(events) - rowsBefore;
    start = Clock::now();
    std::string group;
    for (int i = 0; i < checks; ++i) {
        // U1 has exactly one USUARIOSEGRUPOS row from fill, so each query returns one row into
        // `group`.
        catalogue << "SELECT NOMEGRUPOUSUARIO FROM USUARIOSEGRUPOS WHERE CODUSUARIO = :u",
            soci::into(group), soci::use(user);
    }
    double queryRate = checks / seconds(start);

    // The same checks with the events database gone: what the audit row's commit costs.
    writeDataLink(program / "VellumarkEventos.udl", "Provider=SQLite;Data Source=absent.db");
    // The link now names absent.db and the session opened from the old link is closed.
    databases.events().close();
    start = Clock::now();
    // The result is discarded; only the rate matters here.
    for (int i = 0; i < checks; ++i) (void)access.VerificaSeguranca(report);
    double unauditedRate = checks / seconds(start);

    start = Clock::now();
    auto tree = catalog::buildAssistedOpenTree(access.lists(), true);
    double build = seconds(start);
    start = Clock::now();
    // The reference copy's time can round to zero, hence the 1e-9 floor in the division below.
    catalog::CatalogueLists copy = access.lists();
    double copying = seconds(start);

    std::cout << name << ": first load " << load * 1000 << " ms = " << load / codes
              << " x fetching the 10 000 report codes\n"
              << name << ": " << checkRate << " access checks/s (" << allowed << " of " << checks
              << " allowed, " << grant.rules.size() << " blocking rule, " << audited
              << " audit rows) = " << checkRate / queryRate << " x bare one-row queries ("
              << queryRate << "/s); " << unauditedRate << "/s with the events database down\n"
              << name << ": tree of " << tree.size() << " reports for " << user << " in "
              << build * 1000 << " ms = " << build / std::max(copying, 1e-9)
              << " x copying the lists (" << copy.reports.size() << " reports, "
              << copy.inclusionRules.size() + copy.exclusionRules.size() << " rules of the user)\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_catalog DATA_FOLDER\n";
        return 2;
    }
    const fs::path data = fs::path(argv[1]) / "catalog";
    // The third argument 1 overwrites any existing value, so configuration is read and written
    // inside the bench folder.
    setenv("XDG_CONFIG_HOME", (data / "config").c_str(), 1);
    {
        fs::path program = data / "sqlite";
        // Removing the folder makes every run start from empty databases.
        fs::remove_all(program);
        fs::create_directories(program);
        writeDataLink(program / "Vellumark.udl", "Provider=SQLite;Data Source=catalogo.db");
        writeDataLink(program / "VellumarkEventos.udl", "Provider=SQLite;Data Source=eventos.db");
        // These sessions open the same files the links name; they fill the databases and count
        // rows beside the code under test.
        soci::session catalogue(*soci::factory_sqlite3(),
                                "db=\"" + (program / "catalogo.db").string() + "\"");
        soci::session events(*soci::factory_sqlite3(),
                             "db=\"" + (program / "eventos.db").string() + "\"");
        (void)catalog::createSchema(catalogue, catalog::DatabaseRole::kCatalogue);
        (void)catalog::createSchema(events, catalog::DatabaseRole::kEvents);
        fill(catalogue, events);
        // This runs before measure because measure repoints the events link to absent.db.
        measureConcurrentWriters("SQLite", program, events);
        measure("SQLite", program, catalogue, events);
    }
    // Only the port variable decides whether the PostgreSQL part runs.
    const char* port = std::getenv("VELLUMARK_TEST_PGPORT");
    if (port == nullptr) {
        std::cout << "PostgreSQL: skipped (no server named by VELLUMARK_TEST_PG*)\n";
        return 0;
    }
    std::string server = std::string("host=") + std::getenv("VELLUMARK_TEST_PGHOST") +
                         " port=" + port + " user=" + std::getenv("VELLUMARK_TEST_PGUSER");
    {
        soci::session admin(postgresqlBackend(),
                            server + " dbname=" + std::getenv("VELLUMARK_TEST_PGDATABASE"));
        // WITH (FORCE) ends connections left on an earlier bench_catalog so that the drop does not
        // fail on them; the admin session closes at the end of the block.
        admin << "DROP DATABASE IF EXISTS bench_catalog WITH (FORCE)";
        admin << "CREATE DATABASE bench_catalog";
    }
    fs::path program = data / "postgresql";
    fs::remove_all(program);
    fs::create_directories(program);
    // Both links name one database, which holds both the catalogue and the events schemas.
    std::string link = std::string("Provider=PostgreSQL;Host=") +
                       std::getenv("VELLUMARK_TEST_PGHOST") + ";Port=" + port +
                       ";User ID=" + std::getenv("VELLUMARK_TEST_PGUSER") +
                       ";Database=bench_catalog";
    writeDataLink(program / "Vellumark.udl", link);
    writeDataLink(program / "VellumarkEventos.udl", link);
    soci::session catalogue(postgresqlBackend(), server + " dbname=bench_catalog");
    (void)catalog::createSchema(catalogue, catalog::DatabaseRole::kCatalogue);
    (void)catalog::createSchema(catalogue, catalog::DatabaseRole::kEvents);
    // The same session is passed as both catalogue and events, matching the single database above.
    fill(catalogue, catalogue);
    // ANALYZE refreshes the planner's statistics after the bulk inserts, before anything is
    // measured.
    catalogue << "ANALYZE";
    measureConcurrentWriters("PostgreSQL", program, catalogue);
    measure("PostgreSQL", program, catalogue, catalogue);
    return 0;
}
