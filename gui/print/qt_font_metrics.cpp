/*
 * Measures text width in device pixels by turning the font spec into a QFont and the CP1252 text
 * into a QString.
 */
#include "gui/print/qt_font_metrics.h"

#include <QFontMetrics>

#include "gui/print/page_painter.h"
#include "gui/print/qt_conversions.h"

namespace vellumark::gui {

int QtFontMetrics::textWidth(const render::FontSpec& font, std::string_view text) const {
    return QFontMetrics(toQFont(font)).horizontalAdvance(fromCp1252(text));
}

}  // namespace vellumark::gui
