#pragma once
// The access check run before a local report is opened, and the catalogue it reads once per
// run. One object per viewer session; each check's outcome is a value of its own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/catalog/access_grant.h"
#include "core/catalog/audit.h"
#include "core/catalog/catalogue_lists.h"
#include "core/catalog/database_connection.h"
#include "core/common/interaction.h"
#include "core/store/report_definition.h"

namespace vellumark::catalog {

inline constexpr const char* kAdministratorsGroup = "ADMSIS";
inline constexpr const char* kSecurityBaseMissing =
    "Base de segurança não encontrada. Impossível autenticar usuário";
// Tails of the refusal "Usuário " + user code + tail, one per caller.
inline constexpr const char* kRefusedOpenDialog = " não autorizado a abrir este relatório";
inline constexpr const char* kRefusedAssistedOpen = " não autorizado a abrir este relatório: ";
inline constexpr const char* kRefusedSpecialSearch = " não autorizado a abrir o relatório ";

class AccessControl {
  public:
    // `userCode`: the login name in upper case. `programFileName` decides whether audit rows
    // are written (the batch indexer writes none). The references must outlive this object.
    AccessControl(DatabaseConnections& databases, common::Interaction& interaction,
                  std::string userCode, const std::string& programFileName);

    // Whether the report whose data file is `NomeRel` may be opened, what to tell the user,
    // and the user's field-blocking rules for it. Writes the audit row unless `row` says it was
    // written; talks to nobody but for the loader's notice.
    AccessGrant check(const std::filesystem::path& NomeRel, AuditRow row = AuditRow::kWrite);
    // The decision of `check`, with its messages shown through the interaction; the caller
    // shows the refusal (`refusal(tail)`) on false.
    bool VerificaSeguranca(const std::filesystem::path& NomeRel);

    // Loads the catalogue once per run (see loadCatalogueLists) and shows its message.
    bool CarregaDadosDfnIncExc();

    // Index of the first report-list entry with exactly this code, or -1.
    int LocalizaCodRel(const std::string& CodRel) const;

    std::string refusal(const std::string& tail) const { return "Usuário " + userCode_ + tail; }

    const std::string& userCode() const { return userCode_; }
    const CatalogueLists& lists() const { return lists_; }
    DatabaseConnections& databases() { return databases_; }
    common::Interaction& interaction() { return interaction_; }

  private:
    bool decide(const ReportEntry& entry, const store::ReportDefinition& definition) const;
    bool readUserGroup(std::string& group);
    // The load behind CarregaDadosDfnIncExc; its message goes to `messages`.
    bool loadLists(std::vector<std::string>& messages);

    DatabaseConnections& databases_;
    common::Interaction& interaction_;
    std::string userCode_;
    AuditTrail audit_;
    CatalogueLists lists_;
    std::unordered_map<std::string, int> reportIndex_;
};

// Whether `rule` matches a report by the check's four tests: system (-999, S1, S2, or the
// report has no system record), group (-999, G1, G2, G3), subgroup (-999, SG1, SG2), report.
struct ReportCodes {
    std::string codRel;
    std::int32_t s1 = 0, s2 = 0, g1 = 0, g2 = 0, g3 = 0, sg1 = 0, sg2 = 0;
    bool noSystemRecord = false;
};
bool ruleMatches(const UserRule& rule, const ReportCodes& report);

}  // namespace vellumark::catalog
