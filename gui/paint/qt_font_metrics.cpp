/*
 * Measures text width with the same QFont conversion the painter uses, after decoding the text
 * from CP1252.
 */
#include "gui/paint/qt_font_metrics.h"

#include <QFontMetrics>

#include "gui/paint/page_painter.h"
#include "gui/paint/qt_conversions.h"

namespace vellumark::gui {

int QtFontMetrics::textWidth(const render::FontSpec& font, std::string_view text) const {
    return QFontMetrics(toQFont(font)).horizontalAdvance(fromCp1252(text));
}

}  // namespace vellumark::gui
