/*
 * Blanks blocked columns of report lines and can report where the blanks ended up. maskLine
 * applies each rule whose line range holds the line, in turn. When asked, it keeps a sorted,
 * merged list of 1-based blanked spans, which takeRule updates as each rule shifts the text.
 * TrataBloqueio and fieldBlockerFor are thin wrappers over maskLine. readFieldBlockingRules keeps
 * one prepared statement per open session as session state, and rebinds the user and report codes
 * before each execute.
 */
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

// Blanked spans of a line after one more rule took the columns [head, head + blanks) of it in
// place of [head, tailStart): spans before it stay, spans after it shift, spans under it go.
void takeRule(std::vector<render::ColumnSpan>& spans, std::size_t head, std::size_t blanks,
              std::size_t tailStart) {
    // shift is how far the text after the rule moves. Example: a rule inserting one blank at
    // column 1 (head 0, blanks 1, tailStart 0) has shift 1. An earlier span {3,2} becomes {4,2},
    // and {1,1} is added.
    const auto shift = static_cast<long long>(head + blanks) - static_cast<long long>(tailStart);
    std::vector<render::ColumnSpan> kept;
    for (const render::ColumnSpan& span : spans) {
        const auto first = static_cast<std::size_t>(span.first - 1);
        const std::size_t end = first + static_cast<std::size_t>(span.count);
        if (first < head) {
            const std::size_t cut = std::min(end, head);
            kept.push_back({span.first, static_cast<int>(cut - first)});
        }
        if (end > tailStart) {
            const std::size_t from = std::max(first, tailStart);
            kept.push_back({static_cast<int>(static_cast<long long>(from) + shift + 1),
                            static_cast<int>(end - from)});
        }
    }
    kept.push_back({static_cast<int>(head + 1), static_cast<int>(blanks)});
    std::sort(
        kept.begin(), kept.end(),
        [](const render::ColumnSpan& a, const render::ColumnSpan& b) { return a.first < b.first; });
    spans.clear();
    for (const render::ColumnSpan& span : kept) {
        // Touching spans merge as well as overlapping ones, so {1,1} and {2,3} become {1,4}.
        if (!spans.empty() && spans.back().first + spans.back().count >= span.first) {
            spans.back().count =
                std::max(spans.back().first + spans.back().count, span.first + span.count) -
                spans.back().first;
        } else {
            spans.push_back(span);
        }
    }
}

}  // namespace

std::string maskLine(const ArrayOfTgArrBloqCampos& rules, const std::string& Entra, int Linha,
                     std::vector<render::ColumnSpan>* blanked) {
    std::string s = Entra;
    // The span list always describes only this line, even when no rule matches.
    if (blanked) blanked->clear();
    for (const TgArrBloqCampos& rule : rules) {
        if (Linha < rule.LINHAI || Linha > rule.LINHAF) continue;
        std::size_t column = static_cast<std::size_t>(std::max<std::int32_t>(rule.COLUNA, 1));
        std::int32_t width = std::clamp<std::int32_t>(rule.TAMANHO, 0, kMaxBlankedColumns);
        std::size_t keptHead = std::min(column - 1, s.size());
        std::size_t tailStart = column - 1 + static_cast<std::size_t>(width);
        const std::size_t blanks = width == 0 ? 1 : static_cast<std::size_t>(width);
        std::string masked = s.substr(0, keptHead);
        masked.append(blanks, ' ');
        if (tailStart < s.size()) masked.append(s, tailStart);
        // The tail starts where the old text continued, or at its end when it was shorter.
        if (blanked) takeRule(*blanked, keptHead, blanks, std::min(tailStart, s.size()));
        s = std::move(masked);
    }
    return s;
}

std::string TrataBloqueio(const ArrayOfTgArrBloqCampos& rules, const std::string& Entra,
                          int Linha) {
    return maskLine(rules, Entra, Linha, nullptr);
}

render::FieldBlocker fieldBlockerFor(ArrayOfTgArrBloqCampos rules) {
    // With no rules the blocker is empty.
    if (rules.empty()) return {};
    return render::FieldBlocker(
        [rules = std::move(rules)](const std::string& line, int lineNumber,
                                   std::vector<render::ColumnSpan>* blanked) {
            return maskLine(rules, line, lineNumber, blanked);
        });
}

namespace {

// The rules of one user and report, read at every check of a report with rules.
struct FieldBlockingQuery : DatabaseConnection::SessionState {
    std::string userCode;
    std::string reportCode;
    TextColumn codRel, nomeCampo, codUsuario, codRel2, nomeCampo2;
    IntColumn linhaI, linhaF, coluna, tamanho;
    soci::statement statement;
    // Members are built in declaration order, so the codes and columns the statement binds exist
    // before it is prepared. The object stays put because sessionStates_ holds it by pointer.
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
        // Prepared once per open session. run and close drop it after any failure, so the next
        // call prepares it anew.
        auto& query = catalogue.sessionState<FieldBlockingQuery>(
            [&] { return std::make_unique<FieldBlockingQuery>(sql); });
        // The statement bound these members by reference, so they must be set before each execute.
        query.userCode = userCode;
        query.reportCode = reportCode;
        // Cleared because run may call this lambda again after reopening.
        rules.clear();
        // execute(true) fetches the first row and reports whether there was one; fetch then brings
        // the rest.
        for (bool more = query.statement.execute(true); more; more = query.statement.fetch()) {
            rules.push_back(query.row());
        }
    });
    if (!read) return read.error();
    return rules;
}

}  // namespace vellumark::catalog
