/*
 * Pins the text forms the PDF writer uses for numbers, colours, font resources, strings and dates.
 * Numbers always carry three decimals, and each case fixes which operator or font resource a given
 * input gets.
 */
#include "core/export/pdf_primitives.h"

#include <gtest/gtest.h>

namespace vellumark::exporting {
namespace {

TEST(PdfPrimitives, FormatPDFReal) {
    // Rounded to three decimals, so 96 / 72 gives 1.333.
    EXPECT_EQ(FormatPDFReal(0.75), "0.750");
    EXPECT_EQ(FormatPDFReal(1), "1.000");
    EXPECT_EQ(FormatPDFReal(72.0 / 96), "0.750");
    EXPECT_EQ(FormatPDFReal(96.0 / 72), "1.333");
    EXPECT_EQ(FormatPDFReal(1234567.5), "1234567.500");
}

TEST(PdfPrimitives, ColourOperators) {
    // Equal red, green and blue use the one-value grey operator, G or g by the case of the name
    // passed; 128 / 255 rounds to 0.502 and 51 / 255 to 0.200.
    EXPECT_EQ(PDFColorOp(render::kBlack, "RG"), "0.000 G\r\n");
    EXPECT_EQ(PDFColorOp(render::kWhite, "rg"), "1.000 g\r\n");
    EXPECT_EQ(PDFColorOp(render::rgb(128, 128, 128), "RG"), "0.502 G\r\n");
    EXPECT_EQ(PDFColorOp(render::kYellow, "rg"), "1.000 1.000 0.000 rg\r\n");
    EXPECT_EQ(PDFColorOp(render::rgb(255, 0, 51), "RG"), "1.000 0.000 0.200 RG\r\n");
    // The top byte is ignored.
    EXPECT_EQ(PDFColorOp(0xFF000000u, "RG"), "0.000 G\r\n");
}

TEST(PdfPrimitives, FontSelection) {
    struct Case {
        const char* name;
        int style;
        const char* font;
    } cases[] = {
        {"Courier New", 0, "/F1"},    {"Arial", 0, "/F2"},    {"Times New Roman", 0, "/F3"},
        {"Tahoma", 0, "/F2"},         {"courier", 1, "/F11"}, {"Arial Black", 1, "/F21"},
        {"Times", 1, "/F31"},         {"Tahoma", 1, "/F21"},  {"Symbol", 1, "/F4"},
        {"Courier Symbol", 0, "/F4"},
    };
    // Names containing Courier map to /F1 and Times to /F3, otherwise /F2; style 1 moves each to
    // /F11, /F21 or /F31; a name with Symbol gets /F4 whatever the style, even beside Courier;
    // case is ignored.
    for (const Case& c : cases) EXPECT_EQ(SelectPDFFont(c.name, c.style), c.font) << c.name;
}

TEST(PdfPrimitives, StringEscapes) {
    // Backslash and both parentheses get a backslash, CR, LF and tab become \r, \n and \t, and
    // other bytes such as 0xE7 pass unchanged.
    EXPECT_EQ(PDFString("("), "(\\()");
    EXPECT_EQ(PDFString("a\\b)c\r\n\t"), "(a\\\\b\\)c\\r\\n\\t)");
    EXPECT_EQ(PDFString("Pre\xE7o"), "(Pre\xE7o)");
    EXPECT_EQ(PDFString(""), "()");
}

TEST(PdfPrimitives, DatesAndZones) {
    // A suffix appears only when both flags are true; the minutes count the opposite way to the
    // offset, so 180 gives -03'00' and -330 gives +05'30'.
    EXPECT_EQ(zoneSuffix({true, true, 0}), "Z");
    EXPECT_EQ(zoneSuffix({true, true, 180}), "-03'00'");
    EXPECT_EQ(zoneSuffix({true, true, -330}), "+05'30'");
    EXPECT_EQ(zoneSuffix({true, false, 180}), "");
    EXPECT_EQ(zoneSuffix({false, true, 180}), "");
    // The date is D: and fourteen digits followed by the suffix, all inside parentheses.
    EXPECT_EQ(PDFDateString({2024, 1, 2, 3, 4, 5}, "Z"), "(D:20240102030405Z)");
    EXPECT_EQ(PDFDateString({1999, 12, 31, 23, 59, 58}, ""), "(D:19991231235958)");
}

}  // namespace
}  // namespace vellumark::exporting
