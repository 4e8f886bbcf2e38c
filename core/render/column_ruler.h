#pragma once
// Horizontal positions of the text columns of a line drawn in one font: measured with the
// metrics when given, else estimated as (font size - 1) pixels a column. Columns count from 1;
// columns past the text continue at the width of a blank.
#include <string>

#include "core/render/font_metrics.h"
#include "core/render/page_model.h"

namespace vellumark::render {

class ColumnRuler {
  public:
    // Keeps references: `font` and `metrics` must outlive the ruler.
    ColumnRuler(const FontSpec& font, const FontMetrics* metrics);

    // Width of `length` characters of `text` from index `from` (from 0).
    long long width(const std::string& text, std::size_t from, std::size_t length) const;
    // The left edge of column `column` of `text`.
    long long left(const std::string& text, int column) const;
    // The width of `length` columns from `column`.
    long long span(const std::string& text, int column, int length) const;

  private:
    const FontSpec& font_;
    const FontMetrics* metrics_;
    int advance_;
};

}  // namespace vellumark::render
