/*
 * Tests buildDisplayLines, which turns a page's bytes into display rows in ArrPag and a pageText
 * of CRLF-ended lines. Options set the band colour, expansion of blank runs, carriage control for
 * 133-column reports, hit marking, and a blocker that rewrites each line. Rows stop at 513, with
 * lineLimitExceeded set past that. Passing the size budget drops the whole output.
 */
#include "core/render/display_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumark::render {
namespace {

// The colour given to every second row.
constexpr Colour kBand = 0xC0FFC0;

std::string pageOf(int lines) {
    std::string page;
    for (int i = 1; i <= lines; ++i) page += "L" + std::to_string(i) + "\r\n";
    return page;
}

// Trims trailing blanks only. An all-blank line gives npos + 1, which is 0, so it trims to an
// empty string.
std::string trimmed(const std::string& s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

DisplayLineOptions banded(bool cc = false) {
    DisplayLineOptions o;
    o.bandColour = kBand;
    o.report133CC = cc;
    return o;
}

TEST(DisplayLines, FinalByteIsNotRead) {
    // Two CRLF lines fill rows 0 and 1, and ILinha is 1.
    auto whole = buildDisplayLines("AAA\r\nBBB\r\n", banded());
    EXPECT_EQ(whole.ILinha, 1);
    EXPECT_EQ(trimmed(whole.ArrPag[1].LinhaRel), "BBB");

    // Without the final line feed the carriage return is the unread byte: BBB never completes.
    auto cut = buildDisplayLines("AAA\r\nBBB\r", banded());
    EXPECT_EQ(cut.ILinha, 1);
    EXPECT_FALSE(cut.ArrPag[1].Active);
    EXPECT_EQ(cut.ArrPag[1].LinhaRel, "");
}

TEST(DisplayLines, LimitOf513Lines) {
    auto full = buildDisplayLines(pageOf(513), banded());
    EXPECT_FALSE(full.lineLimitExceeded);
    EXPECT_EQ(full.lineCount(), 513);
    EXPECT_EQ(trimmed(full.ArrPag[512].LinhaRel), "L513");

    // One line over the limit sets the flag and keeps only 512 rows, not 513.
    auto over = buildDisplayLines(pageOf(514), banded());
    EXPECT_TRUE(over.lineLimitExceeded);
    EXPECT_EQ(over.lineCount(), 512);
    EXPECT_EQ(trimmed(over.ArrPag[511].LinhaRel), "L512");

    auto far = buildDisplayLines(pageOf(2000), banded());
    EXPECT_TRUE(far.lineLimitExceeded);
    EXPECT_EQ(far.lineCount(), 512);
}

TEST(DisplayLines, BlankRuns) {
    DisplayLineOptions o = banded();
    o.comprimeBrancos = true;
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {std::string("\x80\x05") + "A\r\n", std::string(5, ' ') + "A"},
        {std::string("\x80\x00", 2) + "A\r\n", std::string(256, ' ') + "A"},
        {std::string("\x85") + "A\r\n", std::string(5, ' ') + "A"},
        {std::string("\xFF") + "A\r\n", std::string(127, ' ') + "A"},
    };
    for (const Case& c : cases) {
        auto lines = buildDisplayLines(c.bytes, o);
        EXPECT_EQ(trimmed(lines.ArrPag[0].LinhaRel), c.expected);
    }
    // Without blank compression high bytes are characters.
    auto plain = buildDisplayLines(
        "\x85"
        "A\r\n",
        banded());
    EXPECT_EQ(trimmed(plain.ArrPag[0].LinhaRel),
              "\x85"
              "A");
}

TEST(DisplayLines, BandsAlternateAndPadTo133) {
    auto lines = buildDisplayLines(pageOf(3), banded());
    // Rows alternate white and band, starting with white, each padded to 133 columns in black. A
    // longer line is kept whole.
    EXPECT_EQ(lines.ArrPag[0].CorDeFundo, kWhite);
    EXPECT_EQ(lines.ArrPag[1].CorDeFundo, kBand);
    EXPECT_EQ(lines.ArrPag[2].CorDeFundo, kWhite);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines.ArrPag[i].LinhaRel.size(), 133u);
        EXPECT_EQ(lines.ArrPag[i].CorDaFonte, kBlack);
        EXPECT_TRUE(lines.ArrPag[i].Active);
    }
    EXPECT_FALSE(lines.ArrPag[3].Active);
    std::string longLine(200, 'x');
    EXPECT_EQ(buildDisplayLines(longLine + "\r\n", banded()).ArrPag[0].LinhaRel, longLine);
}

