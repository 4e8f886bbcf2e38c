// The screens answer from page bytes what laying the page out would show: never "no" where
// the layout holds the piece or passes the budget, and "no" for plain pages without it.
#include "core/render/line_screen.h"

#include <gtest/gtest.h>

#include <cctype>

namespace vellumark::render {
namespace {

// Reference for the screens. It scans only the first lineCount entries of the laid-out lines and
// upper-cases each one byte by byte when asked, then reports true at the first line that contains
// the piece. A piece split over two laid-out lines never counts as held.
bool layoutHolds(const DisplayLineTexts& lines, const std::string& piece, bool upper) {
    for (int i = 0; i < lines.lineCount; ++i) {
        std::string line = lines.lines[static_cast<std::size_t>(i)];
        if (upper) {
            for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (line.find(piece) != std::string::npos) return true;
    }
    return false;
}

// Each case is checked two ways. First the screens must give the listed answers. Then the real
// layout is built, and any "yes" it gives must also be "yes" from the screens: if it holds the
// piece, mayShow must be true, and if it exceeds the budget, mayPass must be true.
TEST(LineScreen, SaysNoOnlyWhereTheLayoutAgrees) {
    ByteFold upper{};
    // Fold table given to mayShowPiece for the upper-case cases: entry b holds std::toupper(b),
    // matching what layoutHolds does to each line.
    for (std::size_t b = 0; b < upper.size(); ++b) {
        upper[b] = static_cast<char>(std::toupper(static_cast<int>(b)));
    }
    std::string overprints;
    // 130000 overprinted "A\r" pairs make 260000 bytes with no line feed; "page text over its
    // size" expects the budget screen to say yes without blank-run compression.
    for (int i = 0; i < 130000; ++i) overprints += "A\r";
    std::string countBytes;  // each run's count byte is a carriage return
    for (int i = 0; i < 700; ++i) countBytes += "\x80\r";
    std::string shortRunLines;
    // Each line carries one 0xFF. Unlike the 70 in "one line over the width", that keeps every
    // line narrow, so the many such bytes across the page must not make the budget screen say yes.
    for (int i = 0; i < 100; ++i) shortRunLines += "X\xFF\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string piece;
        // blankRuns sets comprimeBrancos, upperCase passes the fold table, and masked installs a
        // blocker.
        bool blankRuns, upperCase, masked;
        bool mayShow, mayPass;  // what the screens must answer
    };
    const std::vector<Case> cases = {
        {"in a line", "AB\r\nCD TOTAL\r\n", "TOTAL", false, false, false, true, false},
        {"in no line", "AB\r\nCD TOTAL\r\n", "XYZZY", false, false, false, false, false},
        {"after a blank run", "CONTA\x83SALDO\r\n", "SALDO", true, false, false, true, false},
        {"not across a blank run", "CONTA\x83SALDO\r\n", "CONTASALDO", true, false, false, false,
         false},
        {"joined across a line feed", "AB\nCD\r\n", "ABCD", false, false, false, true, false},
        {"a run's count byte is no line end", "AB\x80\rCD\r\n", "CD", true, false, false, true,
         false},
        {"in upper case", "conta 12\r\n", "CONTA", false, true, false, true, false},
        {"not in upper case", "conta 12\r\n", "CONTA", false, false, false, false, false},
        {"a blocker may write anything", "AB\r\n", "XYZZY", false, false, true, true, true},
        {"one line over the width", std::string(70, '\xFF') + "\r\n", "XYZZY", true, false, false,
         false, true},
        {"count bytes that look like line ends", countBytes, "XYZZY", true, false, false, false,
         true},
        {"wide page of narrow lines", shortRunLines, "XYZZY", true, false, false, false, false},
        {"page text over its size", overprints, "XYZZY", false, false, false, false, true},
    };
    // scratch and lines are reused from case to case, as buildDisplayLineTexts and mayShowPiece
    // get the same objects each time.
    std::string scratch;
    DisplayLineTexts lines;
    for (const Case& c : cases) {
        DisplayLineOptions options;
        options.comprimeBrancos = c.blankRuns;
        // The blocker returns each line unchanged. The "a blocker may write anything" case still
        // expects both screens to say yes, so having a blocker at all is enough.
        if (c.masked) options.blocker = [](const std::string& line, int) { return line; };
        const bool mayShow =
            mayShowPiece(c.bytes, options, c.piece, c.upperCase ? &upper : nullptr, scratch);
        const bool mayPass = mayPassOutputBudget(c.bytes, options);
        EXPECT_EQ(mayShow, c.mayShow) << c.name;
        EXPECT_EQ(mayPass, c.mayPass) << c.name;
        buildDisplayLineTexts(c.bytes, options, lines);
        // These checks only go one way: the screens may say yes where the layout says no, never
        // the reverse.
        if (layoutHolds(lines, c.piece, c.upperCase)) EXPECT_TRUE(mayShow) << c.name;
        if (lines.budgetExceeded) EXPECT_TRUE(mayPass) << c.name;
    }
}

}  // namespace
}  // namespace vellumark::render
