#pragma once
// Dates in template masks: the report mask says where day (D), month (M) and year (Y) sit
// in a value, the export mask how the date is written (D, M, Y and H, N, S as in the usual
// date formats; "/" and ":" the date and time separators; quoted text kept). Masks use
// "Y" for the year; callers turn the editor's "A" into "Y" first.
#include <optional>
#include <string>
#include <string_view>

namespace vellumark::exporting {

struct CalendarDate {
    int year = 0, month = 0, day = 0;
};

// The texts under the day, month and year runs of `reportMask`: three runs are read, one
// separator skipped between them; a part the mask lacks stays empty.
struct MaskedDateParts {
    std::string day, month, year;
};
MaskedDateParts maskedDateParts(std::string_view value, std::string_view reportMask);
// Year 1 to 9999, month 1 to 12, day within the month.
bool dateExists(const CalendarDate& date);

// Nothing when a day, month or year part is not a number or the date does not exist.
std::optional<CalendarDate> readMaskedDate(std::string_view value, std::string_view reportMask);
// Hours, minutes and seconds are 0. Day and month names are Brazilian Portuguese.
std::string formatMaskedDate(const CalendarDate& date, std::string_view exportMask);

}  // namespace vellumark::exporting
