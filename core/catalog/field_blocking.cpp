/*
 * Blanks blocked columns of report lines, and reads the rules that say which columns.
 * TrataBloqueio applies each rule whose line range holds the line, replacing a span of columns by
 * spaces. fieldBlockerFor wraps a rule list into the render's blocker, or gives an empty one when
 * there are no rules. readFieldBlockingRules fetches one user's rules for one report in a single
 * batched query through DatabaseConnection::run, and falls back to a row-by-row read when the
 * batch comes back full.
 */
#include "core/catalog/field_blocking.h"

#include <algorithm>
#include <vector>

#include <soci/soci.h>

#include "core/catalog/query_columns.h"

namespace vellumark::catalog {

namespace {
// A rule's width comes from the database; this bounds what one damaged row can allocate.
constexpr std::int32_t kMaxBlankedColumns = 65536;
}  // namespace

// Rules apply in list order, each to the text the previous rule left. Example with "ABCDEFG":
// COLUMNA 3 and TAMANHO 2 give "AB  EFG". TAMANHO 0 inserts one space, giving "AB CDEFG". On
// "ABC", COLUNA 6 appends the blanks right after the text, giving "ABC  ".
std::string TrataBloqueio(const ArrayOfTgArrBloqCampos& rules, const std::string& Entra,
                          int Linha) {
    std::string s = Entra;
    for (const TgArrBloqCampos& rule : rules) {
        if (Linha < rule.LINHAI || Linha > rule.LINHAF) continue;
        // A COLUNA of zero or below is treated as column 1.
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

constexpr const char* kFieldBlockingQuery =
    "SELECT U.CODREL, U.NOMECAMPO, U.CODUSUARIO, M.CODREL, M.NOMECAMPO, "
    "M.LINHAI, M.LINHAF, M.COLUNA, M.TAMANHO "
    "FROM USUARIOMASCARA U INNER JOIN MASCARACAMPO M "
    "ON U.CODREL = M.CODREL AND U.NOMECAMPO = M.NOMECAMPO "
    "WHERE U.CODUSUARIO = :u AND U.CODREL = :r";

// Rules one query brings back at once; a user has a few per report.
constexpr std::size_t kRulesAtOnce = 64;

// Fixed-size vectors let one execute bring back up to kRulesAtOnce rows. The row count is then
// read from values.size(). get gives T() (empty text or 0) for a null column.
template <typename T>
struct Column {
    std::vector<T> values = std::vector<T>(kRulesAtOnce);
    std::vector<soci::indicator> indicators = std::vector<soci::indicator>(kRulesAtOnce);
    auto into() { return soci::into(values, indicators); }
    T get(std::size_t i) const { return indicators[i] == soci::i_ok ? values[i] : T(); }
};

// All rules row by row, for the rare report with more than a batch.
ArrayOfTgArrBloqCampos readRowByRow(soci::session& sql, const std::string& userCode,
                                    const std::string& reportCode) {
    ArrayOfTgArrBloqCampos rules;
    TextColumn codRel, nomeCampo, codUsuario, codRel2, nomeCampo2;
    IntColumn linhaI, linhaF, coluna, tamanho;
    // Prepared once and fetched one row at a time, so any number of rules fits.
    soci::statement st =
        (sql.prepare << kFieldBlockingQuery, codRel.into(), nomeCampo.into(), codUsuario.into(),
         codRel2.into(), nomeCampo2.into(), linhaI.into(), linhaF.into(), coluna.into(),
         tamanho.into(), soci::use(userCode), soci::use(reportCode));
    st.execute();
    while (st.fetch()) {
        rules.push_back({codRel.get(), nomeCampo.get(), codUsuario.get(), codRel2.get(),
                         nomeCampo2.get(), linhaI.get(), linhaF.get(), coluna.get(),
                         tamanho.get()});
    }
    return rules;
}

}  // namespace

common::Result<ArrayOfTgArrBloqCampos> readFieldBlockingRules(DatabaseConnection& catalogue,
                                                              const std::string& userCode,
                                                              const std::string& reportCode) {
    ArrayOfTgArrBloqCampos rules;
    auto read = catalogue.run([&](soci::session& sql) {
        // One round trip for the usual handful, where a prepared statement takes three.
        Column<std::string> codRel, nomeCampo, codUsuario, codRel2, nomeCampo2;
        Column<int> linhaI, linhaF, coluna, tamanho;
        sql << kFieldBlockingQuery, codRel.into(), nomeCampo.into(), codUsuario.into(),
            codRel2.into(), nomeCampo2.into(), linhaI.into(), linhaF.into(), coluna.into(),
            tamanho.into(), soci::use(userCode), soci::use(reportCode);
        // A batch exactly kRulesAtOnce long may hide more rows, so every rule is read again row by
        // row. This happens even when there are exactly 64.
        const std::size_t count = sql.got_data() ? codRel.values.size() : 0;
        if (count == kRulesAtOnce) {
            rules = readRowByRow(sql, userCode, reportCode);
            return;
        }
        // Cleared because run may call this lambda a second time after reopening.
        rules.clear();
        for (std::size_t i = 0; i < count; ++i) {
            rules.push_back({codRel.get(i), nomeCampo.get(i), codUsuario.get(i), codRel2.get(i),
                             nomeCampo2.get(i), linhaI.get(i), linhaF.get(i), coluna.get(i),
                             tamanho.get(i)});
        }
    });
    if (!read) return read.error();
    return rules;
}

}  // namespace vellumark::catalog
