#pragma once
// Crossing the Qt boundary: report text is Windows-1252, colours are 0x00BBGGRR.
#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/render/display_settings.h"

namespace vellumark::gui {

QString fromCp1252(std::string_view text);
std::string toCp1252(const QString& text);

QColor toQColor(std::uint32_t colour);
std::uint32_t fromQColor(const QColor& colour);

QFont toQFont(const render::FontSetting& font);
render::FontSetting fromQFont(const QFont& font);

}  // namespace vellumark::gui
