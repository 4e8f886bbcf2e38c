/*
 * Compiles one query row into a Condition and tests index cells against it. `compile` normalises
 * the operator text and looks it up in kForms. It then splits the value text with `valueItems`
 * into IN items, BETWEEN ends or the whole value, and types each piece by the field's kind.
 * `matches` reads a cell as that same kind and hands it to the templated `test`, whose answer is
 * inverted for a NOT form. IS NULL is settled in `matches` alone, before the cell is typed.
 */
#include "core/search/condition.h"

#include <algorithm>
#include <optional>

namespace vellumark::search {
namespace {

using common::ErrorCode;
using common::makeError;

// One spelling of an operator, as `normalisedOperator` produces it, with its comparison and
// whether the NOT form inverts it.
struct OperatorForm {
    const char* symbol;
    Comparison comparison;
    bool negated;
};

// Lookup compares normalised text, so "not  in" and "NOT IN" both reach the NOT IN entry. NOT LIKE
// is accepted here although the picker's list has no code for it.
constexpr OperatorForm kForms[] = {
    {"=", Comparison::kEqual, false},
    {">", Comparison::kGreater, false},
    {"<", Comparison::kLess, false},
    {">=", Comparison::kGreaterEqual, false},
    {"<=", Comparison::kLessEqual, false},
    {"<>", Comparison::kDifferent, false},
    {"IN", Comparison::kIn, false},
    {"IS", Comparison::kIsNull, false},
    {"BETWEEN", Comparison::kBetween, false},
    {"LIKE", Comparison::kLike, false},
    {"NOT =", Comparison::kEqual, true},
    {"NOT >", Comparison::kGreater, true},
    {"NOT <", Comparison::kLess, true},
    {"NOT >=", Comparison::kGreaterEqual, true},
    {"NOT <=", Comparison::kLessEqual, true},
    {"NOT IN", Comparison::kIn, true},
    {"NOT BETWEEN", Comparison::kBetween, true},
    {"IS NOT", Comparison::kIsNull, true},
    {"NOT LIKE", Comparison::kLike, true},
};

// Only ASCII a–z are raised; every other byte, accented letters included, is kept as it is.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Blanks around and runs of blanks inside do not change an operator.
std::string normalisedOperator(std::string_view text) {
    std::string out;
    for (char c : trimBlanks(text)) {
        // Only spaces collapse: "not   >=" becomes "not >=" and then "NOT >=". A tab inside the
        // text is kept and makes the lookup fail.
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return upper(out);
}

// "'x'" or "\"x\"" loses its quotes, as a list item or range end typed the SQL way.
std::string_view unquoted(std::string_view item) {
    item = trimBlanks(item);
    // Quotes come off only when both ends carry the same mark: "'x'" gives x, while "'x\"" and a
    // lone "'" stay as typed. "''" gives an empty item, which IN and BETWEEN reject.
    if (item.size() >= 2 && (item.front() == '\'' || item.front() == '"') &&
        item.back() == item.front()) {
        item = item.substr(1, item.size() - 2);
    }
    return item;
}

// Fills only the member of TypedValue that matches `kind`; the others keep their defaults. A
// number error names the field and the typed text, while a date error uses the shared date
// message.
common::Result<TypedValue> typedValue(std::string_view text, FieldKind kind,
                                      const DateFormat& dates, const std::string& field) {
    TypedValue value;
    switch (kind) {
        case FieldKind::kText:
            value.text = std::string(trimTrailingBlanks(text));
            return value;
        case FieldKind::kNumber:
            if (auto n = readNumber(text)) {
                value.number = *n;
                return value;
            }
            return makeError(ErrorCode::kInvalidArgument, "Valor \"" + std::string(text) +
                                                              "\" não é um número válido para o "
                                                              "campo " +
                                                              field);
        case FieldKind::kDate:
            if (auto d = dates.read(text)) {
                value.date = *d;
                return value;
            }
            return makeError(ErrorCode::kInvalidArgument, kInvalidDateMessage);
    }
    // Reached only for a kind outside the three enumerators, and gives a default value.
    return value;
}

// The position of the word AND joining a range's two ends, case ignored.
std::vector<std::size_t> andPositions(std::string_view text) {
    std::vector<std::size_t> at;
    std::string u = upper(text);
    // AND counts only with a space on each side: "1 AND 5" gives {2}, while "BAND 5" or "1AND 5"
    // give nothing. A second spaced AND adds a second position, which BETWEEN then rejects.
    for (std::size_t p = u.find("AND"); p != std::string::npos; p = u.find("AND", p + 1)) {
        bool before = p > 0 && u[p - 1] == ' ';
        bool after = p + 3 < u.size() && u[p + 3] == ' ';
        if (before && after) at.push_back(p);
    }
    return at;
}

// Byte-wise order from `string_view::compare`, folded to -1, 0 or 1 so text and typed comparisons
// share one sign rule.
int compareText(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

template <typename T>
int compareValues(const T& a, const T& b) {
    // Uses only `operator<`, in both directions.
    return a < b ? -1 : b < a ? 1 : 0;
}

const OperatorForm* operatorForm(std::string_view operador) {
    const std::string op = normalisedOperator(operador);
    for (const OperatorForm& f : kForms) {
        if (op == f.symbol) return &f;
    }
    return nullptr;
}

}  // namespace

common::Result<std::vector<std::string_view>> valueItems(const QueryRow& row) {
    const OperatorForm* form = operatorForm(row.operador);
    // An unknown operator yields no items rather than an error; `compile` reports the bad operator
    // itself.
    if (form == nullptr) return std::vector<std::string_view>{};
    switch (form->comparison) {
        case Comparison::kIsNull:
        case Comparison::kLike:
            return std::vector<std::string_view>{};
        case Comparison::kIn: {
            std::vector<std::string_view> items;
            std::string_view list = trimBlanks(row.valor);
            auto invalid = [&] {
                return makeError(
                    ErrorCode::kInvalidArgument,
                    "Lista inválida para IN no campo " + row.campo + ", use (valor1, valor2, ...)");
            };
            // "(a, 'b',c)" yields a, b and c. An empty item anywhere, as in "()" or "(a,,b)", is
            // an error. A comma inside quotes still splits the item.
            if (list.size() < 2 || list.front() != '(' || list.back() != ')') return invalid();
            list = list.substr(1, list.size() - 2);
            for (;;) {
                std::size_t comma = list.find(',');
                std::string_view item = unquoted(list.substr(0, comma));
                if (item.empty()) return invalid();
                items.push_back(item);
                if (comma == std::string_view::npos) return items;
                list.remove_prefix(comma + 1);
            }
        }
        case Comparison::kBetween: {
            std::vector<std::size_t> at = andPositions(row.valor);
            std::string_view v = row.valor;
            // "10 AND 20" gives at = {3}, so low is "10" and high is "20". With no spaced AND, or
            // with several, both ends stay empty and the range is an error.
            std::string_view low = at.size() == 1 ? unquoted(v.substr(0, at[0])) : "";
            std::string_view high = at.size() == 1 ? unquoted(v.substr(at[0] + 3)) : "";
            if (low.empty() || high.empty()) {
                return makeError(ErrorCode::kInvalidArgument,
                                 "Faixa inválida para BETWEEN no campo " + row.campo +
                                     ", use valor1 AND valor2");
            }
            return std::vector<std::string_view>{low, high};
        }
        // The whole value, untrimmed; `typedValue` decides how it is read for the field's kind.
        default:
            return std::vector<std::string_view>{row.valor};
    }
}

common::Result<Condition> Condition::compile(const QueryRow& row, std::string_view fieldType,
                                             const DateFormat& dates) {
    Condition condition;
    condition.kind_ = fieldKindOf(fieldType);
    const OperatorForm* form = operatorForm(row.operador);
    if (form == nullptr) {
        return makeError(ErrorCode::kInvalidArgument, "Operador inválido na condição do campo " +
                                                          row.campo + ": \"" + row.operador + "\"");
    }
    condition.comparison_ = form->comparison;
    condition.negated_ = form->negated;

    switch (condition.comparison_) {
        case Comparison::kIsNull: {
            // IS accepts an empty value or NULL in any case. `values_` stays empty, because
            // `matches` needs no value for this comparison.
            std::string v = upper(trimBlanks(row.valor));
            if (!v.empty() && v != "NULL") {
                return makeError(
                    ErrorCode::kInvalidArgument,
                    "IS e IS NOT aceitam somente o valor NULL (campo " + row.campo + ")");
            }
            return condition;
        }
        case Comparison::kLike:
            if (condition.kind_ != FieldKind::kText) {
                return makeError(ErrorCode::kInvalidArgument,
                                 "LIKE só se aplica a campos do tipo C (campo " + row.campo + ")");
            }
            // Leading blanks of the LIKE pattern are kept; only trailing ones go. Number and date
            // fields are refused.
            condition.values_.push_back({std::string(trimTrailingBlanks(row.valor)), 0, 0});
            return condition;
        default:
            break;
    }
    // Each item is typed in order, and the first item that does not read aborts the whole compile.
    auto items = valueItems(row);
    if (!items) return items.error();
    for (std::string_view item : *items) {
        auto value = typedValue(item, condition.kind_, dates, row.campo);
        if (!value) return value.error();
        condition.values_.push_back(std::move(*value));
    }
    return condition;
}

template <typename T>
bool Condition::test(const T& cell) const {
    // Picks the TypedValue member that matches the cell's type: text for string_view, number for
    // double, and otherwise date.
    auto valueOf = [](const TypedValue& v) -> const auto& {
        if constexpr (std::is_same_v<T, std::string_view>) {
            return v.text;
        } else if constexpr (std::is_same_v<T, double>) {
            return v.number;
        } else {
            return v.date;
        }
    };
    auto compare = [&](const TypedValue& v) {
        if constexpr (std::is_same_v<T, std::string_view>) {
            return compareText(cell, valueOf(v));
        } else {
            return compareValues(cell, valueOf(v));
        }
    };
    bool result = false;
    // Indexing `values_` relies on `compile` having stored one value for each single-value
    // comparison and two for BETWEEN.
    switch (comparison_) {
        case Comparison::kEqual:
            result = compare(values_[0]) == 0;
            break;
        case Comparison::kGreater:
            result = compare(values_[0]) > 0;
            break;
        case Comparison::kLess:
            result = compare(values_[0]) < 0;
            break;
        case Comparison::kGreaterEqual:
            result = compare(values_[0]) >= 0;
            break;
        case Comparison::kLessEqual:
            result = compare(values_[0]) <= 0;
            break;
        case Comparison::kDifferent:
            result = compare(values_[0]) != 0;
            break;
        case Comparison::kIn:
            result = std::any_of(values_.begin(), values_.end(),
                                 [&](const TypedValue& v) { return compare(v) == 0; });
            break;
        case Comparison::kBetween:
            // Both ends are inclusive: with 10 AND 20, a cell of 10 or 20 passes, and 21 fails.
            result = compare(values_[0]) >= 0 && compare(values_[1]) <= 0;
            break;
        case Comparison::kLike:
            // For number and date cells, LIKE leaves `result` false.
            if constexpr (std::is_same_v<T, std::string_view>) {
                result = likeMatches(cell, values_[0].text);
            }
            break;
        // `matches` answers IS NULL before it calls `test`, so this case only completes the
        // switch.
        case Comparison::kIsNull:
            break;
    }
    // Example: NOT > 3 on a cell of 5 gives compare 1, so result is true and the negation returns
    // false.
    return result != negated_;
}

bool Condition::matches(std::string_view cell, char cellType) const {
    if (comparison_ == Comparison::kIsNull) {
        // A cell is null when it is blank, or when it does not read as the field's kind: "abc" in
        // a number field satisfies IS NULL.
        bool null = trimBlanks(cell).empty();
        if (!null && kind_ == FieldKind::kNumber) null = !cellNumber(cell);
        if (!null && kind_ == FieldKind::kDate) null = !cellDate(cell);
        return null != negated_;
    }
    switch (kind_) {
        case FieldKind::kText: {
            // A number column right-aligns its digits; its leading blanks are no part of it.
            std::string_view text = cellType == 'C' ? trimTrailingBlanks(cell) : trimBlanks(cell);
            // A blank text cell fails every comparison, its NOT forms included, as a null cell
            // should.
            if (trimBlanks(text).empty()) return false;
            return test(text);
        }
        case FieldKind::kNumber: {
            auto n = cellNumber(cell);
            // An unreadable cell fails here even under a NOT form.
            return n && test(*n);
        }
        case FieldKind::kDate: {
            auto d = cellDate(cell);
            return d && test(*d);
        }
    }
    // Reached only for a kind outside the three enumerators.
    return false;
}

}  // namespace vellumark::search
