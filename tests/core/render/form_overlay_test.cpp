/*
 * Tests placing report lines on a form. Line n lands on the field named "Field" followed by n, at
 * that field's position; lines with no such field are skipped with a message. Carriage control can
 * pick the field by its hint. A width list in the field's expression splits a line into pieces
 * placed on FieldN_1, FieldN_2 and so on. The tests also cover the scroll target of the first
 * marked line and the tint frames over blanked columns. Forms are built from XML text with
 * readForm.
 */
#include "core/render/form_overlay.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/render/form_file.h"

namespace vellumark::render {
namespace {

// Forms are read from their file text, as the viewer reads them.
Page form(const std::string& fields) {
    auto page = readForm("<vellumark-form version=\"1\"><page paper=\"A4\">" + fields +
                         "</page></vellumark-form>");
    EXPECT_TRUE(page.ok()) << page.error().message;
    return page.ok() ? *page : Page{};
}

// Field n is named Field plus n, sits at left 10 * n and the given top, is 14 high, and holds
// "design" so a test can tell whether the field was emptied; extra appends raw attributes.
std::string field(int n, int top, const std::string& extra = "") {
    return "<field name=\"Field" + std::to_string(n) + "\" left=\"" + std::to_string(10 * n) +
           "\" top=\"" + std::to_string(top) + "\" height=\"14\" data=\"design\" " + extra + "/>";
}

// When cc is set, the first character of each line is read as carriage control.
PageDisplayLines linesOf(const std::string& bytes, bool cc = false) {
    DisplayLineOptions o;
    o.report133CC = cc;
    return buildDisplayLines(bytes, o);
}

std::string trimmed(const std::string& s) {
    // Drops trailing blanks; a line of blanks only gives npos + 1 == 0 and so an empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(FormOverlay, LinesWithoutAFieldAreSkippedWithAMessage) {
    const Page f = form(field(1, 100) + field(2, 120) + field(3, 140));
    auto placed = placeLinesOnForm(linesOf("a\r\nb\r\nc\r\nd\r\ne\r\n"), f, {});
    ASSERT_TRUE(placed.ok());
    ASSERT_EQ(placed->page.texts.size(), 3u);
    EXPECT_EQ(trimmed(placed->page.texts[2].Text), "c");
    EXPECT_EQ(placed->page.texts[2].Left, 30);
    EXPECT_EQ(placed->page.texts[2].Top, 140);
    // The placed text is not auto-sized and takes width 816 - 4, not a width of the field's own.
    EXPECT_EQ(placed->page.texts[2].Width, 816 - 4);
    EXPECT_FALSE(placed->page.texts[2].AutoSize);
    EXPECT_EQ(placed->messages,
              (std::vector<std::string>{"Linha 4 não tem um field correspondente. Pulando...",
                                        "Linha 5 não tem um field correspondente. Pulando..."}));
    // The fields' own contents are emptied so that only the placed text shows.
    EXPECT_EQ(placed->page.findField("Field1")->Data, "");
    // The form that was passed in keeps its own data; only the returned page has its fields
    // emptied.
    EXPECT_EQ(f.findField("Field1")->Data, "design");
}

TEST(FormOverlay, CarriageControlSelectsTheFieldByHint) {
    // Only Field2 has a hint; it begins with A, the control character of the second line.
    const Page f = form(field(1, 0) + field(2, 20, "hint=\"Axx\"") + field(3, 40) + field(4, 60));
    auto placed = placeLinesOnForm(linesOf("1one\r\nAtwo\r\n three\r\n", true), f,
                                   FormOverlayInput{true, makeFont("Courier New", 8), 0});
    ASSERT_TRUE(placed.ok());
    ASSERT_EQ(placed->page.texts.size(), 3u);
    EXPECT_EQ(placed->page.texts[0].Top, 0);
    // The control character shows as a blank at the start of the placed text.
    EXPECT_EQ(trimmed(placed->page.texts[1].Text), " two");
    EXPECT_EQ(placed->page.texts[1].Top, 20);
    EXPECT_EQ(placed->page.texts[2].Top, 40);  // continues with the next field number
}

TEST(FormOverlay, WidthListsSplitLinesIntoPieces) {
    // Field2's "=4" borrows Field4's list "2,3,4", and the tag and font of the pieces come from
    // Field4.
    const Page f = form(field(1, 10, "expression=\"5,5\"") + field(2, 30, "expression=\"=4\"") +
                        field(4, 90, "expression=\"2,3,4\" tag=\"7\" font-name=\"Arial\"") +
                        "<field name=\"Field1_1\" left=\"10\"/><field name=\"Field4_1\" "
                        "left=\"200\"/><field name=\"Field4_2\" left=\"300\"/>");
    auto placed = placeLinesOnForm(linesOf("ab   cdefgXYZ\r\n1234567890\r\n"), f, {});
    ASSERT_TRUE(placed.ok()) << placed.error().message;
    const auto& t = placed->page.texts;
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].Text, "ab");  // trailing blanks removed, characters past the list dropped
    EXPECT_EQ(t[1].Text, "cdefg");
    EXPECT_EQ(t[1].Left, 10);
    // The pieces are auto-sized, while whole lines in the first test are not.
    EXPECT_TRUE(t[1].AutoSize);
    EXPECT_EQ(t[2].Text, "12");
    EXPECT_EQ(t[2].Left, 20);  // piece 0 at the line's own field
    EXPECT_EQ(t[2].Top, 30);
    EXPECT_EQ(t[3].Text, "345");
    EXPECT_EQ(t[3].Left, 200);
    EXPECT_EQ(t[4].Text, "6789");
    EXPECT_EQ(t[4].Left, 300);
    EXPECT_EQ(t[4].Tag, 7);  // style of the field that holds the list
    EXPECT_EQ(t[4].Font.name, "Arial");
}

