/*
 * Holds the picker's operator table and turns an easy query's rows into what gets evaluated: the
 * rows in use, the connector expression and its postfix form, operator codes, and the length check
 * for saved cells.
 */
#include "core/search/easy_query.h"

#include "core/common/postfix.h"
#include "core/search/typed_value.h"

namespace vellumark::search {
namespace {

std::string upperTrimmed(std::string_view text) {
    std::string out(trimBlanks(text));
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

// Each code is the entry's position counted from 1. NOT LIKE has no entry, so `operatorCode` gives
// nothing for it.
const std::array<OperatorEntry, 18> kOperatorList = {{
    {1, "=", "Igual"},
    {2, ">", "Maior"},
    {3, "<", "Menor"},
    {4, ">=", "Maior ou igual"},
    {5, "<=", "Menor ou igual"},
    {6, "<>", "Diferente"},
    {7, "IN", "Pertence"},
    {8, "IS", "É"},
    {9, "BETWEEN", "Entre"},
    {10, "LIKE", "Parece"},
    {11, "NOT =", "Não igual"},
    {12, "NOT >", "Não maior"},
    {13, "NOT <", "Não menor"},
    {14, "NOT >=", "Não maior ou igual, menor"},
    {15, "NOT <=", "Não menor ou igual, maior"},
    {16, "NOT IN", "Não pertence"},
    {17, "NOT BETWEEN", "Não está entre"},
    {18, "IS NOT", "Não é"},
}};

std::vector<QueryRow> EasyQuery::conditions() const {
    std::vector<QueryRow> out;
    for (const QueryRow& row : rows) {
        // Only a truly empty field cell stops the scan; a cell of blanks is kept, and filled rows
        // below the stop are ignored.
        if (row.campo.empty()) break;
        out.push_back(row);
    }
    return out;
}

std::string EasyQuery::connectorExpression() const {
    std::string expression = "(";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (trimBlanks(rows[i].campo).empty()) break;
        // The letter comes from the row's position, A for the first. Rows A AND, B OR, C give
        // "(A*B-C)". Any other connector adds nothing, so A with an empty connector followed by B
        // gives "(AB)".
        expression += static_cast<char>('A' + i);
        std::string connector = upperTrimmed(rows[i].conector);
        if (connector == "AND") expression += '*';
        if (connector == "OR") expression += '-';
    }
    return expression + ")";
}

std::string evaluationExpression(std::string_view connectorExpression) {
    // "(A)" and "()" are at most 3 characters and pass through unchanged; "(A*B)" goes to
    // `toPostfix`.
    if (connectorExpression.size() > 3) return common::toPostfix(connectorExpression);
    return std::string(connectorExpression);
}

std::optional<int> operatorCode(std::string_view symbol) {
    for (const OperatorEntry& entry : kOperatorList) {
        // Exact, case-sensitive match: "not in" or "NOT  IN" gives nothing.
        if (symbol == entry.symbol) return entry.code;
    }
    return std::nullopt;
}

std::optional<std::string> cellTooLong(const std::vector<QueryRow>& rows) {
    static constexpr const char* kHeadings[] = {"Campo", "Operador", "Valor", "Conector"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string* cells[] = {&rows[i].campo, &rows[i].operador, &rows[i].valor,
                                      &rows[i].conector};
        for (int c = 0; c < 4; ++c) {
            // Length is counted in bytes. Cells are checked row by row, then column by column, and
            // the first cell over the limit is the one reported.
            if (cells[c]->size() > kMaxCellLength) {
                return "O texto da coluna " + std::string(kHeadings[c]) + " da linha " +
                       std::string(1, static_cast<char>('A' + i)) + " passa de 255 caracteres";
            }
        }
    }
    return std::nullopt;
}

}  // namespace vellumark::search
