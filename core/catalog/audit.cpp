#include "core/catalog/audit.h"

#include <ctime>

#include "core/common/text_routines.h"

namespace vellumark::catalog {

std::string firstCharacters(const std::string& text, std::size_t limit) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && count++ == limit) return text.substr(0, i);
    }
    return text;
}

AuditPath auditPathOf(const std::filesystem::path& report) {
    std::string folder = report.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return {report.filename().string(), folder};
}

AuditTrail::AuditTrail(DatabaseConnection& events, const std::string& programFileName)
    : events_(events) {
    std::string name = common::upperCaseAscii(programFileName);
    silent_ = name == "VELLUMARKINDEXA.EXE" || name == "VELLUMARKINDEXA";
}

void AuditTrail::InsereEventosVisu(const std::string& Arquivo, const std::string& Diretorio,
                                   const std::string& CodRel, const std::string& CodUsuario,
                                   const std::string& NomeGrupoUsuario, std::int32_t Grupo,
                                   std::int32_t SubGrupo, std::int32_t CodMens) {
    if (silent_) return;
    soci::session* sql = events_.session();
    if (sql == nullptr) return;
    std::time_t now = std::time(nullptr);
    std::tm moment{};
    localtime_r(&now, &moment);
    std::string arquivo = firstCharacters(Arquivo, kAuditTextLimit);
    std::string diretorio = firstCharacters(Diretorio, kAuditTextLimit);
    int grupo = Grupo, subGrupo = SubGrupo, codMens = CodMens;
    try {
        soci::transaction row(*sql);
        *sql << "INSERT INTO EVENTOS_VISU (DT, HR, ARQUIVO, DIRETORIO, CODREL, GRUPO, SUBGRUPO, "
                "CODUSUARIO, NOMEGRUPOUSUARIO, CODMENSAGEM) "
                "VALUES (:a, :b, :c, :d, :e, :f, :g, :h, :i, :j)",
            soci::use(moment), soci::use(moment), soci::use(arquivo), soci::use(diretorio),
            soci::use(CodRel), soci::use(grupo), soci::use(subGrupo), soci::use(CodUsuario),
            soci::use(NomeGrupoUsuario), soci::use(codMens);
        row.commit();
    } catch (const soci::soci_error&) {
        // The row is lost on purpose: auditing must never change what the user sees.
        events_.forgetIfLost();
    }
}

}  // namespace vellumark::catalog
