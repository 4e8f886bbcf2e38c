/*
 * Turns 1-based text columns into pixel offsets for one font. `left` measures the characters
 * before a column and adds blank widths past the text's end, `width` measures a slice with the
 * metrics or the fixed advance, and `span` subtracts two left edges.
 */
#include "core/render/column_ruler.h"

#include <algorithm>
#include <string_view>

namespace vellumark::render {

ColumnRuler::ColumnRuler(const FontSpec& font, const FontMetrics* metrics)
    : font_(font), metrics_(metrics), advance_(font.size - 1) {}

long long ColumnRuler::width(const std::string& text, std::size_t from, std::size_t length) const {
    if (!metrics_) return static_cast<long long>(advance_) * static_cast<long long>(length);
    if (from >= text.size()) return 0;
    return metrics_->textWidth(font_, std::string_view(text).substr(from, length));
}

long long ColumnRuler::left(const std::string& text, int column) const {
    // Column 1 and below start at 0. For text "ab" and column 5, both characters are measured and
    // two blank widths are added for columns 3 and 4.
    const std::size_t before = static_cast<std::size_t>(std::max(column - 1, 0));
    if (!metrics_) return static_cast<long long>(advance_) * static_cast<long long>(before);
    const std::size_t inside = std::min(before, text.size());
    return width(text, 0, inside) +
           static_cast<long long>(before - inside) * metrics_->textWidth(font_, " ");
}

long long ColumnRuler::span(const std::string& text, int column, int length) const {
    // With an advance of 9 and no metrics, column 3 with length 2 gives left(5) - left(3) = 36 -
    // 18 = 18.
    return left(text, column + std::max(length, 0)) - left(text, column);
}

}  // namespace vellumark::render
