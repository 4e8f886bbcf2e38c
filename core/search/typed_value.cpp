/*
 * Reads typed search values. Field type codes map to text, date or number, and dates are read
 * through a normalised pattern into yyyymmdd integers. Numbers accept a comma or dot decimal,
 * stored cell dates must be eight digits, and likeMatches compares with "%" and "_" wildcards.
 */
#include "core/search/typed_value.h"

#include <cmath>
#include <cstdlib>

namespace vellumark::search {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool validDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

FieldKind fieldKindOf(std::string_view type) {
    type = trimBlanks(type);
    if (type == "C") return FieldKind::kText;
    if (type == "DT") return FieldKind::kDate;
    // Anything but "C" or "DT" after trimming, even an empty code, counts as a number.
    return FieldKind::kNumber;
}

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

std::string_view trimBlanks(std::string_view text) {
    text = trimTrailingBlanks(text);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

common::Result<DateFormat> DateFormat::parse(std::string_view pattern) {
    std::string normal;
    bool day = false, month = false, year = false;
    for (std::size_t i = 0; i < pattern.size();) {
        // Setting bit 0x20 lower-cases ASCII letters, so "DD/MM/YYYY" is read like "dd/mm/yyyy".
        char c = static_cast<char>(pattern[i] | 0x20);
        std::size_t run = 1;
        while (i + run < pattern.size() && static_cast<char>(pattern[i + run] | 0x20) == c &&
               (c == 'd' || c == 'm' || c == 'y')) {
            ++run;
        }
        // Day and month take one or two letters, year two or four, each once: "dd/mm/yyyy" becomes
        // "d/m/Y", "dd-mm-yy" becomes "d-m-y".
        if (c == 'd' && run <= 2 && !day) {
            normal += 'd';
            day = true;
        } else if (c == 'm' && run <= 2 && !month) {
            normal += 'm';
            month = true;
        } else if (c == 'y' && (run == 2 || run == 4) && !year) {
            normal += run == 4 ? 'Y' : 'y';
            year = true;
        } else if (c == 'd' || c == 'm' || c == 'y' || isDigit(pattern[i])) {
            return common::makeError(common::ErrorCode::kInvalidArgument,
                                     "Formato de data inválido: " + std::string(pattern));
        } else {
            normal += pattern[i];
        }
        i += c == 'd' || c == 'm' || c == 'y' ? run : 1;
    }
    if (!day || !month || !year) {
        return common::makeError(common::ErrorCode::kInvalidArgument,
                                 "Formato de data inválido: " + std::string(pattern));
    }
    return DateFormat(std::move(normal));
}

DateFormat DateFormat::dayMonthYear() {
    return DateFormat("d/m/Y");
}

std::optional<std::int32_t> DateFormat::read(std::string_view text) const {
    text = trimBlanks(text);
    int d = 0, m = 0, y = 0;
    std::size_t at = 0;
    // Reads greedily up to most digits, so a one-digit day or month works when a separator
    // follows: "1/2/2024" passes "d/m/Y".
    auto digits = [&](std::size_t least, std::size_t most, int& out) {
        std::size_t n = 0;
        out = 0;
        while (n < most && at < text.size() && isDigit(text[at])) {
            out = out * 10 + (text[at++] - '0');
            ++n;
        }
        return n >= least;
    };
    for (char p : pattern_) {
        bool ok = p == 'd'   ? digits(1, 2, d)
                  : p == 'm' ? digits(1, 2, m)
                  : p == 'y' ? digits(2, 2, y)
                  : p == 'Y' ? digits(4, 4, y)
                             : (at < text.size() && text[at++] == p);
        if (!ok) return std::nullopt;
        // Two-digit years pivot at 50: "49" is 2049, "50" is 1950.
        if (p == 'y') y += y < 50 ? 2000 : 1900;
    }
    // Trailing text refuses the date. The result packs it as yyyymmdd, so 31/12/2023 gives
    // 20231231.
    if (at != text.size() || !validDate(y, m, d)) return std::nullopt;
    return y * 10000 + m * 100 + d;
}

std::optional<double> readNumber(std::string_view text) {
    text = trimBlanks(text);
    std::string plain;
    // Any comma makes the comma the decimal mark and dots thousands separators: "1.234,5" reads as
    // 1234.5. Without a comma, "1.5" is 1.5 and a second dot is refused.
    const bool commaDecimal = text.find(',') != std::string_view::npos;
    bool digits = false, mark = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (isDigit(c)) {
            digits = true;
            plain += c;
        } else if ((c == '-' || c == '+') && i == 0) {
            plain += c;
        } else if (commaDecimal && c == '.' && !mark) {
            continue;  // thousands
        } else if (c == (commaDecimal ? ',' : '.') && !mark) {
            mark = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    double value = std::strtod(plain.c_str(), nullptr);
    // Too many digits overflow to infinity, which is refused.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> cellNumber(std::string_view cell) {
    return readNumber(cell);
}

std::optional<std::int32_t> cellDate(std::string_view cell) {
    cell = trimBlanks(cell);
    // Requires exactly eight digits after trimming, read as yyyymmdd: "20240229" is valid,
    // "20230229" is not.
    if (cell.size() != 8) return std::nullopt;
    int v = 0;
    for (char c : cell) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (!validDate(v / 10000, v / 100 % 100, v % 100)) return std::nullopt;
    return v;
}

bool likeMatches(std::string_view text, std::string_view pattern) {
    // Greedy with one backtrack point: the last "%" seen.
    std::size_t t = 0, p = 0;
    std::size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        // Matching is case-sensitive, and "_" stands for any one character.
        if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '%') {
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    return p == pattern.size();
}

}  // namespace vellumark::search
