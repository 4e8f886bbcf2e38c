#include "core/catalog/field_blocking_rules.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <soci/soci.h>

#include "core/catalog/query_columns.h"

namespace vellumark::catalog {

namespace {
// A rule's width comes from the database; this bounds what one damaged row can allocate.
constexpr std::int32_t kMaxBlankedColumns = 65536;
}  // namespace

std::string TrataBloqueio(const ArrayOfTgArrBloqCampos& rules, const std::string& Entra,
                          int Linha) {
    std::string s = Entra;
    for (const TgArrBloqCampos& rule : rules) {
        if (Linha < rule.LINHAI || Linha > rule.LINHAF) continue;
        std::size_t column = static_cast<std::size_t>(std::max<std::int32_t>(rule.COLUNA, 1));
        std::int32_t width = std::clamp<std::int32_t>(rule.TAMANHO, 0, kMaxBlankedColumns);
        std::size_t keptHead = std::min(column - 1, s.size());
        std::size_t tailStart = column - 1 + static_cast<std::size_t>(width);
        std::string masked = s.substr(0, keptHead);
        masked.append(width == 0 ? 1 : static_cast<std::size_t>(width), ' ');
        if (tailStart < s.size()) masked.append(s, tailStart);
        s = std::move(masked);
    }
    return s;
}

render::FieldBlocker fieldBlockerFor(ArrayOfTgArrBloqCampos rules) {
    if (rules.empty()) return {};
    return [rules = std::move(rules)](const std::string& line, int lineNumber) {
        return TrataBloqueio(rules, line, lineNumber);
    };
}

namespace {

// The rules of one user and report, read at every check of a report with rules.
struct FieldBlockingQuery : DatabaseConnection::SessionState {
    std::string userCode;
    std::string reportCode;
    TextColumn codRel, nomeCampo, codUsuario, codRel2, nomeCampo2;
    IntColumn linhaI, linhaF, coluna, tamanho;
    soci::statement statement;
    explicit FieldBlockingQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT U.CODREL, U.NOMECAMPO, U.CODUSUARIO, M.CODREL, "
                                    "M.NOMECAMPO, M.LINHAI, M.LINHAF, M.COLUNA, M.TAMANHO "
                                    "FROM USUARIOMASCARA U INNER JOIN MASCARACAMPO M "
                                    "ON U.CODREL = M.CODREL AND U.NOMECAMPO = M.NOMECAMPO "
                                    "WHERE U.CODUSUARIO = :u AND U.CODREL = :r",
                     codRel.into(), nomeCampo.into(), codUsuario.into(), codRel2.into(),
                     nomeCampo2.into(), linhaI.into(), linhaF.into(), coluna.into(), tamanho.into(),
                     soci::use(userCode), soci::use(reportCode))) {}
    TgArrBloqCampos row() const {
        return {codRel.get(), nomeCampo.get(), codUsuario.get(), codRel2.get(), nomeCampo2.get(),
                linhaI.get(), linhaF.get(),    coluna.get(),     tamanho.get()};
    }
};

}  // namespace

common::Result<ArrayOfTgArrBloqCampos> readFieldBlockingRules(DatabaseConnection& catalogue,
                                                              const std::string& userCode,
                                                              const std::string& reportCode) {
    ArrayOfTgArrBloqCampos rules;
    auto read = catalogue.run([&](soci::session& sql) {
        auto& query = catalogue.sessionState<FieldBlockingQuery>(
            [&] { return std::make_unique<FieldBlockingQuery>(sql); });
        query.userCode = userCode;
        query.reportCode = reportCode;
        rules.clear();
        for (bool more = query.statement.execute(true); more; more = query.statement.fetch()) {
            rules.push_back(query.row());
        }
    });
    if (!read) return read.error();
    return rules;
}

}  // namespace vellumark::catalog
