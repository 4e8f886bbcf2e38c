// Text find over display lines built by the one masked builder, with its ranges, results
// mode, continuation and restart.
#include <gtest/gtest.h>

#include <map>

#include "core/search/text_find.h"
#include "tests/core/search/scripted_answers.h"

namespace vellumark::search {
namespace {

class TextFindTest : public ::testing::Test {
  protected:
    FindPageReader reader() {
        return [this](std::int32_t page, render::PageDisplayLines& out) {
            render::DisplayLineOptions options;
            options.blocker = blocker;
            out = render::buildDisplayLines(pages[page], options);
            return common::Status(common::Ok{});
        };
    }
    FindOutcome find(const FindBoxes& boxes, bool fresh,
                     const std::vector<TgRegPsq>* hitPages = nullptr) {
        return finder.search(boxes, fresh, static_cast<std::int32_t>(pages.size()), hitPages,
                             reader(), interaction);
    }
    static std::string where(const FindOutcome& o) {
        if (o.kind != FindOutcome::Kind::kFound) return o.message;
        return std::to_string(o.position) + "/" + std::to_string(o.page) + ":" +
               std::to_string(o.lineIndex + 1) + ":" + std::to_string(o.column);
    }

    std::map<std::int32_t, std::string> pages = {
        {1, "CABECALHO\r\nITEM 1\r\n"},
        {2, "ITEM 2\r\n  TOTAL 10\r\nSUBTOTAL 5\r\n"},
        {3, "TOTAL 30 TOTAL\r\n"},
        {4, "NADA\r\n"},
    };
    render::FieldBlocker blocker;
    TextFind finder;
    ScriptedAnswers interaction;
};

TEST_F(TextFindTest, FindsTheFirstOccurrenceThenGoesOnLineByLine) {
    FindBoxes boxes{"TOTAL"};
    EXPECT_EQ(where(find(boxes, true)), "2/2:2:3");
    EXPECT_EQ(where(find(boxes, false)), "2/2:3:4");
    EXPECT_EQ(where(find(boxes, false)), "3/3:1:1");  // first occurrence of the line only
    EXPECT_EQ(where(find(boxes, false)), "Fim da pesquisa...");
    // The restart rule: the next click starts from the first page again.
    EXPECT_EQ(where(find(boxes, false)), "2/2:2:3");
}

TEST_F(TextFindTest, RangesOfPagesLinesAndColumn) {
    struct Case {
        FindBoxes boxes;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {{"TOTAL", "*", "*", "*", "*", "3"}, "2/2:2:3"},
             {{"TOTAL", "*", "*", "*", "*", "5"}, "Fim da pesquisa..."},
             {{"TOTAL", "*", "*", "*", "*", "10"}, "3/3:1:10"},
             {{"TOTAL", "10", "3", "*", "*", "*"}, "3/3:1:1"},  // first page lowered to the last
             {{"NADA", "*", "99", "*", "*", "*"}, "4/4:1:1"},   // last page lowered silently
             {{"TOTAL", "*", "*", "3", "*", "*"}, "2/2:3:4"},
             {{"ITEM", "*", "*", "*", "1", "*"}, "2/2:1:1"},
             {{"", "*", "*", "*", "*", "*"}, "Fim da pesquisa..."},
             {{"", "2", "*", "*", "*", "4"}, "2/2:1:4"},
             {{"X", "a", "*", "*", "*", "*"}, "Página Inicial inválida, verifique..."},
             {{"X", "*", "1.5", "*", "*", "*"}, "Página Final inválida, verifique..."},
             {{"X", "*", "*", "um", "*", "*"}, "Linha Inicial inválida, verifique..."},
             {{"X", "*", "*", "*", "", "*"}, "Linha Final inválida, verifique..."},
             {{"X", "*", "*", "*", "*", "c"}, "Coluna inválida, verifique..."},
         }) {
        EXPECT_EQ(where(find(c.boxes, true)), c.expected)
            << c.boxes.text << " " << c.boxes.firstPage << "-" << c.boxes.lastPage << " lines "
            << c.boxes.firstLine << "-" << c.boxes.lastLine << " col " << c.boxes.column;
    }
}

TEST_F(TextFindTest, ResultsModeSearchesHitPagePositions) {
    std::vector<TgRegPsq> hitPages = {{1, 0}, {3, 2}, {4, 5}};
    FindBoxes boxes{"TOTAL"};
    EXPECT_EQ(where(find(boxes, true, &hitPages)), "2/3:1:1");
    EXPECT_EQ(where(find(boxes, false, &hitPages)), "Fim da pesquisa...");
    boxes.text = "NADA";
    boxes.lastPage = "9";
    EXPECT_EQ(where(find(boxes, true, &hitPages)), "3/4:1:1");
}

TEST_F(TextFindTest, BlockedColumnsAreNeverFound) {
    blocker = [](const std::string& line, int) {
        std::string out = line;
        if (out.size() > 9) out.replace(9, std::string::npos, out.size() - 9, ' ');
        return out;
    };
    EXPECT_EQ(where(find({"TOTAL 30"}, true)), "3/3:1:1");
    EXPECT_EQ(where(find({"30 TOTAL"}, true)), "Fim da pesquisa...");
}

TEST_F(TextFindTest, StopEndsAfterThePageAndNextGoesOn) {
    interaction.stopAfter = 1;
    FindOutcome stopped = find({"NADA"}, true);
    EXPECT_EQ(stopped.kind, FindOutcome::Kind::kStopped);
    EXPECT_EQ(where(find({"NADA"}, false)), "4/4:1:1");
    EXPECT_EQ(interaction.pagesLetRun, 4);  // page 1, then pages 2 to 4
}

}  // namespace
}  // namespace vellumark::search
