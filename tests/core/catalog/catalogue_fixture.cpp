/*
 * Builds a catalogue database and an events database for each test, on SQLite files in a private
 * directory or on two fresh PostgreSQL databases. It writes the data link files the programs read
 * to find them and creates both schemas. The fixture keeps its own sessions for setup: helpers
 * insert users, reports, rules and masks, count events, and break links, the catalogue or
 * exclusion-rule reads to test failures. The destructor drops whatever PostgreSQL databases are
 * still recorded. `writeReport` and `checkedDefinition` make run files on disk that fit the index
 * sizes and definitions the listing code reads.
 */
#include "tests/core/catalog/catalogue_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <soci/sqlite3/soci-sqlite3.h>

#include "core/catalog/database_backends.h"
#include "core/catalog/schema.h"
#include "core/store/definition_file_writer.h"

namespace vellumark::catalog::testing {

namespace {

// The PostgreSQL back end as the programs load it, from its module.
const soci::backend_factory& postgresqlBackend() {
    // Loads the back end as the programs do, and turns a failed load into an exception that stops
    // the test.
    auto factory = backendFactory(Backend::kPostgresql);
    if (!factory) throw std::runtime_error(factory.error().message);
    return **factory;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable gives an empty string, so the connection strings below still build.
    return value ? value : "";
}

// Host, port and user only; each caller appends the `dbname` it needs.
std::string postgresqlServer() {
    return "host=" + environment("VELLUMARK_TEST_PGHOST") +
           " port=" + environment("VELLUMARK_TEST_PGPORT") +
           " user=" + environment("VELLUMARK_TEST_PGUSER");
}

// Binary mode and truncation keep the file to exactly these bytes, with no newline translation.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::string backendName(const ::testing::TestParamInfo<TestBackend>& info) {
    return info.param == TestBackend::kSqlite ? "SQLite" : "PostgreSQL";
}

// Only the port variable is checked; host, user and database are taken as set along with it.
bool postgresqlAvailable() {
    return !environment("VELLUMARK_TEST_PGPORT").empty();
}

CatalogueDatabases::CatalogueDatabases(TestBackend backend)
    : backend_(backend), folder_(std::move(common::PrivateDirectory::create().value())) {
    programDirectory_ = folder_.path() / "program";
    std::filesystem::create_directories(programDirectory_);
    // The user's own data link files must not stand in for missing ones.
    setenv("XDG_CONFIG_HOME", (folder_.path() / "config").c_str(), 1);
    if (backend == TestBackend::kSqlite) {
        // Relative names; the fixture's sessions below open the same files by full path inside the
        // program directory.
        writeDataLink("Vellumark.udl", "Provider=SQLite;Data Source=catalog.db");
        writeDataLink("VellumarkEventos.udl", "Provider=SQLite;Data Source=eventos.db");
        catalogue_ = std::make_unique<soci::session>(
            *soci::factory_sqlite3(), "db=\"" + (programDirectory_ / "catalog.db").string() + "\"");
        events_ = std::make_unique<soci::session>(
            *soci::factory_sqlite3(), "db=\"" + (programDirectory_ / "eventos.db").string() + "\"");
    } else {
        // The counter grows across fixtures in one process, and the process id sets apart
        // concurrent runs, so every fixture gets its own database names.
        static int serial = 0;
        std::string base = "vm_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        soci::session admin(postgresqlBackend(), postgresqlServer() + " dbname=" +
                                                     environment("VELLUMARK_TEST_PGDATABASE"));
        // The catalogue database is recorded first, which `dropCatalogue` relies on when it drops
        // `front()`.
        for (const char* suffix : {"_cat", "_ev"}) {
            admin << "CREATE DATABASE " + base + suffix;
            createdDatabases_.push_back(base + suffix);
        }
        std::string link = "Provider=PostgreSQL;Host=" + environment("VELLUMARK_TEST_PGHOST") +
                           ";Port=" + environment("VELLUMARK_TEST_PGPORT") +
                           ";User ID=" + environment("VELLUMARK_TEST_PGUSER") + ";Database=";
        writeDataLink("Vellumark.udl", link + base + "_cat");
        writeDataLink("VellumarkEventos.udl", link + base + "_ev");
        catalogue_ = std::make_unique<soci::session>(
            postgresqlBackend(), postgresqlServer() + " dbname=" + base + "_cat");
        events_ = std::make_unique<soci::session>(postgresqlBackend(),
                                                  postgresqlServer() + " dbname=" + base + "_ev");
    }
    // Both schemas are created through the fixture's sessions, before any test data is inserted.
    if (!createSchema(*catalogue_, DatabaseRole::kCatalogue) ||
        !createSchema(*events_, DatabaseRole::kEvents)) {
        throw std::runtime_error("schema creation failed");
    }
}

