#include "core/catalog/audit.h"

#include <ctime>
#include <memory>

#include <soci/soci.h>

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

namespace {

// One row, one transaction. On SQLite the write lock is taken at BEGIN, so concurrent writers
// wait their turn on the busy timeout instead of failing when a reader turns writer. A server
// database runs the lone INSERT as its own transaction, which spares two round trips.
class RowTransaction {
  public:
    explicit RowTransaction(soci::session& sql)
        : sql_(sql), explicit_(sql.get_backend_name() == "sqlite3") {
        if (explicit_) sql_ << "BEGIN IMMEDIATE";
    }
    RowTransaction(const RowTransaction&) = delete;
    RowTransaction& operator=(const RowTransaction&) = delete;
    ~RowTransaction() {
        if (!explicit_ || committed_) return;
        try {
            sql_.rollback();
        } catch (const soci::soci_error&) {
            // The connection is gone with its transaction.
        }
    }
    void commit() {
        if (explicit_) sql_.commit();
        committed_ = true;
    }

  private:
    soci::session& sql_;
    bool explicit_;
    bool committed_ = false;
};

// The row's statement with the values it binds.
struct AuditRowInsert : DatabaseConnection::SessionState {
    std::tm moment{};
    std::string arquivo, diretorio, codRel, codUsuario, nomeGrupoUsuario;
    int grupo = 0, subGrupo = 0, codMens = 0;
    soci::statement statement;
    explicit AuditRowInsert(soci::session& sql)
        : statement((sql.prepare << "INSERT INTO EVENTOS_VISU (DT, HR, ARQUIVO, DIRETORIO, CODREL, "
                                    "GRUPO, SUBGRUPO, CODUSUARIO, NOMEGRUPOUSUARIO, CODMENSAGEM) "
                                    "VALUES (:a, :b, :c, :d, :e, :f, :g, :h, :i, :j)",
                     soci::use(moment), soci::use(moment), soci::use(arquivo), soci::use(diretorio),
                     soci::use(codRel), soci::use(grupo), soci::use(subGrupo),
                     soci::use(codUsuario), soci::use(nomeGrupoUsuario), soci::use(codMens))) {}
};

}  // namespace

common::Status AuditTrail::InsereEventosVisu(
    const std::string& Arquivo, const std::string& Diretorio, const std::string& CodRel,
    const std::string& CodUsuario, const std::string& NomeGrupoUsuario, std::int32_t Grupo,
    std::int32_t SubGrupo, std::int32_t CodMens) {
    if (silent_) return common::Ok{};
    std::time_t now = std::time(nullptr);
    std::tm moment{};
    localtime_r(&now, &moment);
    return events_.run([&](soci::session& sql) {
        RowTransaction transaction(sql);
        // Made once the transaction is open: the database library cannot drop a statement
        // with a time value that never ran.
        auto& row = events_.sessionState<AuditRowInsert>(
            [&] { return std::make_unique<AuditRowInsert>(sql); });
        row.moment = moment;
        row.arquivo = firstCharacters(Arquivo, kAuditTextLimit);
        row.diretorio = firstCharacters(Diretorio, kAuditTextLimit);
        row.codRel = CodRel;
        row.codUsuario = CodUsuario;
        row.nomeGrupoUsuario = NomeGrupoUsuario;
        row.grupo = Grupo;
        row.subGrupo = SubGrupo;
        row.codMens = CodMens;
        row.statement.execute(true);
        transaction.commit();
    });
}

}  // namespace vellumark::catalog