TEST(DisplayLines, CarriageControlInsertsBlankLines) {
    // With report133CC the first byte is carriage control and is shown as a blank. "0" yields a
    // blank row carrying '0' before BBB, which then carries ' '. "-" stays on CCC, with a blank
    // row after it before DDD. Four lines become six rows.
    auto lines = buildDisplayLines("1AAA\r\n0BBB\r\n-CCC\r\n DDD\r\n", banded(true));
    ASSERT_EQ(lines.lineCount(), 6);
    const std::string blank(133, ' ');
    EXPECT_EQ(trimmed(lines.ArrPag[0].LinhaRel), " AAA");
    EXPECT_EQ(lines.ArrPag[0].ComandoDeCarro, '1');
    EXPECT_EQ(lines.ArrPag[1].LinhaRel, blank);
    EXPECT_EQ(lines.ArrPag[1].ComandoDeCarro, '0');
    EXPECT_EQ(trimmed(lines.ArrPag[2].LinhaRel), " BBB");
    EXPECT_EQ(lines.ArrPag[2].ComandoDeCarro, ' ');
    EXPECT_EQ(trimmed(lines.ArrPag[3].LinhaRel), " CCC");
    EXPECT_EQ(lines.ArrPag[3].ComandoDeCarro, '-');
    EXPECT_EQ(lines.ArrPag[4].LinhaRel, blank);
    EXPECT_EQ(trimmed(lines.ArrPag[5].LinhaRel), " DDD");
    // Banding continues across the inserted lines.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lines.ArrPag[i].CorDeFundo, i % 2 ? kBand : kWhite) << i;
    // Each padded row is 133 characters plus CRLF, which makes 135 bytes.
    EXPECT_EQ(lines.pageText.substr(0, 2 * 135),
              " AAA" + std::string(129, ' ') + "\r\n" + blank + "\r\n");
}

TEST(DisplayLines, CarriageControlBlankLinesNeverPassTheLastSlot) {
    // After 512 lines, "-LAST" and "0LAST" still take the 513th slot, with no inserted blank past
    // it and no limit flag.
    std::string page = pageOf(512) + "-LAST\r\n";
    auto lines = buildDisplayLines(page, banded(true));
    EXPECT_EQ(lines.lineCount(), 513);
    EXPECT_FALSE(lines.lineLimitExceeded);
    EXPECT_EQ(trimmed(lines.ArrPag[512].LinhaRel), " LAST");

    auto zero = buildDisplayLines(pageOf(512) + "0LAST\r\n", banded(true));
    EXPECT_EQ(zero.lineCount(), 513);
    EXPECT_EQ(trimmed(zero.ArrPag[512].LinhaRel), " LAST");
}

TEST(DisplayLines, HitsMarkLinesAndFields) {
    DisplayLineOptions o = banded();
    o.marca = true;
    o.hits = {{'C', 2}, {'L', 3}, {'A', 900}};
    auto lines = buildDisplayLines(pageOf(4), o);
    EXPECT_TRUE(lines.MarcaAtu);
    EXPECT_FALSE(lines.ArrPag[0].TemPesquisa);
    EXPECT_TRUE(lines.ArrPag[1].TemPesquisa);
    EXPECT_TRUE(lines.ArrPag[1].CamposT[3]);
    EXPECT_FALSE(lines.ArrPag[1].CamposT[1]);
    // A letter beyond J marks its line only.
    EXPECT_TRUE(lines.ArrPag[2].TemPesquisa);
    EXPECT_EQ(lines.ArrPag[2].CamposT, FieldFlags{});
    EXPECT_TRUE(lines.ArrBol[2] && lines.ArrBol[3] && !lines.ArrBol[1]);
    // With marks only lines of the band colour are padded.
    EXPECT_EQ(lines.ArrPag[0].LinhaRel, "L1");
    EXPECT_EQ(lines.ArrPag[1].LinhaRel.size(), 133u);
    // Marked lines carry the code-1 prefix in the page text.
    EXPECT_EQ(lines.pageText.substr(0, 4), "L1\r\n");
    EXPECT_EQ(lines.pageText.substr(4, 3), "\x01L2");
}

