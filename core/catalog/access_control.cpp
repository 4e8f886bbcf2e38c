/*
 * Decides whether a user may open a local report and records the decision in the audit trail.
 * check runs its steps in a fixed order: reports without an extended index open freely; then the
 * definition file and its access flags are read, then the user's group, then the catalogue lists;
 * last come the inclusion and exclusion rules, through decide and ruleMatches. The catalogue lists
 * and their code index are kept between checks. The user group is queried afresh each time,
 * through a statement prepared once per database session.
 */
#include "core/catalog/access_control.h"

#include <algorithm>
#include <memory>

#include <soci/soci.h>

#include "core/catalog/catalogue_loader.h"
#include "core/catalog/query_columns.h"
#include "core/common/cp1252.h"
#include "core/common/paths.h"
#include "core/common/text_routines.h"

namespace vellumark::catalog {

namespace {

bool hasExtendedIndex(const std::filesystem::path& report) {
    std::filesystem::path folder = report.parent_path();
    if (folder.empty()) folder = ".";
    // The extended index is the stem plus .IAPX, found in any case; a bare file name is looked up
    // in the current folder.
    return common::findFileIgnoringCase(folder, report.stem().string() + ".IAPX").has_value();
}

}  // namespace

bool ruleMatches(const UserRule& rule, const ReportCodes& r) {
    bool system =
        rule.CodSis == kAnyCode || rule.CodSis == r.s1 || rule.CodSis == r.s2 || r.noSystemRecord;
    bool group = rule.CodGrupo == kAnyCode || rule.CodGrupo == r.g1 || rule.CodGrupo == r.g2 ||
                 rule.CodGrupo == r.g3;
    bool subgroup =
        rule.CodSubGrupo == kAnyCode || rule.CodSubGrupo == r.sg1 || rule.CodSubGrupo == r.sg2;
    bool report = rule.CodRel == kAnyReport || rule.CodRel == r.codRel;
    return system && group && subgroup && report;
}

AccessControl::AccessControl(DatabaseConnections& databases, common::Interaction& interaction,
                             std::string userCode, const std::string& programFileName)
    : databases_(databases),
      interaction_(interaction),
      userCode_(std::move(userCode)),
      audit_(databases.events(), programFileName) {}

bool AccessControl::loadLists(std::vector<std::string>& messages) {
    // A non-empty report list means the lists are loaded; an empty one is loaded again on the next
    // call.
    if (!lists_.reports.empty()) return true;
    CatalogueLoad load = loadCatalogueLists(databases_, interaction_, userCode_);
    if (load.message) messages.push_back(std::move(*load.message));
    lists_ = std::move(load.lists);
    reportIndex_.clear();
    for (std::size_t i = 0; i < lists_.reports.size(); ++i) {
        // try_emplace keeps the first position of a repeated code, which is the position
        // LocalizaCodRel returns.
        reportIndex_.try_emplace(lists_.reports[i].CodRel, static_cast<int>(i));
    }
    return load.usable;
}

bool AccessControl::CarregaDadosDfnIncExc() {
    std::vector<std::string> messages;
    bool usable = loadLists(messages);
    for (const std::string& message : messages) interaction_.showMessage(message);
    return usable;
}

int AccessControl::LocalizaCodRel(const std::string& CodRel) const {
    auto found = reportIndex_.find(CodRel);
    return found == reportIndex_.end() ? -1 : found->second;
}

namespace {

// The user's group, read at every check.
struct UserGroupQuery : DatabaseConnection::SessionState {
    // Bound by reference into the prepared statement, so it is set before each execute.
    std::string user;
    TextColumn name;
    soci::statement statement;
    explicit UserGroupQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT G.NOMEGRUPOUSUARIO FROM USUARIOS U "
                                    "INNER JOIN USUARIOSEGRUPOS G "
                                    "ON U.CODUSUARIO = G.CODUSUARIO "
                                    "WHERE U.CODUSUARIO = :u",
                     name.into(), soci::use(user))) {}
};

}  // namespace

bool AccessControl::readUserGroup(std::string& group) {
    DatabaseConnection& catalogue = databases_.catalogue();
    return catalogue
        .run([&](soci::session& sql) {
            // The query is prepared once per session and reused by later checks.
            auto& query = catalogue.sessionState<UserGroupQuery>(
                [&] { return std::make_unique<UserGroupQuery>(sql); });
            query.user = userCode_;
            // No row leaves the group empty, which is neither the administrators' group nor a
            // failure; only a failed run returns false.
            group = query.statement.execute(true) ? query.name.get() : std::string();
            // The first group counts; reading the rest leaves no cursor or read lock open.
            while (query.statement.fetch()) {
            }
        })
        .ok();
}