CatalogueDatabases::~CatalogueDatabases() {
    // The fixture's sessions are closed before anything is dropped; for SQLite nothing was
    // recorded, so the destructor stops after this.
    catalogue_.reset();
    events_.reset();
    if (createdDatabases_.empty()) return;
    try {
        soci::session admin(postgresqlBackend(), postgresqlServer() + " dbname=" +
                                                     environment("VELLUMARK_TEST_PGDATABASE"));
        for (const std::string& name : createdDatabases_) {
            // `IF EXISTS` allows for a database already gone, and `FORCE` ends any sessions still
            // connected to it.
            admin << "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)";
        }
    } catch (const soci::soci_error&) {
        // The server is gone with the run; nothing is left to clean.
    }
}

void CatalogueDatabases::writeDataLink(const std::string& name, const std::string& initString) {
    // The link file format: a fixed header and comment line, then the init string, each ended by
    // CR LF.
    writeBytes(programDirectory_ / name,
               "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + initString +
                   "\r\n");
}

void CatalogueDatabases::breakEventsLink() {
    if (backend_ == TestBackend::kSqlite) {
        // Points the events link at a database file that is never created.
        writeDataLink("VellumarkEventos.udl", "Provider=SQLite;Data Source=missing.db");
    } else {
        writeDataLink("VellumarkEventos.udl",
                      "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x");
    }
}

void CatalogueDatabases::removeDataLinks() {
    std::filesystem::remove(programDirectory_ / "Vellumark.udl");
    std::filesystem::remove(programDirectory_ / "VellumarkEventos.udl");
}

void CatalogueDatabases::dropCatalogue() {
    // The fixture's own catalogue session is released first, so later catalogue helpers on this
    // fixture would find no session.
    catalogue_.reset();
    if (backend_ == TestBackend::kSqlite) {
        std::filesystem::remove(programDirectory_ / "catalog.db");
        return;
    }
    soci::session admin(postgresqlBackend(),
                        postgresqlServer() + " dbname=" + environment("VELLUMARK_TEST_PGDATABASE"));
    // Drops the catalogue database, the one recorded first, and stops recording it so the
    // destructor skips it.
    admin << "DROP DATABASE " + createdDatabases_.front() + " WITH (FORCE)";
    createdDatabases_.erase(createdDatabases_.begin());
}

// Puts a view in place of USUREL that gives inclusion rows unchanged but fails on reading any
// exclusion row.
void CatalogueDatabases::breakExclusionRuleReads() {
    // Each back end raises its own error on a value it cannot convert.
    const std::string failing =
        backend_ == TestBackend::kSqlite ? "json(CODREL)" : "CAST(CODREL AS INTEGER)";
    *catalogue_ << "ALTER TABLE USUREL RENAME TO USUREL_REGRAS";
    *catalogue_
        << "CREATE VIEW USUREL AS SELECT CODUSUARIO, TIPO, CASE WHEN TIPO = 'EXC' THEN " + failing +
               " ELSE CODSIS END AS CODSIS, CODGRUPO, CODSUBGRUPO, CODREL FROM USUREL_REGRAS";
}

void CatalogueDatabases::addReport(const std::string& codRel, int codSis, int codGrupo,
                                   int codSubGrupo, bool grupoAuto, bool sisAuto) {
    // Flags are stored as "T" or "F"; SUBDIRAUTO is always written as "F".
    std::string grupAuto = grupoAuto ? "T" : "F", sis = sisAuto ? "T" : "F", no = "F";
    *catalogue_ << "INSERT INTO DFN (CODREL, CODSIS, CODGRUPO, CODSUBGRUPO, CODGRUPAUTO, "
                   "SUBDIRAUTO, SISAUTO) VALUES (:a, :b, :c, :d, :e, :f, :g)",
        soci::use(codRel), soci::use(codSis), soci::use(codGrupo), soci::use(codSubGrupo),
        soci::use(grupAuto), soci::use(no), soci::use(sis);
}

