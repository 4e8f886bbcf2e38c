#include "core/store/page_range_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/common/byte_reader.h"
#include "core/common/zlib_stream.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::store {
namespace {

namespace fs = std::filesystem;

// A report of `count` pages whose page `damaged` (0 for none) has a broken stream.
class PageRangeReaderTest : public ::testing::Test {
  protected:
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

    static std::string pageText(int p) {
        return "PAGINA " + std::to_string(p) + "\r\n" + std::string(p % 50, 'x') + "\r\n";
    }

    ReportDocument open() { return ReportDocument::open(folder.path() / "R.DAT", session).value(); }

    TempFolder folder;
    StoreSession session = StoreSession::create(folder.path()).value();
};

TEST_F(PageRangeReaderTest, PagesComeInOrderAndADamagedPageOnlyFailsItself) {
    write(200, 77);
    ReportDocument document = open();
    std::string single;
    const auto expected77 = document.inflatedPage(77, single);
    ASSERT_FALSE(expected77.ok());
    for (unsigned threads : {0u, 1u, 3u}) {
        PageRangeOptions options;
        options.threads = threads;
        std::int32_t next = 5;
        readPageRange(document, 5, 200, options, [&](RangePage& page) {
            EXPECT_EQ(page.page, next++);
            if (page.page == 77) {
                EXPECT_FALSE(page.status.ok());
                if (!page.status.ok()) {
                    EXPECT_EQ(page.status.error().message, expected77.error().message);
                }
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
        return page.page < 20;
    });
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.back(), 20);
}

}  // namespace
}  // namespace vellumark::store
