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

TEST(TrataBloqueio, RulesApplyInOrderToTheMaskedLine) {
    const ArrayOfTgArrBloqCampos rules{rule(1, 9, 2, 0), rule(1, 9, 1, 2)};
    EXPECT_EQ(TrataBloqueio(rules, "XYZ", 1), "  YZ");
}

TEST(FieldBlocker, NoRulesMeansNoHookAndTheHookKeepsItsOwnCopy) {
    EXPECT_FALSE(fieldBlockerFor({}));
    ArrayOfTgArrBloqCampos rules{rule(2, 2, 1, 1)};
    auto blocker = fieldBlockerFor(rules);
    rules.clear();
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker("AB", 2), " B");
    EXPECT_EQ(blocker("AB", 1), "AB");
}

}  // namespace
}  // namespace vellumark::catalog
