/*
 * Seeds a demo catalogue and events database, and links the demo archive's folders. kReports
 * drives everything: each entry yields its system, group and subgroup rows, a DFN row with one
 * destination, and a COMPILA row in the events database. fillDemoCatalogue writes the catalogue in
 * one transaction and the events in a second, and only when DFN is empty. The DatabaseConnection
 * overload nests two run calls so that both sessions are open at once. linkDemoCatalogueFolders
 * builds the system/group/subgroup/code tree as links back to each report's folder.
 */
#include "core/catalog/demo_catalogue.h"

#include <vector>

#include <soci/soci.h>

namespace vellumark::catalog {

namespace {

// Holds one demo report's codes and names. The names also serve as folder names in
// linkDemoCatalogueFolders.
struct DemoReport {
    const char* codRel;
    int system, group, subgroup;
    const char* systemName;
    const char* groupName;
    const char* subgroupName;
};

// Codes as the demo archive's definition files carry them (reports without one get codes
// that place them in the tree).
const std::vector<DemoReport> kReports = {
    {"ESTOQUE", 1, 20, 0, "BANCO", "LOGISTICA", "ESTOQUE"},
    {"EXTRATO", 1, 10, 1, "BANCO", "AGENCIAS", "EXTRATOS"},
    {"FOLHA", 2, 0, 0, "PESSOAL", "RH", "MENSAL"},
    {"VENDAS", 1, 10, 0, "BANCO", "AGENCIAS", "COMERCIAL"},
};

// Inserts the system or group row for r only when its codes are not there yet, because reports
// share them: three reports are under system 1, and two are under system 1, group 10. Any other
// table name does nothing.
void insertName(soci::session& sql, const std::string& table, const DemoReport& r) {
    int found = 0;
    // Bound values must outlive the statement, which runs at the end of the full expression.
    const std::string systemName = r.systemName, groupName = r.groupName;
    if (table == "SISTEMA") {
        sql << "SELECT COUNT(*) FROM SISTEMA WHERE CODSIS = :s", soci::into(found),
            soci::use(r.system);
        if (found == 0) {
            sql << "INSERT INTO SISTEMA (CODSIS, NOMESIS) VALUES (:s, :n)", soci::use(r.system),
                soci::use(systemName);
        }
    } else if (table == "GRUPOSDFN") {
        sql << "SELECT COUNT(*) FROM GRUPOSDFN WHERE CODSIS = :s AND CODGRUPO = :g",
            soci::into(found), soci::use(r.system), soci::use(r.group);
        if (found == 0) {
            sql << "INSERT INTO GRUPOSDFN (CODSIS, CODGRUPO, NOMEGRUPO) VALUES (:s, :g, :n)",
                soci::use(r.system), soci::use(r.group), soci::use(groupName);
        }
    }
}

}  // namespace

common::Result<bool> fillDemoCatalogue(soci::session& catalogue, soci::session& events,
                                       const std::string& userCode) {
    try {
        int reports = 0;
        catalogue << "SELECT COUNT(*) FROM DFN", soci::into(reports);
        // An already filled catalogue gives false, and nothing is written.
        if (reports > 0) return false;
        soci::transaction fill(catalogue);
        // These are named strings because use() binds to objects that must live until each
        // statement runs.
        const std::string t = "T", f = "F", dir = "Dir", s = "S", inc = "INC", any = "*";
        for (const DemoReport& r : kReports) {
            insertName(catalogue, "SISTEMA", r);
            insertName(catalogue, "GRUPOSDFN", r);
            // Subgroups are inserted without a check, because every kReports entry has its own
            // system, group and subgroup triple.
            std::string code = r.codRel, sub = r.subgroupName;
            catalogue << "INSERT INTO SUBGRUPOSDFN (CODSIS, CODGRUPO, CODSUBGRUPO, NOMESUBGRUPO) "
                         "VALUES (:s, :g, :sg, :n)",
                soci::use(r.system), soci::use(r.group), soci::use(r.subgroup), soci::use(sub);
            catalogue << "INSERT INTO DFN (CODREL, CODSIS, CODGRUPO, CODSUBGRUPO, CODGRUPAUTO, "
                         "SUBDIRAUTO, SISAUTO) VALUES (:c, :s, :g, :sg, :a, :b, :d)",
                soci::use(code), soci::use(r.system), soci::use(r.group), soci::use(r.subgroup),
                soci::use(f), soci::use(f), soci::use(f);
            catalogue
                << "INSERT INTO DESTINOSDFN (CODREL, TIPODESTINO, SEGURANCA) VALUES (:c, :t, :s)",
                soci::use(code), soci::use(dir), soci::use(s);
        }
        struct User {
            std::string code, name, group;
        };
        for (const User& u :
             {User{userCode, "Usuário da demonstração", "OPERADORES"},
              User{"AUDITOR", "Auditoria", "ADMSIS"}, User{"VISITANTE", "Visitante", "CONSULTA"}}) {
            catalogue << "INSERT INTO USUARIOS (CODUSUARIO, NOMEUSUARIO) VALUES (:c, :n)",
                soci::use(u.code), soci::use(u.name);
            catalogue
                << "INSERT INTO USUARIOSEGRUPOS (CODUSUARIO, NOMEGRUPOUSUARIO) VALUES (:c, :g)",
                soci::use(u.code), soci::use(u.group);
        }
        // The given user's INC row puts anyCode in all three code columns and "*" as the report.
        // The visitor's row keeps anyCode only for the subgroup and names VENDAS in system 1,
        // group 10.
        const int anyCode = -999, system = 1, group = 10;
        catalogue << "INSERT INTO USUREL (CODUSUARIO, TIPO, CODSIS, CODGRUPO, CODSUBGRUPO, CODREL) "
                     "VALUES (:u, :t, :s, :g, :sg, :c)",
            soci::use(userCode), soci::use(inc), soci::use(anyCode), soci::use(anyCode),
            soci::use(anyCode), soci::use(any);
        const std::string visitor = "VISITANTE", vendas = "VENDAS";
        catalogue << "INSERT INTO USUREL (CODUSUARIO, TIPO, CODSIS, CODGRUPO, CODSUBGRUPO, CODREL) "
                     "VALUES (:u, :t, :s, :g, :sg, :c)",
            soci::use(visitor), soci::use(inc), soci::use(system), soci::use(group),
            soci::use(anyCode), soci::use(vendas);
        // The payroll's salary column, on every listing line, is hidden from the demo user.
        const std::string folha = "FOLHA", salario = "SALARIO";
        const int firstLine = 4, lastLine = 40, column = 53, width = 10;
        catalogue
            << "INSERT INTO USUARIOMASCARA (CODREL, NOMECAMPO, CODUSUARIO) VALUES (:r, :n, :u)",
            soci::use(folha), soci::use(salario), soci::use(userCode);
        catalogue
            << "INSERT INTO MASCARACAMPO (CODREL, NOMECAMPO, LINHAI, LINHAF, COLUNA, TAMANHO) "
               "VALUES (:r, :n, :a, :b, :c, :d)",
            soci::use(folha), soci::use(salario), soci::use(firstLine), soci::use(lastLine),
            soci::use(column), soci::use(width);
        // The catalogue commits before the events transaction starts. If the events part then
        // fails, the catalogue stays filled, and a later call returns false because DFN has rows.
        fill.commit();

        soci::transaction compiled(events);
        for (const DemoReport& r : kReports) {
            std::string code = r.codRel;
            events << "INSERT INTO COMPILA (CODREL, CODSIS, CODGRUPO, CODSUBGRUPO) VALUES (:c, :s, "
                      ":g, :sg)",
                soci::use(code), soci::use(r.system), soci::use(r.group), soci::use(r.subgroup);
        }
        compiled.commit();
    } catch (const soci::soci_error& e) {
        return common::makeError(
            common::ErrorCode::kIo,
            "Erro ao preencher o catálogo de demonstração: " + e.get_error_message());
    }
    return true;
}

common::Result<bool> fillDemoCatalogue(DatabaseConnection& catalogue, DatabaseConnection& events,
                                       const std::string& userCode) {
    common::Result<bool> filled = false;
    // The events run sits inside the catalogue run so that both sessions are open together.
    // fillDemoCatalogue catches its own database errors, so neither run retries it. An events open
    // failure replaces filled; only a catalogue failure comes back through reached.
    auto reached = catalogue.run([&](soci::session& c) {
        auto inner =
            events.run([&](soci::session& e) { filled = fillDemoCatalogue(c, e, userCode); });
        if (!inner) filled = inner.error();
    });
    if (!reached) return reached.error();
    return filled;
}

common::Status linkDemoCatalogueFolders(const std::filesystem::path& archive) {
    std::error_code ec;
    for (const DemoReport& r : kReports) {
        // Example: VENDAS gets archive/BANCO/AGENCIAS/COMERCIAL/VENDAS. Its target ../../../VENDAS
        // is resolved from the COMERCIAL folder, which lands on archive/VENDAS.
        std::filesystem::path folder = archive / r.systemName / r.groupName / r.subgroupName;
        std::filesystem::path link = folder / r.codRel;
        // A report whose folder is missing from the archive is skipped, and so is a path already
        // taken, even by a dangling link. A second call therefore changes nothing already made.
        if (!std::filesystem::is_directory(archive / r.codRel) ||
            std::filesystem::exists(std::filesystem::symlink_status(link))) {
            continue;
        }
        std::filesystem::create_directories(folder, ec);
        // A failure of create_directories skips the link and reaches the same error return.
        if (!ec)
            std::filesystem::create_directory_symlink(std::filesystem::path("../../..") / r.codRel,
                                                      link, ec);
        if (ec) {
            return common::makeError(common::ErrorCode::kIo,
                                     "Erro ao criar " + link.string() + ": " + ec.message());
        }
    }
    return common::Ok{};
}

}  // namespace vellumark::catalog
