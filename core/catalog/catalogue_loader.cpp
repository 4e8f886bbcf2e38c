/*
 * Reads the catalogue tables into the lists a run uses. Each read function prepares one SELECT,
 * binds its columns through TextColumn and IntColumn, and copies every fetched row into a vector.
 * loadCatalogueLists opens the catalogue connection if it is closed, then runs the reads in a
 * fixed order through `step`. `step` runs each read on its connection and turns a database error
 * into the message for that table. COMPILA is read through the events connection and every other
 * table through the catalogue. The first failure skips the remaining reads and discards what was
 * already read. catalogueAnswers is a separate probe that only checks whether DFN can be counted.
 */
#include "core/catalog/catalogue_loader.h"

#include <soci/soci.h>

#include "core/catalog/query_columns.h"

namespace vellumark::catalog {

namespace {

// Rows come back ordered by CODREL, which is the order CatalogueLists::reports promises. GrupoAuto
// is true when either CODGRUPAUTO or SUBDIRAUTO is exactly "T"; any other text counts as false,
// and the same holds for SisAuto.
std::vector<ReportEntry> readReports(soci::session& sql) {
    std::vector<ReportEntry> out;
    TextColumn codRel, grupAuto, subdirAuto, sisAuto;
    IntColumn codSis, codGrupo, codSubGrupo;
    soci::statement st =
        (sql.prepare << "SELECT CODREL, CODSIS, CODGRUPO, CODSUBGRUPO, CODGRUPAUTO, "
                        "SUBDIRAUTO, SISAUTO FROM DFN ORDER BY CODREL",
         codRel.into(), codSis.into(), codGrupo.into(), codSubGrupo.into(), grupAuto.into(),
         subdirAuto.into(), sisAuto.into());
    st.execute();
    // Each fetch overwrites the bound columns, so every row's values are copied into a new entry
    // before the next fetch.
    while (st.fetch()) {
        out.push_back({codRel.get(), codSis.get(), codGrupo.get(), codSubGrupo.get(),
                       grupAuto.get() == "T" || subdirAuto.get() == "T", sisAuto.get() == "T"});
    }
    return out;
}

// `kind` is matched against TIPO; loadCatalogueLists passes "INC" and "EXC". The user code and the
// kind are bound as parameters, not pasted into the SQL text.
std::vector<UserRule> readRules(soci::session& sql, const std::string& userCode,
                                const std::string& kind) {
    std::vector<UserRule> out;
    TextColumn codUsu, codRel;
    IntColumn codSis, codGrupo, codSubGrupo;
    soci::statement st = (sql.prepare << "SELECT CODUSUARIO, CODSIS, CODGRUPO, CODSUBGRUPO, CODREL "
                                         "FROM USUREL WHERE CODUSUARIO = :u AND TIPO = :t",
                          codUsu.into(), codSis.into(), codGrupo.into(), codSubGrupo.into(),
                          codRel.into(), soci::use(userCode), soci::use(kind));
    st.execute();
    while (st.fetch()) {
        out.push_back(
            {codUsu.get(), codSis.get(), codGrupo.get(), codSubGrupo.get(), codRel.get()});
    }
    return out;
}

std::vector<SystemEntry> readSystems(soci::session& sql) {
    std::vector<SystemEntry> out;
    IntColumn codSis;
    TextColumn nome;
    soci::statement st =
        (sql.prepare << "SELECT CODSIS, NOMESIS FROM SISTEMA", codSis.into(), nome.into());
    st.execute();
    while (st.fetch()) out.push_back({codSis.get(), nome.get()});
    return out;
}

std::vector<CompilationEntry> readCompilations(soci::session& sql) {
    std::vector<CompilationEntry> out;
    TextColumn codRel;
    IntColumn codSis, codGrupo, codSubGrupo;
    soci::statement st =
        (sql.prepare << "SELECT CODREL, CODSIS, CODGRUPO, CODSUBGRUPO FROM COMPILA", codRel.into(),
         codSis.into(), codGrupo.into(), codSubGrupo.into());
    st.execute();
    while (st.fetch())
        out.push_back({codRel.get(), codSis.get(), codGrupo.get(), codSubGrupo.get()});
    return out;
}

std::vector<GroupEntry> readGroups(soci::session& sql) {
    std::vector<GroupEntry> out;
    IntColumn codSis, codGrupo;
    TextColumn nome;
    soci::statement st = (sql.prepare << "SELECT CODSIS, CODGRUPO, NOMEGRUPO FROM GRUPOSDFN",
                          codSis.into(), codGrupo.into(), nome.into());
    st.execute();
    while (st.fetch()) out.push_back({codSis.get(), codGrupo.get(), nome.get()});
    return out;
}

std::vector<SubgroupEntry> readSubgroups(soci::session& sql) {
    std::vector<SubgroupEntry> out;
    IntColumn codSis, codGrupo, codSubGrupo;
    TextColumn nome;
    soci::statement st =
        (sql.prepare << "SELECT CODSIS, CODGRUPO, CODSUBGRUPO, NOMESUBGRUPO FROM SUBGRUPOSDFN",
         codSis.into(), codGrupo.into(), codSubGrupo.into(), nome.into());
    st.execute();
    while (st.fetch()) out.push_back({codSis.get(), codGrupo.get(), codSubGrupo.get(), nome.get()});
    return out;
}

std::vector<AuxiliarySystemEntry> readAuxiliarySystems(soci::session& sql) {
    std::vector<AuxiliarySystemEntry> out;
    TextColumn codRel;
    IntColumn codSis, codGrupo;
    // DISTINCT drops repeated rows. The ORDER BY gives the system, group, report-code order that
    // CatalogueLists::auxiliarySystems documents.
    soci::statement st = (sql.prepare << "SELECT DISTINCT CODREL, CODSIS, CODGRUPO FROM SISAUXDFN "
                                         "ORDER BY CODSIS, CODGRUPO, CODREL",
                          codRel.into(), codSis.into(), codGrupo.into());
    st.execute();
    while (st.fetch()) out.push_back({codRel.get(), codSis.get(), codGrupo.get()});
    return out;
}

// Runs one load step; on a database error gives `message(error text)`.
template <typename Read, typename Message>
std::optional<std::string> step(DatabaseConnection& connection, Read read, Message message) {
    // A successful result converts to true and yields no message. Only on error is `message`
    // called with the error's text, so each caller chooses whether that text is kept.
    auto done = connection.run(read);
    if (done) return std::nullopt;
    return message(done.error().message);
}

}  // namespace

CatalogueLoad loadCatalogueLists(DatabaseConnections& databases, common::Interaction& progress,
                                 const std::string& userCode) {
    progress.showNotice("Carregando dados...");
    progress.keepResponsiveAndCheckCancel();
    CatalogueLoad load;

    DatabaseConnection& catalogue = databases.catalogue();
    // The connection is opened only when it is not already connected. A failed open is not a
    // failed load: `usable` is true, the lists stay empty and the unreachable message is returned.
    // The connection is closed before returning.
    if (!catalogue.connected() && !catalogue.open(kDefaultConnectTimeout)) {
        catalogue.close();
        progress.closeNotice();
        load.usable = true;
        load.message = kCatalogueUnreachable;
        return load;
    }

    // Builds a message function that ignores the database error text and always returns `text`.
    auto fixed = [](const char* text) {
        return [text](const std::string&) { return std::string(text); };
    };
    DatabaseConnection& events = databases.events();
    CatalogueLists& lists = load.lists;
    // Stops at the first step that fails.
    std::optional<std::string> failure;
    // Once `failure` holds a message, later calls do nothing. The reads after the first failing
    // one never reach the database.
    auto run = [&](DatabaseConnection& connection, auto read, auto message) {
        if (!failure) failure = step(connection, read, message);
    };
    run(
        catalogue, [&](soci::session& s) { lists.reports = readReports(s); },
        fixed("Erro ao tentar carregar dados de DFN"));
    run(
        catalogue, [&](soci::session& s) { lists.inclusionRules = readRules(s, userCode, "INC"); },
        fixed("Erro ao tentar carregar dados de USUREL INC"));
    run(
        catalogue, [&](soci::session& s) { lists.exclusionRules = readRules(s, userCode, "EXC"); },
        fixed("Erro ao tentar carregar dados de USUREL EXC"));
    run(
        catalogue, [&](soci::session& s) { lists.systems = readSystems(s); },
        fixed("Erro ao tentar carregar dados de SISTEMA"));
    // The message puts the database error first and the table after it, for example "timeout\nErro
    // ao tentar carregar dados de COMPILA".
    run(
        events, [&](soci::session& s) { lists.compilations = readCompilations(s); },
        [](const std::string& error) {
            return error + "\nErro ao tentar carregar dados de COMPILA";
        });
    run(
        catalogue, [&](soci::session& s) { lists.groups = readGroups(s); },
        fixed("Erro ao tentar carregar dados de "));
    run(
        catalogue, [&](soci::session& s) { lists.subgroups = readSubgroups(s); },
        fixed("Erro ao tentar carregar dados de "));
    run(
        catalogue, [&](soci::session& s) { lists.auxiliarySystems = readAuxiliarySystems(s); },
        fixed("Erro ao tentar carregar dados de SISAUXDFN"));
    // The notice is closed on both outcomes, before either return.
    progress.closeNotice();
    if (failure) {
        // The lists filled by steps that succeeded before the failure are cleared, so a failed
        // load never hands back a partial catalogue; `usable` stays false.
        load.lists = {};
        load.message = std::move(failure);
        return load;
    }
    load.usable = true;
    return load;
}

bool catalogueAnswers(DatabaseConnection& catalogue, bool connectWhenClosed) {
    // When `connectWhenClosed` is false, a closed connection answers false without any attempt.
    // Otherwise the query goes through `run`.
    if (!connectWhenClosed && !catalogue.connected()) return false;
    long long rows = 0;
    // The count itself is discarded; the answer is only whether the query succeeded.
    return catalogue
        .run([&](soci::session& sql) { sql << "SELECT COUNT(*) FROM DFN", soci::into(rows); })
        .ok();
}

}  // namespace vellumark::catalog
