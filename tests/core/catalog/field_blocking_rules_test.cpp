/*
 * Tests TrataBloqueio and maskLine, which blank the columns a TgArrBloqCampos rule names (lines
 * LINHAI to LINHAF, 1-based column COLUNA, width TAMANHO) on the lines it covers, and
 * fieldBlockerFor, which wraps a rule list in a callable hook. Rules apply in order, each to the
 * line already masked, and maskLine also reports the blanked columns as merged ColumnSpans.
 */
#include <gtest/gtest.h>

#include "core/catalog/field_blocking_rules.h"

namespace vellumark::catalog {
namespace {

TgArrBloqCampos rule(int linhaI, int linhaF, int coluna, int tamanho) {
    TgArrBloqCampos r;
    r.LINHAI = linhaI;
    r.LINHAF = linhaF;
    r.COLUNA = coluna;
    r.TAMANHO = tamanho;
    return r;
}

TEST(TrataBloqueio, BlanksTheRuleColumnsOnItsLinesOnly) {
    const ArrayOfTgArrBloqCampos rules{rule(3, 5, 10, 4)};
    const std::string line = "ABCDEFGHIJKLMNOP";
    EXPECT_EQ(TrataBloqueio(rules, line, 4), "ABCDEFGHI    NOP");
    EXPECT_EQ(TrataBloqueio(rules, line, 3), "ABCDEFGHI    NOP");
    EXPECT_EQ(TrataBloqueio(rules, line, 5), "ABCDEFGHI    NOP");
    EXPECT_EQ(TrataBloqueio(rules, line, 2), line);
    EXPECT_EQ(TrataBloqueio(rules, line, 6), line);
}

TEST(TrataBloqueio, EdgeWidthsAndShortLines) {
    struct Case {
        TgArrBloqCampos rule;
        std::string in, out;
    } cases[] = {
        {rule(1, 1, 3, 0), "ABCDE", "AB CDE"},  // width 0 inserts one blank
        {rule(1, 1, 8, 2), "ABC", "ABC  "},     // short line: blanks appended
        {rule(1, 1, 4, 2), "ABCD", "ABC  "},    // field runs past the end
        {rule(1, 1, 1, 3), "ABCDE", "   DE"},
        {rule(1, 1, -5, -2), "AB", " AB"},  // nonsense codes do not crash
    };
    for (const Case& c : cases) EXPECT_EQ(TrataBloqueio({c.rule}, c.in, 1), c.out) << c.in;
}

// The width-0 rule inserts a blank at column 2 ("X YZ"), then the second blanks columns 1 and 2,
// giving "  YZ".
TEST(TrataBloqueio, RulesApplyInOrderToTheMaskedLine) {
    const ArrayOfTgArrBloqCampos rules{rule(1, 9, 2, 0), rule(1, 9, 1, 2)};
    EXPECT_EQ(TrataBloqueio(rules, "XYZ", 1), "  YZ");
}

TEST(TrataBloqueio, NamesTheBlankedColumnsOfTheMaskedLine) {
    using Spans = std::vector<render::ColumnSpan>;
    struct Case {
        ArrayOfTgArrBloqCampos rules;
        std::string in;
        Spans spans;
    } cases[] = {
        {{rule(1, 1, 3, 2)}, "ABCDEF", {{3, 2}}},
        {{rule(1, 1, 8, 2)}, "ABC", {{4, 2}}},  // blanks appended to a short line
        {{rule(2, 2, 3, 2)}, "ABCDEF", {}},     // another line's rule
        // A later width-0 rule inserts a blank before an earlier span, which moves right.
        {{rule(1, 1, 5, 2), rule(1, 1, 2, 0)}, "ABCDEFGH", {{2, 1}, {6, 2}}},
        // Rules that touch or overlap come out as one span.
        {{rule(1, 1, 2, 2), rule(1, 1, 4, 2)}, "ABCDEFGH", {{2, 4}}},
        {{rule(1, 1, 2, 4), rule(1, 1, 3, 1)}, "ABCDEFGH", {{2, 4}}},
    };
    for (const Case& c : cases) {
        // Starts with a stale span, showing maskLine replaces the list rather than appending.
        Spans spans{{99, 1}};  // what was there before is replaced
        const std::string masked = maskLine(c.rules, c.in, 1, &spans);
        EXPECT_EQ(masked, TrataBloqueio(c.rules, c.in, 1)) << c.in;
        EXPECT_EQ(spans, c.spans) << c.in << " -> " << masked;
        // Each reported span must be all blanks in the masked line.
        for (const render::ColumnSpan& span : spans) {
            EXPECT_EQ(masked.substr(static_cast<std::size_t>(span.first - 1),
                                    static_cast<std::size_t>(span.count)),
                      std::string(static_cast<std::size_t>(span.count), ' '))
                << c.in;
        }
    }
}

TEST(FieldBlocker, NoRulesMeansNoHookAndTheHookKeepsItsOwnCopy) {
    EXPECT_FALSE(fieldBlockerFor({}));
    ArrayOfTgArrBloqCampos rules{rule(2, 2, 1, 1)};
    auto blocker = fieldBlockerFor(rules);
    rules.clear();
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker("AB", 2), " B");
    EXPECT_EQ(blocker("AB", 1), "AB");
    std::vector<render::ColumnSpan> spans;
    EXPECT_EQ(blocker.mask("AB", 2, spans), " B");
    EXPECT_EQ(spans, (std::vector<render::ColumnSpan>{{1, 1}}));
}

}  // namespace
}  // namespace vellumark::catalog
