#include "core/catalog/catalogue_loader.h"

#include "core/catalog/query_columns.h"

namespace vellumark::catalog {

namespace {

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
    while (st.fetch()) {
        out.push_back({codRel.get(), codSis.get(), codGrupo.get(), codSubGrupo.get(),
                       grupAuto.get() == "T" || subdirAuto.get() == "T", sisAuto.get() == "T"});
    }
    return out;
}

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
    soci::statement st = (sql.prepare << "SELECT DISTINCT CODREL, CODSIS, CODGRUPO FROM SISAUXDFN "
                                         "ORDER BY CODSIS, CODGRUPO, CODREL",
                          codRel.into(), codSis.into(), codGrupo.into());
    st.execute();
    while (st.fetch()) out.push_back({codRel.get(), codSis.get(), codGrupo.get()});
    return out;
}

// Runs one load step; on a database error shows `message(error text)` and says so.
template <typename Read, typename Message>
bool step(DatabaseConnection& connection, common::Interaction& interaction, Read read,
          Message message) {
    std::string error;
    if (soci::session* sql = connection.session()) {
        try {
            read(*sql);
            return true;
        } catch (const soci::soci_error& e) {
            error = e.get_error_message();
            connection.forgetIfLost();
        }
    } else {
        error = connection.lastError();
    }
    interaction.showMessage(message(error));
    return false;
}

}  // namespace

bool loadCatalogueLists(DatabaseConnections& databases, common::Interaction& interaction,
                        const std::string& userCode, CatalogueLists& lists) {
    interaction.showNotice("Carregando dados...");
    interaction.keepResponsiveAndCheckCancel();

    DatabaseConnection& catalogue = databases.catalogue();
    if (!catalogue.connected() && !catalogue.open(kDefaultConnectTimeout)) {
        catalogue.close();
        interaction.showMessage(kCatalogueUnreachable);
        interaction.closeNotice();
        return true;
    }

    auto fixed = [](const char* text) {
        return [text](const std::string&) { return std::string(text); };
    };
    DatabaseConnection& events = databases.events();
    bool ok =
        step(
            catalogue, interaction, [&](soci::session& s) { lists.reports = readReports(s); },
            fixed("Erro ao tentar carregar dados de DFN")) &&
        step(
            catalogue, interaction,
            [&](soci::session& s) { lists.inclusionRules = readRules(s, userCode, "INC"); },
            fixed("Erro ao tentar carregar dados de USUREL INC")) &&
        step(
            catalogue, interaction,
            [&](soci::session& s) { lists.exclusionRules = readRules(s, userCode, "EXC"); },
            fixed("Erro ao tentar carregar dados de USUREL EXC")) &&
        step(
            catalogue, interaction, [&](soci::session& s) { lists.systems = readSystems(s); },
            fixed("Erro ao tentar carregar dados de SISTEMA")) &&
        step(
            events, interaction,
            [&](soci::session& s) { lists.compilations = readCompilations(s); },
            [](const std::string& error) {
                return error + "\nErro ao tentar carregar dados de COMPILA";
            }) &&
        step(
            catalogue, interaction, [&](soci::session& s) { lists.groups = readGroups(s); },
            fixed("Erro ao tentar carregar dados de ")) &&
        step(
            catalogue, interaction, [&](soci::session& s) { lists.subgroups = readSubgroups(s); },
            fixed("Erro ao tentar carregar dados de ")) &&
        step(
            catalogue, interaction,
            [&](soci::session& s) { lists.auxiliarySystems = readAuxiliarySystems(s); },
            fixed("Erro ao tentar carregar dados de SISAUXDFN"));
    interaction.closeNotice();
    return ok;
}

}  // namespace vellumark::catalog
