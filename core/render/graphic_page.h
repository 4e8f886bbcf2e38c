#pragma once
// Lays the display lines of a page out as the drawn page of graphic mode: one custom-size
// page holding a background band frame and a text object per line, the yellow frames of the
// pending find mark and of hit fields, and the scroll position that shows the first marked
// line. The lines come masked from buildDisplayLines; nothing here masks them again.
#include <array>
#include <optional>
#include <vector>

#include "core/render/display_lines.h"
#include "core/render/font_metrics.h"
#include "core/render/page_model.h"

namespace vellumark::render {

// Column (from 1) and width of the field of search letter j, entry j from 1 to 10.
struct FieldPosition {
    int column = 0;
    int width = 0;
};
using FieldPositionTable = std::array<FieldPosition, kMarkedFields + 1>;

// A pending free-text find mark: display line index (from 0), start column (from 1), length.
struct FindMark {
    int line = 0;
    int column = 1;
    int length = 0;
};

struct GraphicPageInput {
    FontSpec screenFont = makeFont("Courier New", 8);
    int viewWidth = 0;  // the scroll box's client size, pixels
    int viewHeight = 0;
    FieldPositionTable fieldPositions{};
    // Measures the text when given (the screen's own fonts); without it a column is estimated
    // as (font size - 1) pixels wide.
    const FontMetrics* metrics = nullptr;
    // Tints the columns field blocking blanked, for the screen: a reader must see that data
    // is hidden there. Prints and files leave them plain.
    bool tintBlanked = false;
};

// The tint of blanked columns on screen: a grey-violet no band colour or mark uses.
inline constexpr Colour kBlankedTint = rgb(0xC8, 0xC0, 0xDC);

// A solid rectangle in that tint, pixels.
Frame blankedTintFrame(int left, int top, int width, int height);

// A rectangle of the drawn page, pixels.
struct PageArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool contains(int x, int y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};

// Pages wider or taller than this are cut to it: sizes come from fonts and lines read from
// outside.
inline constexpr int kMaxGraphicPageSide = 1'000'000;

struct GraphicPage {
    Page page;
    std::optional<int> scrollTarget;  // set when a line is marked
    // The smallest right end of the hit fields of the first marked line, when it has any.
    std::optional<int> fieldsRightEnd;
    int verticalScroll = 0;  // where the view should scroll to
    // With tintBlanked: where the tinted blanked columns lie.
    std::vector<PageArea> blankedAreas;
};

// Marked lines are those with TemPesquisa set. `findMark` is cleared once drawn.
GraphicPage buildGraphicPage(const PageDisplayLines& lines, const GraphicPageInput& input,
                             std::optional<FindMark>& findMark);

// Where the view scrolls for a scroll target: the top, unless the target lies below the view.
int scrollPositionFor(std::optional<int> scrollTarget, int viewHeight);

}  // namespace vellumark::render
