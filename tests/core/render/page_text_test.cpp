// The page text shape: the page as stored, no padding and no line limit, masked line by line
// with the line's number on the page as shown.
#include "core/render/page_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/render/page_lines.h"
#include "core/store/report_writer.h"
#include "core/store/spool_archiver.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::render {
namespace {

std::vector<std::string> linesOf(const PageText& page) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < page.lineCount(); ++i) lines.emplace_back(page.line(i));
    return lines;
}

PageText built(std::string_view bytes, const PageTextOptions& options) {
    PageText page;
    buildPageText(bytes, options, page);
    return page;
}

// Blanks column 2 to 3 of the lines in `numbers`, as a blocking rule does.
FieldBlocker blankColumns2To3(std::vector<int> numbers) {
    return [numbers](const std::string& line, int number) {
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) return line;
        std::string masked = line;
        if (masked.size() < 3) masked.resize(3, ' ');
        masked.replace(1, 2, "  ");
        return masked;
    };
}

TEST(PageText, ThePageAsStoredWithoutPaddingOrLimit) {
    PageTextOptions options;
    options.comprimeBrancos = true;
    const std::string bytes = "AB\x83X\r\n\r\nlast";
    PageText page = built(bytes, options);
    EXPECT_EQ(page.text(), "AB   X\r\n\r\nlast");
    EXPECT_EQ(linesOf(page), (std::vector<std::string>{"AB   X", "", "last"}));

    std::string long600;
    for (int i = 1; i <= 600; ++i) long600 += "L" + std::to_string(i) + "\r\n";
    buildPageText(long600, options, page);  // reused
    EXPECT_EQ(page.text(), long600);
    ASSERT_EQ(page.lineCount(), 600u);
    EXPECT_EQ(page.line(599), "L600");
    EXPECT_FALSE(page.budgetExceeded());
}

TEST(PageText, CarriageControlConvertedOrKept) {
    const std::string bytes = "1AAA\r\n0BBB\r\n-CCC\r\n DDD\r\n";
    PageTextOptions options;
    options.report133CC = true;
    EXPECT_EQ(built(bytes, options).text(), " AAA\r\n\r\n BBB\r\n CCC\r\n\r\n DDD\r\n");
    options.form = PageTextForm::kStored;
    EXPECT_EQ(built(bytes, options).text(), bytes);
}

TEST(PageText, MaskingByTheLineNumberAsShown) {
    PageTextOptions options;
    options.report133CC = true;
    // Line 3 on the page as shown is BBB: the "0" put a blank line before it.
    options.blocker = blankColumns2To3({3});
    const std::string bytes = "1AAA\r\n0BBB\r\n CCC\r\n";
    EXPECT_EQ(built(bytes, options).text(), " AAA\r\n\r\n   B\r\n CCC\r\n");
    // With the control column kept, BBB is the second line stored and still masked as line 3.
    options.form = PageTextForm::kStored;
    PageText stored = built(bytes, options);
    EXPECT_EQ(stored.text(), "1AAA\r\n0  B\r\n CCC\r\n");
    EXPECT_EQ(stored.line(1), "0  B");

    // Overprinted pieces are masked as the line they print on; a short line gets the blanks.
    PageTextOptions plain;
    plain.blocker = blankColumns2To3({1, 2});
    EXPECT_EQ(built("ABCD\rWXYZ\r\nQ\r\nEF\r\n", plain).text(), "A  D\rW  Z\r\nQ  \r\nEF\r\n");
}

TEST(PageText, MaskedRunsAreReadAsOnScreen) {
    PageTextOptions options;
    options.comprimeBrancos = true;
    // On screen 0x80 0x02 is two blanks: the secret sits in columns 2 and 3 there.
    const std::string bytes = "A\x80\x02SS\r\n";
    options.blocker = [](const std::string& line, int) {
        std::string masked = line;
        masked.replace(3, 2, "  ");
        return masked;
    };
    EXPECT_EQ(built(bytes, options).text(), "A    \r\n");
    options.blocker = {};
    EXPECT_EQ(built(bytes, options).text(), "A" + std::string(128, ' ') + "\x02SS\r\n");
}

TEST(PageText, RangeGivesWhatPageByPageGives) {
    store::TempFolder folder;
    store::ArchiveOptions archive;
    archive.index = store::IndexFormat::kIapx;
    auto writer = store::ReportWriter::create(folder.path() / "REL.DAT", std::move(archive));
    ASSERT_TRUE(writer.ok()) << writer.error().message;
    std::istringstream spool("one\ntwo   x\n\nfour\nfive\n");
    ASSERT_TRUE(store::archiveSpool(spool, {.linesPerPage = 2}, **writer).ok());
    writer->reset();
    store::StoreSession session = store::StoreSession::create(folder.path()).value();
    auto document = store::ReportDocument::open(folder.path() / "REL.DAT", session);
    ASSERT_TRUE(document.ok()) << document.error().message;

    const PageTextOptions options = pageTextOptionsFor(document->flags(), blankColumns2To3({2}));
    std::vector<std::string> single;
    std::string scratch;
    PageText page;
    for (std::int32_t p = 1; p <= document->Paginas(); ++p) {
        ASSERT_TRUE(readPageText(*document, p, options, scratch, page).ok());
        single.push_back(page.text());
    }
    EXPECT_EQ(single.front(), "one\r\nt     x\r\n");
    for (unsigned threads : {0u, 2u}) {
        std::vector<std::string> ranged;
        readPageTextRange(
            *document, 1, document->Paginas(), options,
            [&](std::int32_t p, const common::Status& status, const PageText& text) {
                EXPECT_TRUE(status.ok());
                EXPECT_TRUE(readPageText(*document, p, options, scratch, page).ok());
                ranged.push_back(text.text());
                EXPECT_EQ(text.lineCount(), page.lineCount());
                return true;
            },
            threads);
        EXPECT_EQ(ranged, single) << threads;
    }
}

}  // namespace
}  // namespace vellumark::render
