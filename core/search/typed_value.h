#pragma once
// How condition values and index-table cells are read as the field's type: "C" text whose
// trailing blanks do not count, "DT" dates (compared as yyyymmdd), numbers otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::search {

enum class FieldKind { kText, kDate, kNumber };

inline constexpr const char* kInvalidDateMessage = "Formato da data informada inválido, verifique";

// The kind of an index field's type ("Tipo").
FieldKind fieldKindOf(std::string_view type);

// A date pattern: d/dd day, M/MM month, yy/yyyy year (any letter case), other characters
// literal; "DD/MM/YYYY" and the locale's short date patterns read alike.
class DateFormat {
  public:
    static common::Result<DateFormat> parse(std::string_view pattern);
    static DateFormat dayMonthYear();

    // yyyymmdd, or nothing when `text` is no valid date in this pattern.
    std::optional<std::int32_t> read(std::string_view text) const;

  private:
    explicit DateFormat(std::string pattern) : pattern_(std::move(pattern)) {}
    std::string pattern_;  // normalised: 'd', 'm', 'y', 'Y' (four digits) and literals
};

// A typed number: optional sign, digits, one decimal mark; with a comma the comma is the
// decimal mark and dots group thousands.
std::optional<double> readNumber(std::string_view text);

// A table cell as a number: its trimmed text as above; blank or unreadable cells are null.
std::optional<double> cellNumber(std::string_view cell);
// A table cell as a date: dBase "yyyymmdd"; blank or unreadable cells are null.
std::optional<std::int32_t> cellDate(std::string_view cell);

std::string_view trimTrailingBlanks(std::string_view text);
std::string_view trimBlanks(std::string_view text);

// LIKE: "%" any run of characters, "_" any one character, everything else itself,
// case-sensitive.
bool likeMatches(std::string_view text, std::string_view pattern);

}  // namespace vellumark::search
