#pragma once
// Lays the display lines of a page over a designed form: each line goes into a field named
// "Field" + n, or, in 133-column reports, into the field whose hint starts with the line's
// carriage-control character; a field's width list splits its line into pieces placed at
// "Field" + m + "_" + p. The form page is copied; the caller's form stays unchanged. The lines
// come masked from buildDisplayLines; nothing here masks them again, but on request the
// columns they blanked are tinted where they land on the form.
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "core/render/display_lines.h"
#include "core/render/font_metrics.h"
#include "core/render/graphic_page.h"
#include "core/render/page_model.h"

namespace vellumark::render {

struct FormOverlayInput {
    bool report133CC = false;
    FontSpec screenFont = makeFont("Courier New", 8);
    int viewHeight = 0;
    // Measures the text in the fields' fonts when given; without it a column is estimated as
    // (font size - 1) pixels wide.
    const FontMetrics* metrics = nullptr;
    // Tints the columns field blocking blanked, for the screen; prints leave them plain.
    bool tintBlanked = false;
};

struct FormOverlay {
    Page page;
    std::vector<std::string> messages;  // one per display line without a field, UTF-8
    std::optional<int> scrollTarget;
    int verticalScroll = 0;
    // With tintBlanked: where the tinted blanked columns lie.
    std::vector<PageArea> blankedAreas;
};

// Errors: a piece field "Field" + m + "_" + p that the form lacks, or a width list entry that
// is not a decimal number, end the placement with the message to show.
common::Result<FormOverlay> placeLinesOnForm(const PageDisplayLines& lines, const Page& form,
                                             const FormOverlayInput& input);

// The widths of an expression such as "10,25,8," (the final comma may be missing); nullopt
// when an entry is not a decimal number.
std::optional<std::vector<int>> parseWidthList(const std::string& expression);

}  // namespace vellumark::render
