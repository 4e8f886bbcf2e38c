// The columns the service says it blanked: what it writes is what the viewer reads, and a
// line the viewer would show differently names nothing.
#include "core/remote/blanked_columns.h"

#include <gtest/gtest.h>

#include "core/remote/masked_page.h"

namespace vellumark::remote {
namespace {

using render::ColumnSpan;

// Blanks columns 9 to 12 of line 2 and column 1 to 2 and 6 of line 3.
render::FieldBlocker salaryRules() {
    return render::FieldBlocker(
        [](const std::string& line, int number, std::vector<ColumnSpan>* blanked) {
            std::vector<ColumnSpan> spans;
            if (number == 2) spans = {{9, 4}};
            if (number == 3) spans = {{1, 2}, {6, 1}};
            std::string shown = line;
            for (const ColumnSpan& s : spans) {
                const auto from = static_cast<std::size_t>(s.first - 1);
                if (from < shown.size())
                    shown.replace(from, static_cast<std::size_t>(s.count),
                                  static_cast<std::size_t>(s.count), ' ');
            }
            if (blanked) *blanked = spans;
            return shown;
        });
}

TEST(BlankedColumns, WhatTheServerWritesTheViewerReads) {
    const std::string page = "NOME JOSE\r\nSALARIO 9999 MENSAL\r\nABCDEFGH\r\n";
    const store::ReportFlags flags{false, false, false};
    auto masked = maskedPageBytes(page, flags, salaryRules(), 1);
    ASSERT_TRUE(masked.ok());
    const std::string text = maskedPageBlankedColumns(page, *masked, flags, salaryRules());
    EXPECT_EQ(text, "2:9+4;3:1+2,6+1");
    auto read = readBlankedColumns(text);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const PageBlankedColumns expected = {{}, {{9, 4}}, {{1, 2}, {6, 1}}};
    EXPECT_EQ(*read, expected);
    // Without rules nothing is blanked and nothing is said.
    EXPECT_EQ(maskedPageBlankedColumns(page, page, flags, {}), "");
    EXPECT_TRUE(readBlankedColumns("")->empty());
}

TEST(BlankedColumns, ALineShownOtherwiseNamesNothing) {
    const std::string page = "NOME JOSE\r\nSALARIO 9999 MENSAL\r\n";
    const store::ReportFlags flags{false, false, false};
    // The viewer would show a different second line: no columns are named for it.
    EXPECT_EQ(maskedPageBlankedColumns(page, "NOME JOSE\r\nOUTRA COISA\r\n", flags, salaryRules()),
              "");
}

TEST(BlankedColumns, MalformedTextsAreRefused) {
    const std::string tooLong(kMaxBlankedColumnsText + 1, '1');
    for (const std::string& text :
         {std::string("2"), std::string("2:"), std::string("2:9"), std::string("2:9+"),
          std::string("0:1+1"), std::string("514:1+1"), std::string("3:1+1;2:1+1"),
          std::string("2:1+1;2:3+1"), std::string("2:0+1"), std::string("2:1+0"),
          std::string("2:1+1;"), std::string("2:1+1,"), std::string("2:1+99999999"),
          std::string("2:-1+1"), std::string(" 2:1+1"), std::string("2:1+1x"), tooLong}) {
        EXPECT_FALSE(readBlankedColumns(text).ok()) << text.substr(0, 20);
    }
}

TEST(BlankedColumns, TheRecordKeepsEachPagesTextAndForgetsBadOnes) {
    ServiceBlanks blanks;
    blanks.record(1, "1:3+2");
    blanks.record(2, "garbage");
    blanks.record(3, "");
    EXPECT_EQ(blanks.of(1), (PageBlankedColumns{{{3, 2}}}));
    EXPECT_TRUE(blanks.of(2).empty());
    EXPECT_TRUE(blanks.of(3).empty());
    EXPECT_TRUE(blanks.of(4).empty());
    blanks.record(1, "");
    EXPECT_TRUE(blanks.of(1).empty());
}

}  // namespace
}  // namespace vellumark::remote