TEST(FormOverlay, BrokenExpressionsEndThePlacementWithoutCrashing) {
    struct Case {
        std::string fields;
        bool ok;
        std::size_t texts;
    } cases[] = {
        {field(1, 0, "expression=\"=9\""), true, 1},     // no Field9: line whole
        {field(1, 0, "expression=\"3,x,\""), false, 0},  // bad width
        {field(1, 0, "expression=\"3,-2\""), false, 0}, {field(1, 0, "expression=\"=\""), false, 0},
        {field(1, 0, "expression=\"3,3\""), false, 0},  // no Field1_1
        {field(1, 0, "expression=\"3,\""), true, 1},
    };
    // Each line "abcdefgh" goes to Field1 in turn, and a refused expression must end with a
    // non-empty message, not a crash.
    for (const Case& c : cases) {
        auto placed = placeLinesOnForm(linesOf("abcdefgh\r\n"), form(c.fields), {});
        EXPECT_EQ(placed.ok(), c.ok) << c.fields;
        if (placed.ok())
            EXPECT_EQ(placed->page.texts.size(), c.texts) << c.fields;
        else
            EXPECT_FALSE(placed.error().message.empty());
    }
}

TEST(FormOverlay, FirstMarkedLineSetsTheScrollTarget) {
    DisplayLineOptions o;
    o.marca = true;
    o.hits = {{'A', 2}};
    auto placed =
        placeLinesOnForm(buildDisplayLines("a\r\nb\r\n", o), form(field(1, 10) + field(2, 900)),
                         FormOverlayInput{false, makeFont("Courier New", 8), 500});
    ASSERT_TRUE(placed.ok());
    // 915 is the target; with 500 in the input, the scroll is 915 - 500 + 200 = 615.
    EXPECT_EQ(placed->scrollTarget, 11 + 900 + 4);
    EXPECT_EQ(placed->verticalScroll, 915 - 500 + 200);
}

// Blanked columns are tinted where they land: inside a whole line's field, and split between
// the pieces of a width list. Prints ask for no tint and get none.
TEST(FormOverlay, BlankedColumnsAreTintedWhereTheyLand) {
    const std::string size = "font-size=\"11\" ";  // 10 pixels a column without metrics
    const Page f = form(field(1, 10, size) + field(2, 40, size + "expression=\"5,5\"") +
                        "<field name=\"Field2_1\" left=\"200\"/>");
    PageDisplayLines lines = linesOf("SALARIO 9999 MENSAL\r\nABCDEFGHIJ\r\n");
    // Column spans are one-based: {9, 4} covers columns 9 to 12, which start 8 columns, or 80
    // pixels, into the field.
    lines.ArrPag[0].blanked = {{9, 4}};
    lines.ArrPag[1].blanked = {{4, 4}};
    FormOverlayInput input;
    input.tintBlanked = true;
    auto placed = placeLinesOnForm(lines, f, input);
    ASSERT_TRUE(placed.ok()) << placed.error().message;
    // The third area takes its top and height from the line's own field, since Field2_1 sets only
    // left.
    const std::vector<PageArea> expected = {
        {10 + 80, 10, 40, 14},  // columns 9 to 12 of field 1
        {20 + 30, 40, 20, 14},  // columns 4 and 5, in the first piece
        {200, 40, 20, 14},      // columns 6 and 7 start the second piece
    };
    ASSERT_EQ(placed->blankedAreas.size(), expected.size());
    // Tint frames are picked out by their brush colour, because the form may hold frames of its
    // own.
    std::vector<Frame> tints;
    for (const Frame& frame : placed->page.frames)
        if (frame.BrushColor == kBlankedTint) tints.push_back(frame);
    ASSERT_EQ(tints.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PageArea& a = placed->blankedAreas[i];
        EXPECT_EQ(
            std::tie(a.left, a.top, a.width, a.height),
            std::tie(expected[i].left, expected[i].top, expected[i].width, expected[i].height))
            << i;
        EXPECT_EQ(std::tie(tints[i].Left, tints[i].Top, tints[i].Width, tints[i].Height),
                  std::tie(a.left, a.top, a.width, a.height))
            << i;
    }

    auto plain = placeLinesOnForm(lines, f, {});
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(plain->blankedAreas.empty());
    // Without tintBlanked no area is recorded and no frame is added to the form's own.
    EXPECT_EQ(plain->page.frames.size(), f.frames.size());
}

}  // namespace
}  // namespace vellumark::render
