// The hit scope over a real search: an archiver-made report with an index table, the easy
// query run on it, its search-result file written, and the export walking those records.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/export/search_hits.h"
#include "core/search/query_runner.h"
#include "core/search/search_results.h"
#include "core/store/spool_archiver.h"
#include "tests/core/export/file_text.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::exporting {
namespace {

namespace fs = std::filesystem;

// Records each message the export shows and answers yes to every question, so no prompt can block
// the run and the tests can check the exact text reported, such as the seek message.
class Messages : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { shown.push_back(text); }
    common::Answer askYesNoCancel(const std::string&) override { return common::Answer::kYes; }
    bool askYesNo(const std::string&) override { return true; }
    std::vector<std::string> shown;
};

// Three pages of sales; CLIENTE is indexed from column 10 on lines 2 to 60.
const std::string kSales =
    "VENDAS 1\n CLIENTE ACME      100\n CLIENTE BETA      200\n TOTAL             300\n\f"
    "VENDAS 2\n CLIENTE GAMA       70\n TOTAL              70\n\f"
    "VENDAS 3\n CLIENTE BETA       50\n CLIENTE ACME       20\n CLIENTE ACME       30\n";

class SearchHitsExport : public ::testing::Test {
  protected:
    // Archives kSales into VENDAS.DAT with one index field and reopens it as the document every
    // test searches; each ASSERT returns from SetUp early, leaving `document` empty.
    void SetUp() override {
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        store::IndexField field;
        field.name = "CLIENTE";
        field.type = "C";
        field.firstLine = 2;
        field.lastLine = 60;
        // Column 10 with width 4 picks the client name: in " CLIENTE ACME      100" the space is
        // column 1, CLIENTE is 2 to 8, a space is 9 and ACME is 10 to 13.
        field.column = 10;
        field.width = 4;
        options.definition.indexFields.push_back(field);
        auto writer = store::ReportWriter::create(folder.path() / "VENDAS.DAT", options);
        ASSERT_TRUE(writer.ok()) << writer.error().message;
        std::istringstream in(kSales);
        ASSERT_TRUE(store::archiveSpool(in, {}, **writer).ok());
        // Destroys the writer before the same file is opened for reading below.
        writer->reset();
        auto opened = store::ReportDocument::open(folder.path() / "VENDAS.DAT", session);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        document.emplace(std::move(opened).value());
    }

    // Runs the query CLIENTE = `value` and writes its search-result file, as the window does.
    std::int64_t search(const std::string& value) {
        search::EasyQuery query;
        // The row holds field, operator and value, with the fourth entry left empty.
        query.rows[0] = {"CLIENTE", "=", value, ""};
        auto found = search::runEasyQueryOnReport(query, *document, session.workDirectory(),
                                                  search::DateFormat::dayMonthYear(), {});
        EXPECT_TRUE(found.ok()) << found.error().message;
        // The hits are kept in the fixture because SearchResultHits is built on this list and
        // reads the records written below against it.
        hits = std::move(found).value();
        const auto records = search::searchResultRecords(hits);
        EXPECT_TRUE(search::writeSearchResultFile(resultFile(), records).ok());
        // Returns the record count, one record per hit page, which the tests pass to
        // SearchResultHits as its length.
        return static_cast<std::int64_t>(records.size());
    }

    // The same work file the search writes and SearchResultHits reads, so a test can rewrite it
    // with hand-made records.
    const fs::path& resultFile() const { return document->workFiles().searchResultFile(); }

    // Exports `list` to `name` in the temp folder; onlyHitLines selects between writing just the
    // hit lines and writing whole hit pages.
    ExportResult exportHits(HitList& list, bool onlyHitLines, const std::string& name) {
        ExportRequest request;
        request.scope = {
            .kind = ExportScope::Kind::kHits, .hits = &list, .onlyHitLines = onlyHitLines};
        request.output = folder.path() / name;
        ExportContext context(*document, interaction, session.workDirectory());
        return runExport(context, request);
    }

    store::TempFolder folder;
    store::StoreSession session = store::StoreSession::create(folder.path()).value();
    std::optional<store::ReportDocument> document;
    search::HitList hits;
    Messages interaction;
};

TEST_F(SearchHitsExport, RecordsGiveEachHitPageWithItsLines) {
    SearchResultHits list(hits, resultFile(), search("ACME"));
    ASSERT_EQ(list.count(), 2);
    auto first = list.record(1);
    ASSERT_TRUE(first.ok() && *first);
    EXPECT_EQ((*first)->page, 1);
    EXPECT_EQ((*first)->lines, std::vector<int>{2});
    auto second = list.record(2);
    ASSERT_TRUE(second.ok() && *second);
    EXPECT_EQ((*second)->page, 3);
    EXPECT_EQ((*second)->lines, (std::vector<int>{3, 4}));

    // Only the three hit lines are written, each ending in CRLF.
    EXPECT_EQ(exportHits(list, true, "lines.txt").outcome, ExportOutcome::kFinished);
    EXPECT_EQ(slurp(folder.path() / "lines.txt"),
              " CLIENTE ACME      100\r\n CLIENTE ACME       20\r\n CLIENTE ACME       30\r\n");

    // Whole hit pages: page 2 has no ACME and stays out.
    EXPECT_EQ(exportHits(list, false, "pages.txt").outcome, ExportOutcome::kFinished);
    const std::string pages = slurp(folder.path() / "pages.txt");
    EXPECT_NE(pages.find("VENDAS 1"), std::string::npos);
    EXPECT_EQ(pages.find("VENDAS 2"), std::string::npos);
    EXPECT_NE(pages.find("VENDAS 3"), std::string::npos);
}

TEST_F(SearchHitsExport, RecordsThatCannotBeFollowedStopWithTheSeekMessage) {
    const std::int64_t records = search("BETA");
    ASSERT_EQ(records, 2);
    // A record past the end of the file, and one whose index lies outside the hit list.
    SearchResultHits pastEnd(hits, resultFile(), records + 1);
    EXPECT_EQ(exportHits(pastEnd, false, "a.txt").outcome, ExportOutcome::kStopped);
    EXPECT_EQ(interaction.shown, std::vector<std::string>{"Erro de Seek Prn"});
    EXPECT_NE(slurp(folder.path() / "a.txt").find("VENDAS 3"), std::string::npos)
        << "the pages before the bad record stay written";

    // The second record names hit 99, beyond the few hits this search returned.
    ASSERT_TRUE(search::writeSearchResultFile(resultFile(), {{1, 0}, {3, 99}}).ok());
    SearchResultHits outside(hits, resultFile(), 2);
    EXPECT_FALSE(outside.record(2).ok());

    // A hit without a page marks a record that exports nothing.
    hits.push_back({u'A', search::kNoHitPage, 0, 0});
    ASSERT_TRUE(search::writeSearchResultFile(resultFile(), {{0, 2}}).ok());
    SearchResultHits noPage(hits, resultFile(), 1);
    auto record = noPage.record(1);
    ASSERT_TRUE(record.ok());
    // An ok result with no page means the record is skipped, unlike the error for an index outside
    // the list.
    EXPECT_FALSE(record->has_value());
}

}  // namespace
}  // namespace vellumark::exporting
