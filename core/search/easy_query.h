#pragma once
// The easy query ("Query Fácil"): up to 26 condition rows named A to Z, each a field, an
// operator, a value and a connector to the next row, with the two saved option flags.
// Cells are Windows-1252 text.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::search {

inline constexpr std::size_t kQueryRows = 26;
// What one cell of the saved query file or the query history holds.
inline constexpr std::size_t kMaxCellLength = 255;

struct QueryRow {
    std::string campo;
    std::string operador;
    std::string valor;
    std::string conector;

    bool operator==(const QueryRow&) const = default;
};

struct EasyQuery {
    std::array<QueryRow, kQueryRows> rows{};
    bool procurNaMesma = false;
    bool procurSeq = false;

    // Rows from the first down to the first whose field cell is empty.
    std::vector<QueryRow> conditions() const;
    // "(", each row's letter followed by "*" for AND, "-" for OR, ")"; a field cell of
    // blanks ends the rows here.
    std::string connectorExpression() const;
    bool operator==(const EasyQuery&) const = default;
};

// The form evaluated: postfix when the connector expression is longer than 3 characters,
// else the expression as it is ("(A)", "()").
std::string evaluationExpression(std::string_view connectorExpression);

// The operators of the picker, code 1 to 18 in order; "NOT LIKE" is accepted but has none.
struct OperatorEntry {
    int code;
    const char* symbol;
    const char* caption;  // UTF-8
};
extern const std::array<OperatorEntry, 18> kOperatorList;
inline constexpr std::array<const char*, 2> kConnectorList = {"AND", "OR"};

// The remote service's code of an operator symbol; nothing for "NOT LIKE" and other text.
std::optional<int> operatorCode(std::string_view symbol);

// "The message to show" when a cell is too long for the query files, naming its row letter
// and column heading; nothing when every cell of `rows` fits.
std::optional<std::string> cellTooLong(const std::vector<QueryRow>& rows);

}  // namespace vellumark::search