bool AccessControl::VerificaSeguranca(const std::filesystem::path& NomeRel) {
    AccessGrant grant = check(NomeRel);
    for (const std::string& message : grant.messages) interaction_.showMessage(message);
    return grant.allowed;
}

AccessGrant AccessControl::check(const std::filesystem::path& NomeRel, AuditRow row) {
    AccessGrant grant;
    grant.userCode = userCode_;
    auto allow = [&] {
        grant.allowed = true;
        return std::move(grant);
    };
    auto refuse = [&](std::string message) {
        grant.messages.push_back(std::move(message));
        return std::move(grant);
    };
    // Only reports with an extended index are checked; any other report opens with no rules and no
    // audit row.
    if (!hasExtendedIndex(NomeRel)) return allow();

    auto read = store::readReportDefinitionFile(store::definitionFilePath(NomeRel));
    if (!read) {
        // A checked report whose definition cannot be read is never opened.
        return refuse(read.error().message);
    }
    const store::ReportDefinition& definition = *read;
    // Without its access record a report counts as checked: a cut file must not open it up.
    if (definition.accessRecordPresent && !definition.accessChecking) return allow();

    const std::string codRel = common::upperCaseAscii(common::cp1252ToUtf8(definition.reportCode));
    const AuditPath where = auditPathOf(NomeRel);
    const std::int32_t automaticGroup = definition.automaticGroupCode();
    auto record = [&](const std::string& group, std::int32_t code) {
        // kAlreadyWritten skips the row; refusals that come before the user group is known write
        // none.
        if (row == AuditRow::kAlreadyWritten) return;
        // A lost row changes nothing the user sees.
        (void)audit_.InsereEventosVisu(where.Arquivo, where.Diretorio, codRel, userCode_, group,
                                       automaticGroup, definition.headerSubgroupCode, code);
    };

    std::string userGroup;
    if (!readUserGroup(userGroup)) return refuse(kSecurityBaseMissing);
    // Administrators skip the catalogue lists and the field-blocking rules entirely.
    if (userGroup == kAdministratorsGroup) {
        record(userGroup, kEventDecision);
        return allow();
    }
    if (!loadLists(grant.messages)) return refuse(kSecurityBaseMissing);
    int index = LocalizaCodRel(codRel);
    if (index < 0) {
        record(userGroup, kEventUnknownReport);
        return refuse("Erro seek CodRel, abortando ...");
    }
    auto rules = readFieldBlockingRules(databases_.catalogue(), userCode_, codRel);
    if (!rules) return refuse("Erro no levantamento das restrições de campos...");
    // The rules and blocker are attached whether or not decide allows the report.
    grant.allowed = decide(lists_.reports[static_cast<std::size_t>(index)], definition);
    record(userGroup, kEventDecision);
    grant.rules = std::move(*rules);
    grant.blocker = fieldBlockerFor(grant.rules);
    return grant;
}

bool AccessControl::decide(const ReportEntry& entry, const store::ReportDefinition& d) const {
    ReportCodes codes;
    codes.codRel = entry.CodRel;
    codes.s1 = entry.CodSis;
    codes.g1 = entry.CodGrupo;
    codes.sg1 = entry.CodSubGrupo;
    // A system code of -1 falls back to the definition's type 6 value.
    codes.s2 = d.systemCode == -1 ? d.type6Value : d.systemCode;
    codes.g2 = d.headerGroupCode;
    codes.sg2 = d.headerSubgroupCode;
    // G3 is the automatic group code when the automatic flag, or a set group-record flag, says so;
    // otherwise it is the header group.
    codes.g3 = (d.automaticGroupFlag != 0 || (d.hasGroupRecord && d.groupRecordFlag != 0))
                   ? d.automaticGroupCode()
                   : d.headerGroupCode;
    codes.noSystemRecord = d.systemCode == kAnyCode;
    auto matches = [&](const UserRule& rule) { return ruleMatches(rule, codes); };
    bool included =
        std::any_of(lists_.inclusionRules.begin(), lists_.inclusionRules.end(), matches);
    bool excluded =
        std::any_of(lists_.exclusionRules.begin(), lists_.exclusionRules.end(), matches);
    // With no inclusion rules nothing is included, so the report is refused. One matching
    // exclusion outweighs any number of inclusions.
    return included && !excluded;
}

}  // namespace vellumark::catalog
