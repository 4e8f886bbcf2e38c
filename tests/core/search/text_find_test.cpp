// Text find over display lines built by the one masked builder, with its ranges, results
// mode, continuation and restart.
#include <gtest/gtest.h>

#include <map>

#include "core/common/cp1252.h"
#include "core/common/private_directory.h"
#include "core/render/page_lines.h"
#include "core/search/text_find.h"
#include "core/store/report_writer.h"
#include "core/store/store_session.h"
#include "tests/core/search/scripted_answers.h"

namespace vellumark::search {
namespace {

// The fixture searches four pages through the display-line builder, with an optional column
// blocker. where() prints a hit as "position/page:line:column", with the line made 1-based, and
// prints the message for any other outcome.
class TextFindTest : public ::testing::Test {
  protected:
    // Each reader lays out one page at a time from the map. It reads blocker when a page is built,
    // so a test may set blocker before searching.
    FindPageReader reader() {
        return pageByPageReader([this](std::int32_t page, render::DisplayLineTexts& out) {
            render::DisplayLineOptions options;
            options.blocker = blocker;
            render::buildDisplayLineTexts(pages[page], options, out);
            return common::Status(common::Ok{});
        });
    }
    // fresh true starts a new search, and false goes on from the state left in finder. The page
    // count is the map's size, 4.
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

