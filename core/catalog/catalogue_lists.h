#pragma once
// The catalogue as read once per run: reports, the current user's rules and the names of
// systems, groups and subgroups. Codes are 32-bit; in rules -999 means any code and a
// report code "*" any report.
#include <cstdint>
#include <string>
#include <vector>

namespace vellumark::catalog {

inline constexpr std::int32_t kAnyCode = -999;
inline constexpr const char* kAnyReport = "*";

struct ReportEntry {
    std::string CodRel;
    std::int32_t CodSis = 0;
    std::int32_t CodGrupo = 0;
    std::int32_t CodSubGrupo = 0;
    bool GrupoAuto = false;
    bool SisAuto = false;
};

// An inclusion or exclusion rule of table USUREL.
struct UserRule {
    std::string CodUsu;
    std::int32_t CodSis = 0;
    std::int32_t CodGrupo = 0;
    std::int32_t CodSubGrupo = 0;
    std::string CodRel;
};

struct SystemEntry {
    std::int32_t CodSis = 0;
    std::string NomeSis;
};

struct CompilationEntry {
    std::string CodRel;
    std::int32_t CodSis = 0;
    std::int32_t CodGrupo = 0;
    std::int32_t CodSubGrupo = 0;
};

struct GroupEntry {
    std::int32_t CodSis = 0;
    std::int32_t CodGrupo = 0;
    std::string NomeGrupo;
};

struct SubgroupEntry {
    std::int32_t CodSis = 0;
    std::int32_t CodGrupo = 0;
    std::int32_t CodSubGrupo = 0;
    std::string NomeSubGrupo;
};

struct AuxiliarySystemEntry {
    std::string CodRel;
    std::int32_t CodSis = 0;
    std::int32_t CodGrupo = 0;
};

struct CatalogueLists {
    std::vector<ReportEntry> reports;  // in report-code order
    std::vector<UserRule> inclusionRules;
    std::vector<UserRule> exclusionRules;
    std::vector<SystemEntry> systems;
    std::vector<CompilationEntry> compilations;
    std::vector<GroupEntry> groups;
    std::vector<SubgroupEntry> subgroups;
    std::vector<AuxiliarySystemEntry> auxiliarySystems;  // by system, group, report code
};

}  // namespace vellumark::catalog
