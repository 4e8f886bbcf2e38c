/*
 * Builds the PDF text fragments the writer needs: fixed-point numbers, colour operators, font
 * resource names, escaped literal strings, and date strings with a time-zone suffix. None of these
 * functions keep state; systemTimeZone refreshes the C library's time-zone globals with tzset
 * before reading them.
 */
#include "core/export/pdf_primitives.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "core/common/text_routines.h"

namespace vellumark::exporting {

std::string FormatPDFReal(double value) {
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    // A value whose fixed form does not fit in 64 characters, such as 1e300, is written as "0".
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string PDFColorOp(render::Colour colour, std::string_view op) {
    const int r = render::redOf(colour), g = render::greenOf(colour), b = render::blueOf(colour);
    // Equal components take the grey form, and `op` only decides stroke or fill: (128,128,128)
    // with "rg" gives "0.502 g", with "RG" it gives "0.502 G".
    if (r == g && g == b) {
        const bool stroke = !op.empty() && op[0] >= 'A' && op[0] <= 'Z';
        return FormatPDFReal(r / 255.0) + (stroke ? " G\r\n" : " g\r\n");
    }
    return FormatPDFReal(r / 255.0) + " " + FormatPDFReal(g / 255.0) + " " +
           FormatPDFReal(b / 255.0) + " " + std::string(op) + "\r\n";
}

std::string SelectPDFFont(std::string_view fontName, int fontStyle) {
    std::string upper = common::upperCaseAscii(std::string(fontName));
    auto has = [&](std::string_view word) { return upper.find(word) != std::string::npos; };
    if (has("SYMBOL")) return "/F4";
    // COURIER is tested before ARIAL and TIMES, and any unmatched face falls back to /F2; bit 0 of
    // fontStyle appends "1", so a Times face with that bit set gives "/F31", while SYMBOL ignores
    // style.
    std::string font = has("COURIER") ? "/F1" : has("ARIAL") ? "/F2" : has("TIMES") ? "/F3" : "/F2";
    if (fontStyle & 1) font += "1";
    return font;
}

std::string PDFString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('(');
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '(':
                out += "\\(";
                break;
            case ')':
                out += "\\)";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            // Every other byte, including Windows-1252 bytes above 127, is copied unchanged.
            default:
                out.push_back(c);
        }
    }
    out.push_back(')');
    return out;
}

TimeZoneInfo systemTimeZone() {
    tzset();
    TimeZoneInfo zone;
    zone.available = true;
    zone.hasDaylightRules = daylight != 0;
    // The C library's `timezone` holds seconds west of universal time, so dividing by 60 gives the
    // bias in minutes; `daylight` is nonzero when the zone has daylight rules.
    zone.biasMinutes = static_cast<int>(timezone / 60);
    return zone;
}

DateTime localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string zoneSuffix(const TimeZoneInfo& zone) {
    if (!zone.available || !zone.hasDaylightRules) return "";
    if (zone.biasMinutes == 0) return "Z";
    // Division truncates toward zero, so both parts share the bias's sign and are made positive
    // for printing: a bias of -330 gives "+05'30'", and 180 gives "-03'00'".
    const int hours = zone.biasMinutes / 60, minutes = zone.biasMinutes % 60;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%.2d'%.2d'", zone.biasMinutes < 0 ? '+' : '-',
                  hours < 0 ? -hours : hours, minutes < 0 ? -minutes : minutes);
    return buffer;
}

std::string PDFDateString(const DateTime& when, std::string_view suffix) {
    char buffer[64];
    // Each field is reduced modulo its width so the output stays fixed-size; year 12345 is written
    // as 2345.
    std::snprintf(buffer, sizeof buffer, "(D:%04d%02d%02d%02d%02d%02d", when.year % 10000,
                  when.month % 100, when.day % 100, when.hour % 100, when.minute % 100,
                  when.second % 100);
    return std::string(buffer) + std::string(suffix) + ")";
}

}  // namespace vellumark::exporting
