#pragma once
// The small text pieces the PDF writer is built from. All text is Windows-1252 bytes, the
// encoding the document's fonts declare.
#include <string>
#include <string_view>

#include "core/render/colour.h"

namespace vellumark::exporting {

// Fixed point with three decimals and a period: 0.75 gives "0.750".
std::string FormatPDFReal(double value);

// Colour operator: grey colours take the one-operand form ("G" for stroke operators, "g" for
// fill), others the three components followed by `op`. Ends with CR LF.
std::string PDFColorOp(render::Colour colour, std::string_view op);

// One of the seven fonts every document declares, by face name and style bits.
std::string SelectPDFFont(std::string_view fontName, int fontStyle);

// A literal string with backslash, parentheses, CR, LF and tab escaped.
std::string PDFString(std::string_view text);

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The local time zone as date strings describe it. `biasMinutes` is universal time minus
// local standard time.
struct TimeZoneInfo {
    bool available = false;
    bool hasDaylightRules = false;
    int biasMinutes = 0;
};

TimeZoneInfo systemTimeZone();
DateTime localNow();

// "Z", "+05'30'", "-03'00'", or empty when the zone is unknown or has no daylight rules.
std::string zoneSuffix(const TimeZoneInfo& zone);
// "(D:yyyymmddhhnnss" + suffix + ")".
std::string PDFDateString(const DateTime& when, std::string_view suffix);

}  // namespace vellumark::exporting
