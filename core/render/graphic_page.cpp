/*
 * Lays a page's display lines out as one drawn page sized to fit them. It first measures the
 * widest line and the total height, then walks each line and adds frames and a text object to the
 * page in a fixed order: the background band, the blanked-column tints, the pending find mark, the
 * hit-field marks, then the text. The first line with TemPesquisa sets the scroll target, which
 * becomes verticalScroll at the end. The caller's findMark is consumed once its line is reached.
 */
#include "core/render/graphic_page.h"

#include <algorithm>
#include <cstdlib>

#include "core/render/column_ruler.h"

namespace vellumark::render {
namespace {

// Pen and brush share one colour, so the rectangle is filled with no border of another colour.
Frame solidFrame(int left, int top, int width, int height, Colour colour) {
    Frame f;
    f.Left = left;
    f.Top = top;
    f.Width = width;
    f.Height = height;
    f.FrameType = FrameShape::dfSquare;
    f.PenColor = colour;
    f.PenWidth = 1;
    f.PenStyle = PenPattern::psSolid;
    f.BrushColor = colour;
    f.BrushStyle = BrushFill::bsSolid;
    return f;
}

// Negative ruler results become 0, and values past kMaxGraphicPageSide are cut to it, so the
// narrowing to int cannot overflow.
int clampedSide(long long pixels) {
    return static_cast<int>(std::clamp<long long>(pixels, 0, kMaxGraphicPageSide));
}

// The yellow frame over `length` columns from `column` of a line whose top is `top`.
Frame markFrame(const ColumnRuler& ruler, const std::string& text, int column, int length, int top,
                int height) {
    // Inset by 2 pixels at the top, like the band frame: with T 22 and H 11 the mark covers pixels
    // 24 to 33.
    return solidFrame(clampedSide(ruler.left(text, column)), top + 2,
                      clampedSide(ruler.span(text, column, length)), height - 2, kYellow);
}

}  // namespace

Frame blankedTintFrame(int left, int top, int width, int height) {
    return solidFrame(left, top, width, height, kBlankedTint);
}

// The target ends up 200 pixels above the view's bottom edge: target 900 with view 600 gives 500;
// a target of 600 or less gives 0.
int scrollPositionFor(std::optional<int> scrollTarget, int viewHeight) {
    if (!scrollTarget || *scrollTarget <= viewHeight) return 0;
    return *scrollTarget - viewHeight + 200;
}

GraphicPage buildGraphicPage(const PageDisplayLines& lines, const GraphicPageInput& input,
                             std::optional<FindMark>& findMark) {
    const FontSpec& font = input.screenFont;
    // Font heights are kept negative, so the absolute value is the line pitch: the default 8-point
    // font gives -11, so H is 11.
    const int H = std::abs(font.height);
    const ColumnRuler ruler(font, input.metrics);
    // ILinha + 1 lines are laid out, clamped to kMaxDisplayLines; a value below -1 yields no
    // lines.
    const int count = std::clamp(lines.ILinha + 1, 0, kMaxDisplayLines);

    long long estimatedWidth = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& text = lines.ArrPag[i].LinhaRel;
        estimatedWidth = std::max(estimatedWidth, ruler.width(text, 0, text.size()));
    }
    const long long estimatedHeight = static_cast<long long>(H) * count;

    GraphicPage out;
    Page& page = out.page;
    page.PaperSize = PaperKind::dfCustomPaper;
    // The view size wins only when strictly larger than the estimate; otherwise the estimate gets
    // a 10-pixel margin and is clamped.
    page.customWidth =
        input.viewWidth > estimatedWidth ? input.viewWidth : clampedSide(estimatedWidth + 10);
    page.customHeight =
        input.viewHeight > estimatedHeight ? input.viewHeight : clampedSide(estimatedHeight + 10);
    const int width = page.customWidth - 4;

    for (int i = 0; i < count; ++i) {
        const TgArrPag& line = lines.ArrPag[i];
        const int T = H * i;
        // True only for the first line with TemPesquisa, because setting scrollTarget turns it off
        // for every later line.
        const bool firstMarked = line.TemPesquisa && !out.scrollTarget;
        // The target is the line's bottom plus 4: with H 11 and i 3, T is 33 and the target is 48.
        if (firstMarked) out.scrollTarget = H + T + 4;

        page.frames.push_back(solidFrame(0, T + 2, width, H - 2, line.CorDeFundo));
        if (input.tintBlanked) {
            for (const ColumnSpan& span : line.blanked) {
                // Each area records the full line height from T, while the tint frame itself is
                // inset by 2 pixels.
                const Frame& tint = page.frames.emplace_back(blankedTintFrame(
                    clampedSide(ruler.left(line.LinhaRel, span.first)), T + 2,
                    clampedSide(ruler.span(line.LinhaRel, span.first, span.count)), H - 2));
                out.blankedAreas.push_back({tint.Left, T, tint.Width, H});
            }
        }
        // The mark is drawn on one line only and then cleared; if no line has its index, it stays
        // set for the caller.
        if (findMark && findMark->line == i) {
            page.frames.push_back(
                markFrame(ruler, line.LinhaRel, findMark->column, findMark->length, T, H));
            findMark.reset();
        }
        // Entries run from 1 to kMarkedFields, so entry 0 of CamposT and of the position table is
        // never read.
        for (int j = 1; j <= kMarkedFields; ++j) {
            if (!line.CamposT[j]) continue;
            const FieldPosition& field = input.fieldPositions[j];
            const Frame& mark = page.frames.emplace_back(
                markFrame(ruler, line.LinhaRel, field.column, field.width, T, H));
            if (firstMarked) {
                // Keeps the smallest right edge among the hit fields of the first marked line.
                out.fieldsRightEnd = std::min(out.fieldsRightEnd.value_or(mark.Left + mark.Width),
                                              mark.Left + mark.Width);
            }
        }

        TextObject text;
        text.Left = 0;
        text.Top = T;
        text.Width = width;
        text.Height = H;
        text.AutoSize = false;
        text.Tag = 0;
        text.Font = font;
        text.Font.colour = line.CorDaFonte;
        text.Text = line.LinhaRel;
        page.texts.push_back(std::move(text));
    }
    out.verticalScroll = scrollPositionFor(out.scrollTarget, input.viewHeight);
    return out;
}

}  // namespace vellumark::render
