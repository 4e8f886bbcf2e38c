#pragma once
// One condition row made ready to test index-table cells: the operator, the typed values
// and the field's kind. Cells that are null (blank or unreadable as the kind) satisfy only
// IS NULL; a NOT form is the negation of its comparison on values that are present.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/search/easy_query.h"
#include "core/search/typed_value.h"

namespace vellumark::search {

enum class Comparison {
    kEqual,
    kGreater,
    kLess,
    kGreaterEqual,
    kLessEqual,
    kDifferent,
    kIn,
    kIsNull,
    kBetween,
    kLike
};

struct TypedValue {
    std::string text;  // kText, trailing blanks removed
    double number = 0;
    std::int32_t date = 0;  // yyyymmdd
};

// The values `row`'s operator reads, as views into its value text: the IN list's items, the
// BETWEEN range's two ends, none for IS, LIKE and their NOT forms or an unknown operator, else
// the whole value. A list or range that does not read is an error with the search's message.
common::Result<std::vector<std::string_view>> valueItems(const QueryRow& row);

class Condition {
  public:
    // `fieldType` is the index field's "Tipo". The error's message names what is wrong.
    static common::Result<Condition> compile(const QueryRow& row, std::string_view fieldType,
                                             const DateFormat& dates);

    // `cell` is the value column's stored bytes; `cellType` the column's dBase type.
    bool matches(std::string_view cell, char cellType) const;

    FieldKind kind() const { return kind_; }
    Comparison comparison() const { return comparison_; }
    bool negated() const { return negated_; }

  private:
    Condition() = default;
    // True when the cell, present, satisfies the operator.
    template <typename T>
    bool test(const T& cell) const;

    FieldKind kind_ = FieldKind::kText;
    Comparison comparison_ = Comparison::kEqual;
    bool negated_ = false;
    std::vector<TypedValue> values_;
};

}  // namespace vellumark::search
