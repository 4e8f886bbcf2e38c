/*
 * Tests small shared routines: infix-to-postfix conversion and operator precedence, the TPilha
 * stack of variant values, zero padding and blank removal, descending ordinal order, report path
 * names, the temp directory taken from environment variables, and CP1252 to UTF-8 conversion both
 * ways. The temp-directory test changes the process environment and puts the saved values back at
 * its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/common/cp1252.h"
#include "core/common/paths.h"
#include "core/common/pilha.h"
#include "core/common/postfix.h"
#include "core/common/text_routines.h"

namespace vellumark::common {
namespace {

// Operands are single upper-case letters; lower-case letters and spaces are dropped ("a + B" gives
// "B+"), an unclosed "(" reaches the output and a stray ")" has no effect.
TEST(PostfixTest, ConvertsByPrecedenceAndParentheses) {
    struct Case {
        const char* infix;
        const char* postfix;
    };
    for (const Case& c : std::vector<Case>{{"A+B*C", "ABC*+"},
                                           {"(A+B)*C", "AB+C*"},
                                           {"A-B-C", "ABC--"},
                                           {"(A+B", "AB+("},
                                           {"A+B)*C", "AB+C*"},
                                           {"a + B", "B+"},
                                           {"A^B^C", "ABC^^"},
                                           {"A*B+C", "AB*C+"}}) {
        EXPECT_EQ(toPostfix(c.infix), c.postfix) << c.infix;
    }
}

// Anything that is not an operator, the empty string included, has precedence 0.
TEST(PostfixTest, PrecedenceOfEachOperator) {
    EXPECT_EQ(operatorPrecedence("("), 1);
    EXPECT_EQ(operatorPrecedence("-"), 2);
    EXPECT_EQ(operatorPrecedence("/"), 3);
    EXPECT_EQ(operatorPrecedence("^"), 4);
    EXPECT_EQ(operatorPrecedence("A"), 0);
    EXPECT_EQ(operatorPrecedence(""), 0);
}

// Popping or peeking an empty stack gives integer zero rather than failing; contains compares
// values.
TEST(PilhaTest, EmptyStackGivesIntegerZero) {
    TPilha stack;
    EXPECT_EQ(stack.pop(), PilhaValue(std::int64_t{0}));
    EXPECT_EQ(stack.peek(), PilhaValue(std::int64_t{0}));
    EXPECT_EQ(stack.count(), 0);
    stack.push(std::string("A"));
    stack.push(true);
    EXPECT_TRUE(stack.contains(std::string("A")));
    EXPECT_FALSE(stack.contains(std::string("B")));
    EXPECT_EQ(stack.pop(), PilhaValue(true));
    EXPECT_EQ(stack.count(), 1);
    stack.clear();
    EXPECT_EQ(stack.count(), 0);
}

// A value wider than the width becomes that many asterisks; removeBlanks removes every space,
// inner ones too.
TEST(TextRoutinesTest, ZeroPaddedFillsOrOverflowsToAsterisks) {
    EXPECT_EQ(zeroPadded(7, 3), "007");
    EXPECT_EQ(zeroPadded(1234, 3), "***");
    EXPECT_EQ(zeroPadded(123, 3), "123");
    EXPECT_EQ(removeBlanks(" a b  c "), "abc");
}

// Returns -1 when the first item sorts before the second in descending byte order: 'b' (0x62)
// above 'B' (0x42), and 0xE9 above 'b' because bytes compare unsigned.
TEST(TextRoutinesTest, DescendingOrderIsOrdinalAndCaseSensitive) {
    std::vector<std::string> list{"b", "B", "b", "\xE9"};
    EXPECT_EQ(descendingOrder(list, 0, 1), -1);  // 'b' > 'B'
    EXPECT_EQ(descendingOrder(list, 1, 0), 1);
    EXPECT_EQ(descendingOrder(list, 0, 2), 0);
    EXPECT_EQ(descendingOrder(list, 3, 0), -1);  // bytes above 127 sort as unsigned
}

// The base name drops the folder at either separator and only the last period's extension;
// pathFromOutside turns backslashes into slashes.
TEST(PathsTest, ReportBaseNameTakesEitherSeparatorAndLastPeriod) {
    EXPECT_EQ(reportBaseName("D:\\REL\\VENDAS01.DAT"), "VENDAS01");
    EXPECT_EQ(reportBaseName("/arq/rel/VENDAS.2013.DAT"), "VENDAS.2013");
    EXPECT_EQ(reportBaseName("SEMPONTO"), "SEMPONTO");
    EXPECT_EQ(pathFromOutside("a\\b/c").string(), "a/b/c");
}

// An empty TEMP is skipped, TMP gets a trailing slash added, TMPDIR already ending in '/' is kept,
// and "/tmp/" is the last resort; values are copied into strings first because setenv may
// invalidate getenv's pointers.
TEST(PathsTest, TempDirectoryFallsBackThroughTheVariables) {
    const char* saved[] = {std::getenv("TEMP"), std::getenv("TMP"), std::getenv("TMPDIR")};
    std::string keep[3];
    for (int i = 0; i < 3; ++i) keep[i] = saved[i] ? saved[i] : "";
    setenv("TEMP", "", 1);
    setenv("TMP", "/work", 1);
    EXPECT_EQ(tempDirectory(), "/work/");
    unsetenv("TMP");
    setenv("TMPDIR", "/var/tmp/", 1);
    EXPECT_EQ(tempDirectory(), "/var/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(tempDirectory(), "/tmp/");
    const char* names[] = {"TEMP", "TMP", "TMPDIR"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

// Accented letters and the CP1252 range 0x80-0x9F round-trip through UTF-8; a character CP1252
// lacks and a truncated UTF-8 sequence each become "?".
TEST(Cp1252Test, RoundTripsAccentsAndTheHighControlRange) {
    std::string cp = "Relat\xF3rio \x80 \x93x\x94";
    std::string utf8 = cp1252ToUtf8(cp);
    EXPECT_EQ(utf8, "Relatório € “x”");
    EXPECT_EQ(utf8ToCp1252(utf8), cp);
    EXPECT_EQ(utf8ToCp1252("日"), "?");
    EXPECT_EQ(utf8ToCp1252("\xC3"), "?");  // truncated sequence
}

}  // namespace
}  // namespace vellumark::common
