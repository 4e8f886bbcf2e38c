/*
 * Builds the SQLite catalogue and events databases that GUI tests need, and maps a report code to
 * its folder under an archive root. makeCatalogue first writes one data link file per database
 * into the config folder and then creates both schemas. Next it fills the demo catalogue for one
 * user, adds two USUREL rows for that user and deletes the COMPILA rows of EXTRATO. Any failure
 * while creating or filling stops the test program with qFatal.
 */
#include "tests/gui/catalog/catalogue_fixture.h"

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <QtTest>
#include <fstream>
#include <memory>

#include "core/catalog/demo_catalogue.h"
#include "core/catalog/schema.h"

namespace vellumark::gui {
namespace {

// The file is truncated and written in binary, so the CRLF line endings stay as written on every
// platform. The database path is quoted, so a path with spaces stays one value.
void writeDataLink(const std::filesystem::path& file, const std::filesystem::path& database) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
        << "Provider=SQLite;Data Source=\"" << database.string() << "\"\r\n";
}

// The path is quoted inside the connection string, so spaces in a folder name do not split it.
std::unique_ptr<soci::session> sqlite(const std::filesystem::path& file) {
    return std::make_unique<soci::session>(*soci::factory_sqlite3(),
                                           "db=\"" + file.string() + "\"");
}

}  // namespace

void makeCatalogue(const std::filesystem::path& configFolder,
                   const std::filesystem::path& databaseFolder, const std::string& userCode) {
    std::filesystem::create_directories(configFolder);
    std::filesystem::create_directories(databaseFolder);
    writeDataLink(configFolder / "Vellumark.udl", databaseFolder / "catalogo.db");
    writeDataLink(configFolder / "VellumarkEventos.udl", databaseFolder / "eventos.db");
    auto catalogue = sqlite(databaseFolder / "catalogo.db");
    auto events = sqlite(databaseFolder / "eventos.db");
    // Both schemas must exist before the demo fill runs, and if either one fails the whole run
    // stops.
    if (!catalog::createSchema(*catalogue, catalog::DatabaseRole::kCatalogue) ||
        !catalog::createSchema(*events, catalog::DatabaseRole::kEvents)) {
        qFatal("schema not created");
    }
    auto filled = catalog::fillDemoCatalogue(*catalogue, *events, userCode);
    // Two levels are checked: the outer value reports a failure, and the inner one reports whether
    // the fill actually happened.
    if (!filled || !*filled) qFatal("demo catalogue not filled");
    const std::string exc = "EXC", estoque = "ESTOQUE", vendas = "VENDAS", extrato = "EXTRATO";
    // The second USUREL row differs from the first only in CODGRUPO, which is 99 instead of any,
    // and in CODREL, which is VENDAS instead of ESTOQUE.
    const int any = -999, group99 = 99;
    *catalogue << "INSERT INTO USUREL (CODUSUARIO, TIPO, CODSIS, CODGRUPO, CODSUBGRUPO, CODREL) "
                  "VALUES (:u, :t, :s, :g, :sg, :c)",
        soci::use(userCode), soci::use(exc), soci::use(any), soci::use(any), soci::use(any),
        soci::use(estoque);
    *catalogue << "INSERT INTO USUREL (CODUSUARIO, TIPO, CODSIS, CODGRUPO, CODSUBGRUPO, CODREL) "
                  "VALUES (:u, :t, :s, :g, :sg, :c)",
        soci::use(userCode), soci::use(exc), soci::use(any), soci::use(group99), soci::use(any),
        soci::use(vendas);
    *events << "DELETE FROM COMPILA WHERE CODREL = :c", soci::use(extrato);
}

std::filesystem::path catalogueFolder(const std::filesystem::path& archive,
                                      const std::string& codRel) {
    // Only FOLHA and EXTRATO have their own branch. Every other code falls through to COMERCIAL,
    // so VENDAS gives archive/BANCO/AGENCIAS/COMERCIAL/VENDAS.
    if (codRel == "FOLHA") return archive / "PESSOAL" / "RH" / "MENSAL" / codRel;
    if (codRel == "EXTRATO") return archive / "BANCO" / "AGENCIAS" / "EXTRATOS" / codRel;
    return archive / "BANCO" / "AGENCIAS" / "COMERCIAL" / codRel;
}

}  // namespace vellumark::gui
