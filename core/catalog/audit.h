#pragma once
// The audit row of every access decision, written best-effort to EVENTOS_VISU: a row that
// cannot be written is lost without a word to the user, and the access check goes on exactly
// the same (the status is for callers that count rows, such as tests and benchmarks).
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/catalog/database_connection.h"
#include "core/common/result.h"

namespace vellumark::catalog {

inline constexpr std::int32_t kEventDecision = 1;
inline constexpr std::int32_t kEventUnknownReport = 2;

// Whether a check writes its audit row.
enum class AuditRow {
    kWrite,
    // The same open made again for a session whose open was audited when the user made it
    // (a server restoring a web session's report): the decision is taken anew, unrecorded.
    kAlreadyWritten,
};

// Texts of ARQUIVO and DIRETORIO are cut to this many characters.
inline constexpr std::size_t kAuditTextLimit = 70;

// Splits a report path into its file name and its folder with a trailing separator.
struct AuditPath {
    std::string Arquivo;
    std::string Diretorio;
};
AuditPath auditPathOf(const std::filesystem::path& report);

class AuditTrail {
  public:
    // `programFileName`: the running program's file name; the batch indexer writes nothing.
    AuditTrail(DatabaseConnection& events, const std::string& programFileName);

    common::Status InsereEventosVisu(const std::string& Arquivo, const std::string& Diretorio,
                                     const std::string& CodRel, const std::string& CodUsuario,
                                     const std::string& NomeGrupoUsuario, std::int32_t Grupo,
                                     std::int32_t SubGrupo, std::int32_t CodMens);

  private:
    DatabaseConnection& events_;
    bool silent_;
};

// The first `limit` characters of UTF-8 text (never a cut inside a character).
std::string firstCharacters(const std::string& text, std::size_t limit);

}  // namespace vellumark::catalog
