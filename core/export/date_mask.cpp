/*
 * Reads and writes calendar dates through masks. maskedDateParts cuts a value into day, month and
 * year texts by position under the mask's letter runs. readMaskedDate turns those texts into
 * numbers, widens two-digit years and rejects dates that cannot exist. formatMaskedDate walks an
 * export mask one run at a time, where a run of one letter in either case picks a numeric or named
 * form, and hours, minutes and seconds are always written as zeros. Weekday and month names come
 * from fixed tables indexed by weekday (0 to 6) and month (1 to 12), so the date given must
 * already be valid.
 */
#include "core/export/date_mask.h"

#include <array>

#include "core/export/filter_set.h"

namespace vellumark::exporting {
namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since the table is indexed by month - 1; dateExists checks that range
// before calling.
int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// 0 = Sunday.
int weekday(const CalendarDate& date) {
    // January and February count as months of the previous year, so a leap day falls at the end of
    // the counted year. For 2024-01-01, y = 2023 and 2023 + 505 - 20 + 5 + 0 + 1 = 2514; 2514 % 7
    // = 1, a Monday.
    static constexpr std::array<int, 12> offsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = date.month < 3 ? date.year - 1 : date.year;
    return (y + y / 4 - y / 100 + y / 400 + offsets[static_cast<std::size_t>(date.month - 1)] +
            date.day) %
           7;
}

// Indexed by weekday(), so Sunday comes first.
constexpr std::array<std::string_view, 7> kShortDays = {"dom",
                                                        "seg",
                                                        "ter",
                                                        "qua",
                                                        "qui",
                                                        "sex",
                                                        "s\xE1"
                                                        "b"};
constexpr std::array<std::string_view, 7> kLongDays = {"domingo",
                                                       "segunda-feira",
                                                       "ter\xE7"
                                                       "a-feira",
                                                       "quarta-feira",
                                                       "quinta-feira",
                                                       "sexta-feira",
                                                       "s\xE1"
                                                       "bado"};
// Indexed by month - 1.
constexpr std::array<std::string_view, 12> kShortMonths = {
    "jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
constexpr std::array<std::string_view, 12> kLongMonths = {
    "janeiro", "fevereiro", "mar\xE7o", "abril",   "maio",     "junho",
    "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

// Writes only the last two digits: 2024 gives "24" and 7 gives "07".
void appendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// Only ASCII letters change, so Windows-1252 bytes pass through as they are.
char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// The value is read by position: each character under a mask letter comes from the same index of
// the value, and positions past the value's end add nothing. So "25/12/2024" read with
// "DD/MM/YYYY" gives day "25", month "12" and year "2024", and a short value gives short or empty
// parts.
MaskedDateParts maskedDateParts(std::string_view value, std::string_view mask) {
    MaskedDateParts parts;
    std::size_t p = 0;
    for (int part = 0; part < 3; ++part) {
        if (p < mask.size()) {
            const char c = mask[p];
            std::string collected;
            for (; p < mask.size() && mask[p] == c; ++p) {
                if (p < value.size()) collected += value[p];
            }
            std::string* target = c == 'D'   ? &parts.day
                                  : c == 'M' ? &parts.month
                                  : c == 'Y' ? &parts.year
                                             : nullptr;
            // A run of any other character is read but its text is thrown away. When a letter
            // repeats, the later run overwrites the earlier one.
            if (target) *target = std::move(collected);
        }
        // Only one separator character is skipped, and not when it is the last one in the mask. A
        // longer separator is taken as the next run and uses up one of the three parts.
        if (p + 1 < mask.size() && mask[p] != 'D' && mask[p] != 'M' && mask[p] != 'Y') ++p;
    }
    return parts;
}

bool dateExists(const CalendarDate& date) {
    // The && chain stops before daysInMonth when the month is out of range, which keeps the table
    // index valid.
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= daysInMonth(date.year, date.month);
}

std::optional<CalendarDate> readMaskedDate(std::string_view value, std::string_view mask) {
    const MaskedDateParts parts = maskedDateParts(value, mask);
    CalendarDate date;
    if (!readInteger(parts.day, date.day) || !readInteger(parts.month, date.month) ||
        !readInteger(parts.year, date.year)) {
        return std::nullopt;
    }
    // Only a two-character year is widened: 51 to 99 become 1951 to 1999, and 0 to 50 become 2000
    // to 2050.
    if (parts.year.size() == 2) date.year += date.year > 50 ? 1900 : 2000;
    if (!dateExists(date)) return std::nullopt;
    return date;
}

std::string formatMaskedDate(const CalendarDate& date, std::string_view mask) {
    std::string out;
    bool afterHour = false;  // "m" right after an hour means minutes
    std::size_t i = 0;
    while (i < mask.size()) {
        const char c = mask[i];
        // Quoted text is copied without its quotes. An unclosed quote copies the rest of the mask
        // and moves i past the end, which ends the loop. This branch skips the afterHour update,
        // so the hour state carries across quoted text.
        if (c == '\'' || c == '"') {
            std::size_t close = mask.find(c, i + 1);
            if (close == std::string_view::npos) close = mask.size();
            out += mask.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        const char upper = upperAscii(c);
        // Runs ignore case, so "dd", "DD" and "dD" are all a two-letter day.
        std::size_t run = 1;
        while (i + run < mask.size() && upperAscii(mask[i + run]) == upper) ++run;
        switch (upper) {
            case 'D':
                // One letter gives the day unpadded, two give it padded, three give the short
                // weekday name and four or more the long one.
                if (run == 1)
                    out += std::to_string(date.day);
                else if (run == 2)
                    appendTwoDigits(out, date.day);
                else if (run == 3)
                    out += kShortDays[static_cast<std::size_t>(weekday(date))];
                else
                    out += kLongDays[static_cast<std::size_t>(weekday(date))];
                break;
            case 'M':
                // "HH:MM" writes "00:00" because the colon keeps the hour state, while "DD/MM"
                // writes the month.
                if (afterHour) {
                    out += run == 1 ? "0" : "00";
                } else if (run == 1) {
                    out += std::to_string(date.month);
                } else if (run == 2) {
                    appendTwoDigits(out, date.month);
                } else {
                    out += (run == 3 ? kShortMonths
                                     : kLongMonths)[static_cast<std::size_t>(date.month - 1)];
                }
                break;
            case 'Y':
                // One or two letters give the last two digits. Three or more give four digits with
                // leading zeros, so year 5 becomes "0005".
                if (run <= 2) {
                    appendTwoDigits(out, date.year % 100);
                } else if (date.year >= 0 && date.year <= 9999) {
                    appendTwoDigits(out, date.year / 100);
                    appendTwoDigits(out, date.year % 100);
                } else {
                    std::string digits = std::to_string(date.year);
                    out += std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
                }
                break;
            case 'H':
            case 'N':
            case 'S':
                out += run == 1 ? "0" : "00";
                break;
            default:
                // Any other character, separators included, is copied run times.
                out.append(run, c);
        }
        // Blanks and colons leave the state as it was, so "DD/MM/YYYY HH:MM" for 2024-03-05 gives
        // "05/03/2024 00:00".
        if (upper != ' ' && upper != ':') afterHour = upper == 'H';
        i += run;
    }
    return out;
}

}  // namespace vellumark::exporting
