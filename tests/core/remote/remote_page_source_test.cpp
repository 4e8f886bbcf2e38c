// A report whose pages arrive as GetPagina hex reads exactly as the same report on disk.
#include <gtest/gtest.h>

#include <sstream>

#include "core/common/packed_text.h"
#include "core/remote/report_opening.h"
#include "core/store/report_document.h"
#include "core/store/report_writer.h"
#include "core/store/spool_archiver.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::remote {
namespace {

namespace fs = std::filesystem;

// Archives a three-page spool into REL.DAT, opens it as a local file set, and serves its stored
// pages through fetcher as a server would.
class RemotePageSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto writer = store::ReportWriter::create(dat, store::ArchiveOptions{});
        ASSERT_TRUE(writer.ok());
        // Each form feed starts a new page, so three pages are archived.
        std::istringstream spool("PRIMEIRA     PAGINA\n  recuo\n\fSEGUNDA\n\fTERCEIRA\n");
        ASSERT_TRUE(store::archiveSpool(spool, {}, **writer).ok());
        auto local = store::LocalFileSet::open(dat);
        ASSERT_TRUE(local.ok());
        local_ = std::move(*local);
    }

    // What a server hands out: the stored bytes of the page as hex digits.
    PageFetcher fetcher(std::string_view damage = {}) {
        // The lambda keeps its own copy of damage, so the caller's view need not outlive it. The
        // damage digits follow the real hex, while QtdBytes counts only the real digits, two per
        // byte.
        return
            [this, damage = std::string(damage)](std::int32_t page) -> common::Result<FetchedPage> {
                std::string bytes;
                // A failed local read is handed on as the fetch error.
                if (auto s = local_->readCompressedPage(page, bytes); !s) return s.error();
                FetchedPage fetched;
                fetched.Pagina = common::encodeHexBytes(bytes) + damage;
                fetched.QtdBytes = static_cast<std::int32_t>(2 * bytes.size());
                ++calls;
                return fetched;
            };
    }

    store::TempFolder folder;
    fs::path dat = folder.path() / "REL.DAT";
    store::StoreSession session = store::StoreSession::create(folder.path()).value();
    std::unique_ptr<store::LocalFileSet> local_;
    int calls = 0;
};

TEST_F(RemotePageSourceTest, PagesDecodeAsTheLocalOnes) {
    OpenedReport opened{.QtdPaginas = 3, .StrCampos = "", .Rel64 = 0, .Rel133 = 0, .CmprBrncs = 1};
    // "zz99" after the counted digits is never decoded, because QtdBytes marks where the page
    // ends.
    auto source = RemotePageSource::create(opened, fetcher("zz99"));
    ASSERT_TRUE(source.ok()) << source.error().message;
    auto remote = store::ReportDocument::open("/srv/REL.DAT", std::move(*source), session);
    ASSERT_TRUE(remote.ok());
    EXPECT_TRUE(remote->remote());
    EXPECT_EQ(remote->Paginas(), 3);
    auto localDocument = store::ReportDocument::open(dat, session);
    ASSERT_TRUE(localDocument.ok());
    // Page 2 is read again after page 3 to show that out-of-order reads still match the local
    // document.
    for (std::int32_t page : {1, 2, 3, 2}) {
        ASSERT_TRUE(remote->GetPaginaDoRel(page, false).ok());
        ASSERT_TRUE(localDocument->GetPaginaDoRel(page, false).ok());
        EXPECT_EQ(remote->PaginaAcertada(), localDocument->PaginaAcertada());
    }
    // Nothing is cached: every read asks the server.
    EXPECT_EQ(calls, 4);
}

TEST_F(RemotePageSourceTest, AShortCountOrDamagedDigitsFailToInflateWithTheMessage) {
    OpenedReport opened;
    opened.QtdPaginas = 3;
    opened.CmprBrncs = 1;
    // QtdBytes here is the byte count, half the number of hex digits, so only part of the page
    // reaches the inflater and decompression fails.
    auto cut = [this](std::int32_t page) -> common::Result<FetchedPage> {
        std::string bytes;
        EXPECT_TRUE(local_->readCompressedPage(page, bytes).ok());
        return FetchedPage{
            static_cast<std::int32_t>(bytes.size()), common::encodeHexBytes(bytes), {}};
    };
    auto document = store::ReportDocument::open(
        "/srv/REL.DAT", RemotePageSource::create(opened, cut).value(), session);
    ASSERT_TRUE(document.ok());
    auto status = document->GetPaginaDoRel(1, false);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().message.starts_with("Erro de descompressão da página...\n"));
    // After the failure the page text is left empty.
    EXPECT_TRUE(document->PaginaAcertada().empty());
}

TEST_F(RemotePageSourceTest, ServiceErrorsAndBadFieldListsReachTheCaller) {
    OpenedReport onePage;
    onePage.QtdPaginas = 1;
    // Every fetch fails, and its message must reach GetPaginaDoRel's caller unchanged.
    auto failing = [](std::int32_t) -> common::Result<FetchedPage> {
        return common::makeError(common::ErrorCode::kUnavailable, "Falha de conexão");
    };
    auto document = store::ReportDocument::open(
        "/srv/REL.DAT", RemotePageSource::create(onePage, failing).value(), session);
    ASSERT_TRUE(document.ok());
    auto status = document->GetPaginaDoRel(1, false);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "Falha de conexão");

    // A StrCampos of two lines is refused by create itself, before any page is fetched.
    auto refused = RemotePageSource::create(OpenedReport{1, "a\r\nb\r\n", 0, 0, 0}, failing);
    EXPECT_FALSE(refused.ok());
}

}  // namespace
}  // namespace vellumark::remote