void CatalogueDatabases::addRule(const std::string& user, const std::string& tipo, int codSis,
                                 int codGrupo, int codSubGrupo, const std::string& codRel) {
    *catalogue_ << "INSERT INTO USUREL (CODUSUARIO, TIPO, CODSIS, CODGRUPO, CODSUBGRUPO, CODREL) "
                   "VALUES (:a, :b, :c, :d, :e, :f)",
        soci::use(user), soci::use(tipo), soci::use(codSis), soci::use(codGrupo),
        soci::use(codSubGrupo), soci::use(codRel);
}

void CatalogueDatabases::addUser(const std::string& user, const std::string& group) {
    *catalogue_ << "INSERT INTO USUARIOS (CODUSUARIO, NOMEUSUARIO) VALUES (:a, :b)",
        soci::use(user), soci::use(user);
    *catalogue_ << "INSERT INTO USUARIOSEGRUPOS (CODUSUARIO, NOMEGRUPOUSUARIO) VALUES (:a, :b)",
        soci::use(user), soci::use(group);
}

// Writes both rows a mask needs: the link from user to field, and the field's line range, column
// and size.
void CatalogueDatabases::addMask(const std::string& user, const std::string& codRel,
                                 const std::string& field, int linhaI, int linhaF, int coluna,
                                 int tamanho) {
    *catalogue_ << "INSERT INTO USUARIOMASCARA (CODREL, NOMECAMPO, CODUSUARIO) VALUES (:a, :b, :c)",
        soci::use(codRel), soci::use(field), soci::use(user);
    *catalogue_ << "INSERT INTO MASCARACAMPO (CODREL, NOMECAMPO, LINHAI, LINHAF, COLUNA, TAMANHO) "
                   "VALUES (:a, :b, :c, :d, :e, :f)",
        soci::use(codRel), soci::use(field), soci::use(linhaI), soci::use(linhaF),
        soci::use(coluna), soci::use(tamanho);
}

// Counts events in the events database with the given message code.
long long CatalogueDatabases::eventCount(int codMensagem) {
    long long count = 0;
    *events_ << "SELECT COUNT(*) FROM EVENTOS_VISU WHERE CODMENSAGEM = :c", soci::into(count),
        soci::use(codMensagem);
    return count;
}

std::filesystem::path writeReport(const std::filesystem::path& folder, const std::string& baseName,
                                  const store::ReportDefinition& definition, int pages,
                                  bool extendedIndex) {
    std::filesystem::create_directories(folder);
    std::filesystem::path data = folder / (baseName + ".DAT");
    // Ten bytes of data per page, so for example 3 pages give a 30-byte `.DAT`.
    writeBytes(data, std::string(static_cast<std::size_t>(pages) * 10, 'x'));
    std::size_t entry = extendedIndex ? 8 : 4;
    // The index has one entry per page: 8 bytes each in `.IAPX`, 4 in `.IAP`. Three pages make 24
    // or 12 bytes.
    writeBytes(folder / (baseName + (extendedIndex ? ".IAPX" : ".IAP")),
               std::string(static_cast<std::size_t>(pages) * entry, '\0'));
    // Only runs with an extended index get a definition file, so a plain run has no definition.
    if (extendedIndex) {
        writeBytes(folder / (baseName + "Dfn.Dfn"), store::encodeReportDefinition(definition));
    }
    return data;
}

// Makes a definition that has a header record and asks for access checking on the given report
// code and catalogue position.
store::ReportDefinition checkedDefinition(const std::string& codRel, int system, int group,
                                          int subgroup) {
    store::ReportDefinition d;
    d.hasHeaderRecord = true;
    d.reportCode = codRel;
    d.headerGroupCode = group;
    d.headerSubgroupCode = subgroup;
    d.accessChecking = true;
    d.systemCode = system;
    return d;
}

}  // namespace vellumark::catalog::testing
