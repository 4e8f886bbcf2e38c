/*
 * Converts values between the report side and Qt. Text passes between CP1252 and QString by way of
 * UTF-8, colours between 0x00BBGGRR and QColor, and fonts between FontSetting and QFont. Font
 * style bits are 1 bold, 2 italic, 4 underline and 8 strikeout.
 */
#include "gui/paint/qt_conversions.h"

#include "core/common/cp1252.h"

namespace vellumark::gui {

QString fromCp1252(std::string_view text) {
    return QString::fromStdString(common::cp1252ToUtf8(text));
}

std::string toCp1252(const QString& text) {
    return common::utf8ToCp1252(text.toStdString());
}

// Red is the low byte, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33. The top byte is
// ignored.
QColor toQColor(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The inverse of toQColor; alpha is dropped and the top byte is always zero.
std::uint32_t fromQColor(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) |
           (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

QFont toQFont(const render::FontSetting& font) {
    QFont qfont(fromCp1252(font.name));
    qfont.setPointSize(font.pointSize > 0 ? font.pointSize : 8);
    qfont.setBold(font.style & 1);
    qfont.setItalic(font.style & 2);
    qfont.setUnderline(font.style & 4);
    qfont.setStrikeOut(font.style & 8);
    qfont.setStyleHint(QFont::TypeWriter);
    return qfont;
}

render::FontSetting fromQFont(const QFont& font) {
    render::FontSetting setting;
    setting.name = toCp1252(font.family());
    // A font sized in pixels reports a point size of -1, which is stored as 8.
    setting.pointSize = font.pointSize() > 0 ? font.pointSize() : 8;
    setting.style =
        static_cast<std::uint8_t>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) |
                                  (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0));
    return setting;
}

}  // namespace vellumark::gui
