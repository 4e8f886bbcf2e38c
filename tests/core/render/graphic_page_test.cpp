/*
 * Tests building a screen page from display lines. Each line gets a band frame and a text in a
 * fixed-pitch font. Hit letters and a find mark add coloured frames at the columns they name, and
 * blanked columns get a tint only when it is asked for. Custom FontMetrics set the column widths,
 * and the page side is capped. Most tests share three lines with kBand banding and a view whose
 * entry 3 gives the position used by the hit of letter C.
 */
#include "core/render/graphic_page.h"

#include <gtest/gtest.h>

namespace vellumark::render {
namespace {

constexpr Colour kBand = 0xE0E0E0;

PageDisplayLines linesWithHitC(bool marked) {
    DisplayLineOptions o;
    o.bandColour = kBand;
    o.marca = marked;
    if (marked) o.hits = {{'C', 2}};
    return buildDisplayLines("first\r\nsecond\r\nthird\r\n", o);
}

GraphicPageInput screen(int viewWidth, int viewHeight) {
    GraphicPageInput in;
    in.viewWidth = viewWidth;
    in.viewHeight = viewHeight;
    // Entry 3, used by the hit of letter C, starts at column 10 and is 4 columns wide.
    in.fieldPositions[3] = {10, 4};
    return in;
}

TEST(GraphicPage, OneBandFrameAndTextPerLine) {
    std::optional<FindMark> none;
    GraphicPage g = buildGraphicPage(linesWithHitC(false), screen(300, 100), none);
    const Page& p = g.page;
    EXPECT_EQ(p.PaperSize, PaperKind::dfCustomPaper);
    // 8 points: 11 pixel lines, 7 pixel columns; 133 columns are wider than the view.
    EXPECT_EQ(p.customWidth, 133 * 7 + 10);
    EXPECT_EQ(p.customHeight, 100);
    ASSERT_EQ(p.frames.size(), 3u);
    ASSERT_EQ(p.texts.size(), 3u);
    EXPECT_EQ(p.frames[1].Top, 11 + 2);
    EXPECT_EQ(p.frames[1].Height, 9);
    EXPECT_EQ(p.frames[1].Width, p.customWidth - 4);
    EXPECT_EQ(p.frames[1].BrushColor, kBand);
    EXPECT_EQ(p.frames[0].BrushColor, kWhite);
    EXPECT_EQ(p.texts[2].Top, 22);
    EXPECT_EQ(p.texts[2].Height, 11);
    EXPECT_EQ(p.texts[2].Font.name, "Courier New");
    EXPECT_FALSE(p.texts[2].AutoSize);
    EXPECT_FALSE(g.scrollTarget);
    EXPECT_EQ(g.verticalScroll, 0);
}

TEST(GraphicPage, HitOfLetterCGetsAYellowFrameAtItsColumn) {
    std::optional<FindMark> none;
    GraphicPage g = buildGraphicPage(linesWithHitC(true), screen(2000, 1000), none);
    ASSERT_EQ(g.page.frames.size(), 4u);
    const Frame& mark = g.page.frames[2];
    EXPECT_EQ(mark.BrushColor, kYellow);
    // Columns are one-based, so column 10 starts 9 columns in, at 63 pixels; 4 columns make 28.
    EXPECT_EQ(mark.Left, 7 * (10 - 1));
    EXPECT_EQ(mark.Width, 7 * 4);
    EXPECT_EQ(mark.Top, 11 + 2);
    EXPECT_EQ(g.page.customWidth, 2000);
    EXPECT_EQ(g.scrollTarget, 11 + 11 + 4);
    EXPECT_EQ(g.verticalScroll, 0);  // the target is inside the view
    // 1500 - 1000 + 200 = 700, the same rule as the form overlay's 915 - 500 + 200.
    EXPECT_EQ(scrollPositionFor(1500, 1000), 700);
}

TEST(GraphicPage, BlankedColumnsAreTintedOnlyForTheScreen) {
    DisplayLineOptions o;
    // Columns 3 and 4 of line 2 blanked by a rule that names them.
    o.blocker =
        FieldBlocker([](const std::string& line, int number, std::vector<ColumnSpan>* blanked) {
            if (number != 2) return line;
            if (blanked) blanked->push_back({3, 2});
            // Characters at indices 2 and 3 become blanks, so the span {3, 2} names columns 3 and
            // 4.
            return line.substr(0, 2) + "  " + line.substr(4);
        });
    const PageDisplayLines lines = buildDisplayLines("first\r\nsecret\r\n", o);
    EXPECT_EQ(lines.ArrPag[1].LinhaRel.substr(0, 6), "se  et");
    EXPECT_EQ(lines.ArrPag[1].blanked, (std::vector<ColumnSpan>{{3, 2}}));
    EXPECT_TRUE(lines.ArrPag[0].blanked.empty());

    std::optional<FindMark> none;
    GraphicPageInput in = screen(300, 100);
    const GraphicPage printed = buildGraphicPage(lines, in, none);
    // Without tintBlanked only the two bands are drawn.
    EXPECT_EQ(printed.page.frames.size(), 2u);
    EXPECT_TRUE(printed.blankedAreas.empty());

    in.tintBlanked = true;
    const GraphicPage shown = buildGraphicPage(lines, in, none);
    ASSERT_EQ(shown.page.frames.size(), 3u);
    const Frame& tint = shown.page.frames[2];
    EXPECT_EQ(tint.BrushColor, kBlankedTint);
    EXPECT_EQ(tint.Left, 7 * 2);
    EXPECT_EQ(tint.Width, 7 * 2);
    EXPECT_EQ(tint.Top, 11 + 2);
    ASSERT_EQ(shown.blankedAreas.size(), 1u);
    EXPECT_TRUE(shown.blankedAreas[0].contains(7 * 2, 11));
    EXPECT_FALSE(shown.blankedAreas[0].contains(7 * 4, 11));
    EXPECT_FALSE(shown.blankedAreas[0].contains(7 * 2, 0));
}

TEST(GraphicPage, FindMarkIsDrawnOnce) {
    std::optional<FindMark> mark = FindMark{2, 3, 5};
    GraphicPage g = buildGraphicPage(linesWithHitC(false), screen(300, 100), mark);
    // The mark is consumed: buildGraphicPage clears the optional, so a later build does not draw
    // it again.
    EXPECT_FALSE(mark);
    ASSERT_EQ(g.page.frames.size(), 4u);
    // Column 3 starts 2 columns in (14 pixels), and 5 columns make 35.
    EXPECT_EQ(g.page.frames[3].Left, 14);
    EXPECT_EQ(g.page.frames[3].Width, 35);
    // The lines come masked from the builder and are drawn as they are.
    EXPECT_EQ(g.page.texts[1].Text.substr(0, 6), "second");
}

// Every character is three pixels wide, a blank five: marks follow the measured text.
class NarrowMetrics final : public FontMetrics {
  public:
    // Width is summed character by character, so blanks and other characters give different column
    // offsets.
    int textWidth(const FontSpec&, std::string_view text) const override {
        int width = 0;
        for (char c : text) width += c == ' ' ? 5 : 3;
        return width;
    }
};

TEST(GraphicPage, MetricsMeasureTheMarksAndThePage) {
    const NarrowMetrics metrics;
    GraphicPageInput in = screen(10, 10);
    in.metrics = &metrics;
    std::optional<FindMark> mark = FindMark{0, 3, 2};  // "rs" of "first"
    GraphicPage g = buildGraphicPage(linesWithHitC(true), in, mark);
    // With marks only band lines are padded: "second" + 127 blanks is the widest line.
    EXPECT_EQ(g.page.customWidth, 6 * 3 + 127 * 5 + 10);
    // "rs" follows the two 3-pixel characters "fi", so it starts at 6 and is 6 wide.
    const Frame& find = g.page.frames[1];
    EXPECT_EQ(find.Left, 2 * 3);
    EXPECT_EQ(find.Width, 2 * 3);
    // Field C of line 2 at column 10, 4 wide: past "second" the columns are blanks.
    const Frame& field = g.page.frames[3];
    EXPECT_EQ(field.Left, 6 * 3 + 3 * 5);
    EXPECT_EQ(field.Width, 4 * 5);
    // The right end of the field frame is 33 + 20 = 53.
    EXPECT_EQ(g.fieldsRightEnd, 6 * 3 + 3 * 5 + 4 * 5);
}

TEST(GraphicPage, HugeFontsGiveAPageCutToTheLargestSide) {
    std::optional<FindMark> none;
    GraphicPageInput in = screen(10, 10);
    // A font this large would give a page far past any usable size, and the page width is capped
    // at kMaxGraphicPageSide.
    in.screenFont = makeFont("Courier New", 100'000'000);
    GraphicPage g = buildGraphicPage(linesWithHitC(false), in, none);
    EXPECT_EQ(g.page.customWidth, kMaxGraphicPageSide);
    EXPECT_GT(g.page.customHeight, 0);
}

}  // namespace
}  // namespace vellumark::render
