/*
 * Tests readPageRange over a ReportDocument whose R.DAT holds one zlib stream per page and whose
 * R.IAP holds each stream's start as a 32-bit little-endian offset. Whatever the thread count, the
 * walk must call back once per page, in order, with the same bytes or error message a single
 * inflatedPage read gives. A broken stream or index entry therefore fails only its own page. An
 * optional prepare hook runs per page, and a callback that returns false ends the walk.
 */
#include "core/store/page_range_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "core/common/byte_reader.h"
#include "core/common/zlib_stream.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::store {
namespace {

namespace fs = std::filesystem;

// A report of `count` pages whose page `damaged` (0 for none) has a broken stream.
class PageRangeReaderTest : public ::testing::Test {
  protected:
    // Each index entry is the data size so far, which is where page p's stream starts. The damaged
    // page keeps only the first half of its stream, so it fails to inflate while the next page's
    // offset stays correct.
    void write(int count, int damaged) {
        std::string data, index;
        for (int p = 1; p <= count; ++p) {
            common::appendInt32LE(index, static_cast<std::int32_t>(data.size()));
            std::string stream = common::deflateZlib(pageText(p));
            if (p == damaged) stream.resize(stream.size() / 2);
            data += stream;
        }
        std::ofstream(folder.path() / "R.DAT", std::ios::binary) << data;
        std::ofstream(folder.path() / "R.IAP", std::ios::binary) << index;
    }

    // The p % 50 tail gives pages of different lengths, with up to 49 extra characters.
    static std::string pageText(int p) {
        return "PAGINA " + std::to_string(p) + "\r\n" + std::string(p % 50, 'x') + "\r\n";
    }

    ReportDocument open() { return ReportDocument::open(folder.path() / "R.DAT", session).value(); }

    TempFolder folder;
    // Declared after folder, so the temp folder exists when the session is created inside it.
    StoreSession session = StoreSession::create(folder.path()).value();
};

TEST_F(PageRangeReaderTest, PagesComeInOrderAndADamagedPageOnlyFailsItself) {
    write(200, 77);
    ReportDocument document = open();
    std::string single;
    // The single-page read of page 77 supplies the message the range walk must repeat.
    const auto expected77 = document.inflatedPage(77, single);
    ASSERT_FALSE(expected77.ok());
    for (unsigned threads : {0u, 1u, 3u}) {
        PageRangeOptions options;
        options.threads = threads;
        // The walk starts at page 5. next checks the order, and ending at 201 means each page from
        // 5 to 200 came exactly once.
        std::int32_t next = 5;
        readPageRange(document, 5, 200, options, [&](RangePage& page) {
            EXPECT_EQ(page.page, next++);
            if (page.page == 77) {
                EXPECT_FALSE(page.status.ok());
                if (!page.status.ok()) {
                    EXPECT_EQ(page.status.error().message, expected77.error().message);
                }
                // A failed page delivers no bytes.
                EXPECT_TRUE(page.bytes.empty());
            } else {
                EXPECT_TRUE(page.status.ok());
                EXPECT_EQ(page.bytes, pageText(page.page));
            }
            return true;
        });
        EXPECT_EQ(next, 201) << threads;
    }
}

TEST_F(PageRangeReaderTest, PrepareRunsPerPageAndStoppingEndsTheWalk) {
    write(50, 0);
    ReportDocument document = open();
    PageRangeOptions options;
    options.threads = 2;
    // A failing prepare marks only its own page: status holds the error, and text and bytes come
    // back empty.
    options.prepare = [](RangePage& page) -> common::Status {
        if (page.page == 10) return common::makeError(common::ErrorCode::kFormat, "grande demais");
        page.text = std::to_string(page.bytes.size());
        return common::Ok{};
    };
    std::vector<std::int32_t> seen;
    readPageRange(document, 1, 50, options, [&](RangePage& page) {
        seen.push_back(page.page);
        if (page.page == 10) {
            EXPECT_FALSE(page.status.ok());
            EXPECT_TRUE(page.text.empty());
            EXPECT_TRUE(page.bytes.empty());
        } else {
            EXPECT_EQ(page.text, std::to_string(pageText(page.page).size()));
        }
        // Returning false on page 20 stops the walk, so even with two threads no later page
        // reaches the callback.
        return page.page < 20;
    });
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.back(), 20);
}

// Streams larger than a read-ahead window in all, and an index that jumps back: every page
// of a range comes as a single read of it gives it (bytes or message).
TEST_F(PageRangeReaderTest, RangeReadsGiveWhatSingleReadsGiveWhateverTheIndexHolds) {
    // The fixed seed makes the data and both broken pages the same on every run.
    std::mt19937 random(3);
    std::string data, index;
    const int count = 120;
    std::vector<std::int32_t> offsets;
    for (int p = 1; p <= count; ++p) {
        offsets.push_back(static_cast<std::int32_t>(data.size()));
        std::string page = pageText(p);
        // Random bytes do not compress: 40 KB pages make a data file past 4 MB.
        for (int i = 0; i < 40000; ++i) page.push_back(static_cast<char>(random()));
        data += common::deflateZlib(page, 1);
    }
    ASSERT_GT(data.size(), std::size_t{4} << 20);
    offsets[40] = offsets[10];  // page 40 ends before it starts; page 41 restarts at 11
    offsets[90] = offsets[95];  // page 90 reaches over five streams; page 91 skips ahead
    for (std::int32_t offset : offsets) common::appendInt32LE(index, offset);
    std::ofstream(folder.path() / "R.DAT", std::ios::binary) << data;
    std::ofstream(folder.path() / "R.IAP", std::ios::binary) << index;

    ReportDocument document = open();
    std::vector<std::string> bytes(count + 1);
    std::vector<std::string> messages(count + 1);
    // Reference values come from a plain single read of each page; an empty message means success.
    for (std::int32_t p = 1; p <= count; ++p) {
        auto read = document.inflatedPage(p, bytes[static_cast<std::size_t>(p)]);
        if (!read) messages[static_cast<std::size_t>(p)] = read.error().message;
    }
    // Confirms that the rewritten index really breaks page 40.
    ASSERT_FALSE(messages[40].empty());
    for (unsigned threads : {0u, 2u}) {
        PageRangeOptions options;
        options.threads = threads;
        std::int32_t next = 2;
        readPageRange(document, 2, count, options, [&](RangePage& page) {
            EXPECT_EQ(page.page, next++);
            const auto p = static_cast<std::size_t>(page.page);
            // Success is compared as an empty message, so a page must fail in the walk exactly
            // when, and with the same message as, it fails alone.
            EXPECT_EQ(page.status.ok() ? std::string() : page.status.error().message, messages[p])
                << page.page;
            // Comparing with == inside EXPECT_TRUE makes a mismatch report only the page number,
            // not both 40 KB texts. Failing pages are compared too.
            EXPECT_TRUE(page.bytes == bytes[p]) << page.page;
            return true;
        });
        EXPECT_EQ(next, count + 1) << threads;
    }
}

}  // namespace
}  // namespace vellumark::store