    // "  TOTAL 10" puts TOTAL at column 3, "SUBTOTAL" holds it at column 4, and page 3 has it
    // twice on one line, at columns 1 and 10.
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

// Listing every occurrence gives what "Próxima" pressed to the end gives, in one walk of the
// reader over the range (one walk per hit-page position in results mode).
TEST_F(TextFindTest, EveryOccurrenceComesFromOneWalk) {
    // Positions 1 to 3 hold pages 1 to 3, so results mode must report the same hits as the plain
    // walk.
    std::vector<TgRegPsq> hitPages = {{1, 0}, {2, 1}, {3, 2}};
    struct Case {
        FindBoxes boxes;
        bool resultsMode;
        const char* expected;
    };
    // In the fourth case, empty text with column 1 matches at that column. The first-line box
    // applies on each page, so page 3's only line is skipped.
    for (const Case& c : std::vector<Case>{
             {{"TOTAL"}, false, "2/2:2:3 2/2:3:4 3/3:1:1 Fim da pesquisa..."},
             {{"TOTAL", "*", "*", "*", "*", "3"}, false, "2/2:2:3 Fim da pesquisa..."},
             {{"TOTAL", "3", "*", "*", "*", "*"}, false, "3/3:1:1 Fim da pesquisa..."},
             {{"", "2", "3", "2", "*", "1"}, false, "2/2:2:1 2/2:3:1 Fim da pesquisa..."},
             {{"XYZZY"}, false, "Fim da pesquisa..."},
             {{"TOTAL"}, true, "2/2:2:3 2/2:3:4 3/3:1:1 Fim da pesquisa..."},
             {{"X", "*", "*", "*", "*", "c"}, false, "Coluna inválida, verifique..."},
         }) {
        const std::vector<TgRegPsq>* hits = c.resultsMode ? &hitPages : nullptr;
        std::string stepped;
        // Steps with fresh true once, then false until an outcome other than a hit, building the
        // text searchAll must list.
        for (bool fresh = true;; fresh = false) {
            const FindOutcome o = find(c.boxes, fresh, hits);
            stepped += where(o);
            if (o.kind != FindOutcome::Kind::kFound) break;
            stepped += ' ';
        }
        int walks = 0;
        // Counts calls to the fixture reader. searchAll must call it once for the whole range,
        // once per hit-page position in results mode, and not at all when a box is invalid.
        const FindPageReader counted = [&walks, read = reader()](std::int32_t first,
                                                                 std::int32_t last,
                                                                 const FindPageConsumer& consume) {
            ++walks;
            read(first, last, consume);
        };
        std::string listed;
        TextFind all;
        const FindOutcome end =
            all.searchAll(c.boxes, static_cast<std::int32_t>(pages.size()), hits, counted,
                          interaction, [&](const FindOutcome& hit) { listed += where(hit) + ' '; });
        listed += where(end);
        EXPECT_EQ(listed, c.expected) << c.boxes.text;
        EXPECT_EQ(listed, stepped) << c.boxes.text;
        const bool invalid = end.kind == FindOutcome::Kind::kInvalid;
        EXPECT_EQ(walks, invalid ? 0 : c.resultsMode ? 3 : 1) << c.boxes.text;
    }
}

// A column box keeps only an occurrence starting exactly there. So column 10 finds page 3's second
// TOTAL, which a plain search skips, and column 5 finds nothing. A first page above the last page
// is lowered to it, and a last page past the report is lowered to 4. "*" leaves a box unbounded.
// Empty text finds nothing without a column, and an empty line box is refused like "um" or "1.5".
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

// Only listed pages are searched. Page 2 is not listed, so TOTAL is first found on page 3,
// reported as position 2, and its second occurrence on that line is not reported. With the
// last-page box at 9, NADA is still reached at position 3, page 4.
TEST_F(TextFindTest, ResultsModeSearchesHitPagePositions) {
    std::vector<TgRegPsq> hitPages = {{1, 0}, {3, 2}, {4, 5}};
    FindBoxes boxes{"TOTAL"};
    EXPECT_EQ(where(find(boxes, true, &hitPages)), "2/3:1:1");
    EXPECT_EQ(where(find(boxes, false, &hitPages)), "Fim da pesquisa...");
    boxes.text = "NADA";
    boxes.lastPage = "9";
    EXPECT_EQ(where(find(boxes, true, &hitPages)), "3/4:1:1");
}

// The blocker blanks column 10 onward without shortening the line. "TOTAL 30 TOTAL" then reads
// "TOTAL 30" followed by blanks, so the second search text no longer exists on the page.
TEST_F(TextFindTest, BlockedColumnsAreNeverFound) {
    blocker = [](const std::string& line, int) {
        std::string out = line;
        if (out.size() > 9) out.replace(9, std::string::npos, out.size() - 9, ' ');
        return out;
    };
    EXPECT_EQ(where(find({"TOTAL 30"}, true)), "3/3:1:1");
    EXPECT_EQ(where(find({"30 TOTAL"}, true)), "Fim da pesquisa...");
}

// With stopAfter 1, the scripted interaction stops the search once page 1 is done. A call with
// fresh false resumes at page 2 and reaches NADA on page 4, having let four pages run in all.
TEST_F(TextFindTest, StopEndsAfterThePageAndNextGoesOn) {
    interaction.stopAfter = 1;
    FindOutcome stopped = find({"NADA"}, true);
    EXPECT_EQ(stopped.kind, FindOutcome::Kind::kStopped);
    EXPECT_EQ(where(find({"NADA"}, false)), "4/4:1:1");
    EXPECT_EQ(interaction.pagesLetRun, 4);  // page 1, then pages 2 to 4
}

// The find's line texts are the screen's display lines, whatever the page holds.
TEST(FindLineTexts, AreTheMaskedDisplayLines) {
    const render::FieldBlocker maskLine2 = [](const std::string& line, int number) {
        std::string out = line;
        if (number == 2 && out.size() > 6) out.replace(2, 4, "****");
        return out;
    };
    // 530 lines drive both builders past their line limit, so lineLimitExceeded must agree.
    std::string manyLines;
    for (int i = 0; i < 530; ++i) manyLines += "L" + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool blanks, carriageControl, masked, marks;
    };
    // Each case exercises one layout rule on which the text-only builder must match the full
    // builder: blank runs, carriage control, masking, hit marks, lone line feeds, the line limit
    // or the width budget.
    const std::vector<Case> cases = {
        {"plain", "AB\r\nCD TOTAL\r\n", false, false, false, false},
        {"masked", "AB\r\nCD TOTAL XY\r\nEF\r\n", false, false, true, false},
        {"overprint keeps the last piece", "FIRST\rSECOND\r\nX\r\n", false, false, true, false},
        {"blank runs",
         "A\x83"
         "B\x80\x05"
         "C\x80\x00"
         "D\r\n",
         true, false, false, false},
        {"0x80 bytes without runs",
         "A\x83"
         "B\r\n",
         false, false, false, false},
        {"carriage control", "1AAA\r\n0BBB\r\n-CCC\r\n DDD\r\n", false, true, true, false},
        {"line without a carriage return", "AAA\nBBB\r\n\nCCC\r\n", false, false, false, false},
        {"hit lines", "AAA\r\nBBB\r\nCCC\r\n", false, false, false, true},
        {"over the line limit", manyLines, false, false, true, false},
        {"over the width budget", std::string(render::kMaxDisplayLineWidth + 1, 'x') + "\r\n",
         false, false, false, false},
        {"empty page", "", false, false, false, false},
    };
    render::DisplayLineTexts texts;  // reused from case to case, as readers do
    for (const Case& c : cases) {
        render::DisplayLineOptions options;
        options.comprimeBrancos = c.blanks;
        options.report133CC = c.carriageControl;
        if (c.masked) options.blocker = maskLine2;
        options.marca = c.marks;
        options.hits = {{'A', 2}};
        options.bandColour = render::rgb(1, 2, 3);
        const render::PageDisplayLines lines = render::buildDisplayLines(c.bytes, options);
        render::buildDisplayLineTexts(c.bytes, options, texts);
        // texts is reused, so a count or a flag left over from an earlier, longer case would show
        // up here.
        ASSERT_EQ(texts.lineCount, lines.lineCount()) << c.name;
        EXPECT_EQ(texts.lineLimitExceeded, lines.lineLimitExceeded) << c.name;
        EXPECT_EQ(texts.budgetExceeded, lines.budgetExceeded) << c.name;
        for (int i = 0; i < lines.lineCount(); ++i) {
            EXPECT_EQ(texts.lines[static_cast<std::size_t>(i)],
                      lines.ArrPag[static_cast<std::size_t>(i)].LinhaRel)
                << c.name << " line " << i;
        }
    }
}

// Pages read ahead on workers come in order, each as the window would show it.
TEST(FindLineTexts, DocumentReaderWalksThePagesAsTheScreenShowsThem) {
    auto folder = common::PrivateDirectory::create().value();
    store::ArchiveOptions archive;
    archive.index = store::IndexFormat::kIapx;
    archive.carriageControl = true;
    const auto data = folder.path() / "R.DAT";
    auto writer = store::ReportWriter::create(data, archive).value();
    for (int page = 1; page <= 40; ++page) {
        for (const std::string& line :
             {std::string("1PAGE ") + std::to_string(page), std::string("0   TOTAL      10"),
              std::string("-") + std::string(static_cast<std::size_t>(page), ' ') + "X",
              std::string(" ") + std::to_string(page * 7)}) {
            ASSERT_TRUE(writer->addLine(line).ok());
        }
        ASSERT_TRUE(writer->endPage().ok());
    }
    ASSERT_TRUE(writer->finish().ok());
    auto session = store::StoreSession::create(folder.path()).value();
    auto document = store::ReportDocument::open(data, session).value();
    render::DisplayLineOptions options =
        render::displayLineOptionsFor(document.flags(), [](const std::string& line, int number) {
            std::string out = line;
            if (number == 3 && out.size() > 8) out.replace(4, 4, "####");
            return out;
        });

    // No workers and two workers must deliver the same pages in the same order.
    for (unsigned threads : {0u, 2u}) {
        std::vector<std::int32_t> seen;
        std::string scratch;
        // Each delivered page is laid out again with readPageLines and compared line by line with
        // the texts the reader built.
        documentPageReader(document, options, threads)(
            3, 40,
            [&](std::int32_t page, const common::Status& status,
                const render::DisplayLineTexts& texts) {
                EXPECT_TRUE(status.ok());
                seen.push_back(page);
                render::PageDisplayLines lines;
                EXPECT_TRUE(render::readPageLines(document, page, options, scratch, lines).ok());
                EXPECT_EQ(texts.lineCount, lines.lineCount());
                for (int i = 0; i < lines.lineCount(); ++i) {
                    EXPECT_EQ(texts.lines[static_cast<std::size_t>(i)],
                              lines.ArrPag[static_cast<std::size_t>(i)].LinhaRel)
                        << "page " << page << " line " << i;
                }
                return page < 30;  // the walk ends when the find says so
            });
        // Pages 3 to 30 arrive, 28 in all. The consumer's false on page 30 ends the walk even when
        // workers read ahead.
        ASSERT_EQ(seen.size(), 28u) << threads;
        EXPECT_EQ(seen.front(), 3);
        EXPECT_EQ(seen.back(), 30);
        // Pages the report does not have come with the reader's message.
        std::vector<std::int32_t> missing;
        // Pages 41 and 42 lie past the 40 that were written. Each still reaches the consumer, with
        // a failed status.
        documentPageReader(document, options, threads)(
            41, 42, [&](std::int32_t page, const common::Status& status, const auto&) {
                EXPECT_FALSE(status.ok());
                missing.push_back(page);
                return true;
            });
        EXPECT_EQ(missing, (std::vector<std::int32_t>{41, 42}));
    }
}

// Pages screened on the workers give the hits that laying out every page gives, one by one.
TEST(FindLineTexts, ScreenedPagesGiveTheHitsOfLaidOutPages) {
    // Page 1 has SALDO in upper and lower case. Page 3 has a secret word in two cases on lines
    // long enough to be masked.
    auto folder = common::PrivateDirectory::create().value();
    const auto data = folder.path() / "R.DAT";
    auto writer = store::ReportWriter::create(data, store::ArchiveOptions{}).value();
    const std::vector<std::vector<std::string>> pages = {
        {"BANCO DEMONSTRACAO      PAGINA 1", "CONTA 123          SALDO 10,00",
         "conta 456 saldo 7,00"},
        {"NADA AQUI"},
        {"CONTA 999 SECRETO 42", "TOTAL", "Conta 999 secreto 43"},
    };
    for (const auto& page : pages) {
        for (const std::string& line : page) ASSERT_TRUE(writer->addLine(line).ok());
        ASSERT_TRUE(writer->endPage().ok());
    }
    ASSERT_TRUE(writer->finish().ok());
    auto session = store::StoreSession::create(folder.path()).value();
    auto document = store::ReportDocument::open(data, session).value();
    // Columns 11 to 17 blanked.
    const render::FieldBlocker blankSecret = [](const std::string& line, int) {
        std::string out = line;
        // The length is kept, so "CONTA 999 SECRETO 42" becomes "CONTA 999", then nine blanks,
        // then "42", as the masked-column search texts spell it.
        if (out.size() >= 17) out.replace(10, 7, 7, ' ');
        return out;
    };

    struct Case {
        const char* name;
        std::string text;
        bool ignoreCase, masked;
        std::string column;
        std::size_t hits;
    };
    // Ignoring case, "999         4" matches two lines of page 3. "Conta 999 secreto 43"
    // upper-cases and masks to the same shape as the first line.
    const std::vector<Case> cases = {
        {"plain", "SALDO", false, false, "*", 1},
        {"ignoring case", "saldo", true, false, "*", 2},
        {"after a blank run, at its column", "10,00", false, false, "26", 1},
        {"across a masked column", "999         42", false, true, "*", 1},
        {"across a masked column, ignoring case", "999         4", true, true, "*", 2},
        {"masked text", "SECRETO", false, true, "*", 0},
        {"unmasked, ignoring case", "Secreto", true, false, "*", 2},
        {"in no page", "XYZZY", false, false, "*", 0},
        {"blanks alone", "   ", false, false, "*", 7},
    };
    for (const Case& c : cases) {
        FindBoxes boxes{c.text};
        boxes.column = c.column;
        // Case is ignored by upper-casing the search text here and each laid-out line below. The
        // screened reader gets the flag instead.
        if (c.ignoreCase) common::upperCaseCp1252InPlace(boxes.text);
        const render::DisplayLineOptions options = render::displayLineOptionsFor(
            document.flags(), c.masked ? blankSecret : render::FieldBlocker{});
        // Searches from a fresh start until no hit comes back, collecting page:line:column for
        // each hit.
        auto allHits = [&](const FindPageReader& reader) {
            std::vector<std::string> hits;
            TextFind finder;
            ScriptedAnswers interaction;
            for (bool fresh = true;; fresh = false) {
                const FindOutcome o =
                    finder.search(boxes, fresh, document.Paginas(), nullptr, reader, interaction);
                if (o.kind != FindOutcome::Kind::kFound) return hits;
                hits.push_back(std::to_string(o.page) + ":" + std::to_string(o.lineIndex + 1) +
                               ":" + std::to_string(o.column));
            }
        };
        // Every page laid out and compared as the window compares.
        std::string scratch;
        const std::vector<std::string> laidOut =
            allHits(pageByPageReader([&](std::int32_t page, render::DisplayLineTexts& out) {
                const common::Status read =
                    render::readPageLineTexts(document, page, options, scratch, out);
                // Lines are upper-cased after masking and layout, matching the upper-cased search
                // text.
                if (c.ignoreCase) {
                    for (std::string& line : out.lines) common::upperCaseCp1252InPlace(line);
                }
                return read;
            }));
        EXPECT_EQ(laidOut.size(), c.hits) << c.name;
        // documentPageReader gets the search text and the case flag so it can screen pages on its
        // workers. With no workers and with two, both search and searchAll must give exactly the
        // laid-out hits.
        for (unsigned threads : {0u, 2u}) {
            const FindPageReader screened =
                documentPageReader(document, options, threads, {boxes.text, c.ignoreCase});
            EXPECT_EQ(allHits(screened), laidOut) << c.name << ", " << threads << " threads";
            std::vector<std::string> listed;
            TextFind finder;
            ScriptedAnswers interaction;
            finder.searchAll(boxes, document.Paginas(), nullptr, screened, interaction,
                             [&](const FindOutcome& o) {
                                 listed.push_back(std::to_string(o.page) + ":" +
                                                  std::to_string(o.lineIndex + 1) + ":" +
                                                  std::to_string(o.column));
                             });
            EXPECT_EQ(listed, laidOut) << c.name << ", " << threads << " threads, listed";
        }
    }
}

}  // namespace
}  // namespace vellumark::search