TEST(DisplayLines, HitsFollowReportLinesAcrossInsertedBlanks) {
    DisplayLineOptions o = banded(true);
    o.marca = true;
    o.hits = {{'B', 2}};
    auto lines = buildDisplayLines(" AAA\r\n0BBB\r\n", o);
    EXPECT_FALSE(lines.ArrPag[1].TemPesquisa);  // the inserted blank line
    EXPECT_TRUE(lines.ArrPag[2].TemPesquisa);
    EXPECT_TRUE(lines.ArrPag[2].CamposT[2]);
}

TEST(DisplayLines, EmptyAndTinyPages) {
    // An empty page, a lone LF, and \x80 without its count byte all give no active row and an
    // empty pageText.
    for (std::string bytes : {std::string(), std::string("\n"), std::string("\x80", 1)}) {
        DisplayLineOptions o = banded(true);
        o.comprimeBrancos = true;
        auto lines = buildDisplayLines(bytes, o);
        EXPECT_EQ(lines.ILinha, 0);
        EXPECT_FALSE(lines.ArrPag[0].Active);
        EXPECT_TRUE(lines.pageText.empty());
    }
}

// Blanks columns 5 to 8 of line 2, as a salary rule would.
FieldBlocker salaryOfLine2() {
    return [](const std::string& line, int number) {
        std::string out = line;
        if (number == 2 && out.size() >= 8) out.replace(4, 4, 4, ' ');
        return out;
    };
}

TEST(DisplayLines, BlockerMasksEveryCopyOfTheLine) {
    DisplayLineOptions o = banded(true);
    o.blocker = salaryOfLine2();
    // Line 2 is overprinted (a CR inside the spool line); "0" inserts a blank line before
    // line 3, so masking must follow display lines, not report lines.
    auto lines = buildDisplayLines(" AAA1111\r\n NAM9999\r NAM9999\r\n0CCC7777\r\n", o);
    ASSERT_EQ(lines.ILinha, 3);
    EXPECT_EQ(trimmed(lines.ArrPag[1].LinhaRel), " NAM");
    EXPECT_EQ(trimmed(lines.ArrPag[3].LinhaRel), " CCC7777");
    EXPECT_EQ(lines.pageText.find("9999"), std::string::npos) << lines.pageText;
    EXPECT_NE(lines.pageText.find("1111"), std::string::npos);
}

TEST(DisplayLines, PagesPastTheOutputBudgetComeOutEmpty) {
    DisplayLineOptions blanks;
    blanks.comprimeBrancos = true;
    // Each 0xFF expands to 127 blanks, so this many of them pass kMaxDisplayLineWidth. manyPieces
    // has one CR more than kMaxPageTextBytes / kReportLineWidth.
    const std::string wide(kMaxDisplayLineWidth / 127 + 1, '\xFF');
    const std::string manyPieces(kMaxPageTextBytes / kReportLineWidth + 1, '\r');
    struct Case {
        std::string page;
        bool overBudget;
    } cases[] = {
        {wide + "\r\n", true},
        {std::string(kMaxDisplayLineWidth + 1, 'x') + "\r\n", true},
        {std::string(kMaxDisplayLineWidth, 'x') + "\r\n", false},
        {manyPieces + "\n\n", true},
    };
    for (const Case& c : cases) {
        auto lines = buildDisplayLines(c.page, blanks);
        EXPECT_EQ(lines.budgetExceeded, c.overBudget) << c.page.size();
        // Over budget, everything is dropped: ILinha is 0, pageText is empty, and row 0 holds no
        // text.
        if (c.overBudget) {
            EXPECT_EQ(lines.ILinha, 0);
            EXPECT_TRUE(lines.pageText.empty());
            EXPECT_TRUE(lines.ArrPag[0].LinhaRel.empty());
        }
    }
}

}  // namespace
}  // namespace vellumark::render
