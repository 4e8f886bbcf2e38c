/*
 * Converts time points to and from UTC text of the form "YYYY-MM-DD HH:MM:SS", using gmtime_r and
 * timegm so the local time zone never enters.
 */
#include "server/table_time.h"

#include <cstdio>
#include <ctime>

namespace vellumark::server {

using std::chrono::system_clock;

std::string timeText(system_clock::time_point when) {
    std::time_t t = system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

std::optional<system_clock::time_point> parseTime(const std::string& text) {
    std::tm utc{};
    char end = 0;
    // The trailing %c is filled only when text follows the seconds, which makes the count 7. So
    // text with anything after the seconds is refused, as is text missing a field.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &end) != 6) {
        return std::nullopt;
    }
    // sscanf read the calendar year and a month of 1–12; struct tm wants years since 1900 and
    // months 0–11.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    std::time_t t = timegm(&utc);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return system_clock::from_time_t(t);
}

}  // namespace vellumark::server
