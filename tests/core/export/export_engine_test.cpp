// The export engine over reports made by the archiver: scopes, existing files, templates,
// hit lines, cancel and stop paths. The document targets are read back by outside readers in
// the command-line tests.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "core/export/export_engine.h"
#include "core/render/page_lines.h"
#include "core/store/local_file_set.h"
#include "core/store/spool_archiver.h"
#include "tests/core/export/file_text.h"
#include "tests/core/export/pdf_test_support.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::exporting {
namespace {

namespace fs = std::filesystem;

// Stands in for the user: it records every message and question, answers with the preset fields,
// and reports cancel once enough progress checks have been made.
class ScriptedInteraction : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    common::Answer askYesNoCancel(const std::string& question) override {
        questions.push_back(question);
        return yesNoCancel;
    }
    bool askYesNo(const std::string& question) override {
        questions.push_back(question);
        return yesNo;
    }
    // Counts calls. With cancelAfter 2, the first call returns false and the second returns true.
    bool keepResponsiveAndCheckCancel() override { return ++pagesDone >= cancelAfter; }

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    common::Answer yesNoCancel = common::Answer::kYes;
    bool yesNo = true;
    // Large enough that no export in these tests reaches it, so nothing cancels unless a test
    // lowers it.
    int cancelAfter = 1 << 30;
    int pagesDone = 0;
};

// text stays empty until setText is called, so a test can tell "nothing copied" apart from "empty
// text copied".
class RecordingClipboard : public Clipboard {
  public:
    void setText(const std::string& utf8) override { text = utf8; }
    std::optional<std::string> text;
};

// Hit records as the search results would hand them; record `failAt` cannot be read.
class FixedHits : public HitList {
  public:
    // Records are numbered from 1 (record k is pages_[k-1]), so the default failAt of 0 makes no
    // record fail.
    explicit FixedHits(std::vector<HitPage> pages, std::int64_t failAt = 0)
        : pages_(std::move(pages)), failAt_(failAt) {}
    std::int64_t count() const override { return static_cast<std::int64_t>(pages_.size()); }
    common::Result<std::optional<HitPage>> record(std::int64_t k) override {
        // Stands for a failed read of one hit record; the engine turns it into its seek error.
        if (k == failAt_) return common::makeError(common::ErrorCode::kIo, "seek");
        return std::optional<HitPage>(pages_.at(static_cast<std::size_t>(k - 1)));
    }

  private:
    std::vector<HitPage> pages_;
    std::int64_t failAt_;
};

class ExportEngine : public ::testing::Test {
  protected:
    // Writes spool text as a report file with an IAPX index and then opens it as the fixture's
    // document. linesPerPage 0 keeps every line on one page, as the 300- and 600-line tests show.
    void archive(const std::string& spool, int linesPerPage, bool carriageControl = false,
                 bool blankCompression = true, const std::string& name = "REL.DAT") {
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        options.carriageControl = carriageControl;
        options.blankCompression = blankCompression;
        auto writer = store::ReportWriter::create(folder.path() / name, std::move(options));
        ASSERT_TRUE(writer.ok()) << writer.error().message;
        std::istringstream in(spool);
        auto summary = store::archiveSpool(
            in, {.linesPerPage = linesPerPage, .carriageControl = carriageControl}, **writer);
        ASSERT_TRUE(summary.ok()) << summary.error().message;
        // The writer is released before the same file is opened for reading.
        writer->reset();
        // Drops any report opened by an earlier archive call in the same test before the new one
        // is opened.
        document.reset();
        auto opened = store::ReportDocument::open(folder.path() / name, session);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        document.emplace(std::move(opened).value());
    }

    // Builds a fresh context for each call, so changes to clipboard, rowLimit or blocked between
    // runs take effect on the next export.
    ExportResult run(ExportRequest request) {
        ExportContext context(*document, interaction, session.workDirectory());
        context.clipboard = &clipboard;
        context.spreadsheetRowLimit = rowLimit;
        context.hasBlockingRules = blocked;
        return runExport(context, request);
    }

    // Output goes into the test folder, so slurp and fs::exists can check it afterwards.
    ExportRequest toFile(ExportScope scope, const std::string& name = "out.txt") {
        ExportRequest request;
        request.scope = scope;
        request.output = folder.path() / name;
        return request;
    }

    static ExportScope range(std::int32_t first, std::int32_t last) {
        return {.kind = ExportScope::Kind::kRange, .first = first, .last = last};
    }

    // The page as the store decodes it: what a text export writes byte for byte.
    std::string pageText(std::int32_t page, bool orig = false) {
        // Non-fatal on purpose: the helper must still return a string for the caller's comparison.
        EXPECT_TRUE(document->GetPaginaDoRel(page, orig).ok());
        // Returns the text of the page fetched just before, so the fetch must come first.
        return document->PaginaAcertada();
    }

    store::TempFolder folder;
    store::StoreSession session = store::StoreSession::create(folder.path()).value();
    std::optional<store::ReportDocument> document;
    ScriptedInteraction interaction;
    RecordingClipboard clipboard;
    // Tests lower this to make the spreadsheet limit trip on a seven-line report.
    long rowLimit = kMaxSpreadsheetRows;
    bool blocked = false;
};

// Seven lines; at 3 lines per page that gives three pages, the last holding only "CONTA 2
// 20,00". The second page has two empty lines, which the text export keeps as bare CRLFs.
const std::string kSpool = "RELATORIO A\n\nCONTA 1   10,00\nRELATORIO B\n\n\nCONTA 2   20,00\n";

TEST_F(ExportEngine, TextRangeIsThePageAsStored) {
    archive(kSpool, 3);
    ExportResult result = run(toFile(range(1, 3)));
    EXPECT_EQ(result.outcome, ExportOutcome::kFinished);
    // Each stored newline comes back as CRLF, and the range is the three decoded pages joined in
    // order.
    EXPECT_EQ(slurp(folder.path() / "out.txt"), pageText(1) + pageText(2) + pageText(3));
    EXPECT_EQ(slurp(folder.path() / "out.txt"),
              "RELATORIO A\r\n\r\nCONTA 1   10,00\r\nRELATORIO B\r\n\r\n\r\nCONTA 2   20,00\r\n");
    EXPECT_EQ(interaction.messages, std::vector<std::string>{"Fim da Descompactação!"});

    // Blank-line removal does not touch whole pages written to a text file.
    ExportRequest again = toFile(range(1, 1), "blank.txt");
    again.removeBlankLines = true;
    // The result is ignored; only the written file matters here.
    run(again);
    EXPECT_EQ(slurp(folder.path() / "blank.txt"), pageText(1));
}

TEST_F(ExportEngine, RangeChecksUseTheSystemMessages) {
    archive(kSpool, 3);
    struct Case {
        std::int32_t first, last;
        std::string message;
    };
    // First page 0 is below 1. Last 1 is below first 2. Last 4 is past the three pages. Each case
    // stops with just its message.
    for (const Case& c :
         {Case{0, 1, "Valor Inicial Inválido "}, Case{2, 1, "Valor Final Inválido "},
          Case{1, 4, "Valor Final Inválido "}}) {
        interaction.messages.clear();
        EXPECT_EQ(run(toFile(range(c.first, c.last))).outcome, ExportOutcome::kStopped);
        EXPECT_EQ(interaction.messages, std::vector<std::string>{c.message});
    }
    // Rejected ranges stop before any output file is made.
    EXPECT_FALSE(fs::exists(folder.path() / "out.txt"));
    // Parses the two edit-box strings against a page count of 3. Non-numeric text fails like an
    // out-of-range value.
    EXPECT_FALSE(pageRangeFromEdits("x", "2", 3).ok());
    EXPECT_EQ(pageRangeFromEdits("2", "a", 3).error().message, "Valor Final Inválido ");
    EXPECT_EQ(*pageRangeFromEdits("3", "3", 3), (std::pair<std::int32_t, std::int32_t>{3, 3}));
}

TEST_F(ExportEngine, ExistingFileQuestions) {
    archive(kSpool, 3);
    const fs::path out = folder.path() / "out.txt";
    std::ofstream(out) << "OLD\r\n";
    // A scope with only first set exports that single page (page 2 here).
    ExportScope current{.first = 2};
    interaction.yesNoCancel = common::Answer::kNo;  // add to the end
    EXPECT_EQ(run(toFile(current)).outcome, ExportOutcome::kFinished);
    EXPECT_EQ(slurp(out), "OLD\r\n" + pageText(2));
    interaction.yesNoCancel = common::Answer::kCancel;
    // Cancel stops the run and leaves the file exactly as the previous run left it.
    EXPECT_EQ(run(toFile(current)).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(slurp(out), "OLD\r\n" + pageText(2));
    interaction.yesNoCancel = common::Answer::kYes;
    EXPECT_EQ(run(toFile(current)).outcome, ExportOutcome::kFinished);
    EXPECT_EQ(slurp(out), pageText(2));

    // A range export asks a plain yes/no instead of yes/no/cancel. Answering no stops it without
    // touching the file.
    interaction.yesNo = false;
    EXPECT_EQ(run(toFile(range(1, 3))).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(slurp(out), pageText(2));
    EXPECT_EQ(interaction.questions.back(), "Arquivo já Existe, Continua?");

    ExportRequest refuse = toFile(range(1, 3));
    // kRefuse shows the message without asking anything and keeps the file.
    refuse.existingFile = ExistingFilePolicy::kRefuse;
    interaction.messages.clear();
    EXPECT_EQ(run(refuse).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(interaction.messages, std::vector<std::string>{"Arquivo já Existe"});
    EXPECT_EQ(slurp(out), pageText(2));
}

TEST_F(ExportEngine, TemplateRowsWithOneHeader) {
    archive(kSpool, 3);
    ExportTemplate columns;
    TemplateField& f = columns.fields[0];
    f.cell(kRowFirstLine) = "1";
    f.cell(kRowLastLine) = "3";
    f.cell(kRowColumn) = "11";
    f.cell(kRowWidth) = "5";
    f.cell(kRowBlanks) = "4";
    f.cell(kRowName) = "VALOR";
    f.cell(kRowType) = "f";
    f.cell(kRowStrInc) = "1,5='CONTA'";
    ExportRequest request = toFile(range(1, 3));
    request.exportTemplate = columns;
    request.removeBlankLines = true;
    EXPECT_EQ(run(request).outcome, ExportOutcome::kFinished);
    // Column 11 of "CONTA 1   10,00" starts "10,00". The 5-character value gets one trailing
    // space, and the header is padded to the same 6 characters.
    EXPECT_EQ(slurp(folder.path() / "out.txt"), "VALO  \r\n10,00 \r\n20,00 \r\n");

    f.cell(kRowType) = "Z";
    ExportRequest invalid = toFile(range(1, 3), "bad.txt");
    invalid.exportTemplate = columns;
    interaction.messages.clear();
    EXPECT_EQ(run(invalid).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(interaction.messages,
              std::vector<std::string>{
                  "Erro no template, Tipo Do Campo0 \"VALOR\" está inválido, verifique..."});
    EXPECT_FALSE(fs::exists(folder.path() / "bad.txt"));
}

TEST_F(ExportEngine, HitLinesOnlyUpToLine255) {
    std::string spool;
    for (int i = 1; i <= 300; ++i) spool += "LINHA " + std::to_string(i) + "\n";
    archive(spool, 0);
    FixedHits hits({{1, {2, 255, 300}}});
    ExportRequest request = toFile({.kind = ExportScope::Kind::kHits, .hits = &hits});
    request.scope.onlyHitLines = true;
    EXPECT_EQ(run(request).outcome, ExportOutcome::kFinished);
    EXPECT_EQ(slurp(folder.path() / "out.txt"), "LINHA 2\r\nLINHA 255\r\n");

    // An empty hit list stops the export with its own message.
    FixedHits none({});
    interaction.messages.clear();
    ExportRequest empty = toFile({.kind = ExportScope::Kind::kHits, .hits = &none}, "none.txt");
    EXPECT_EQ(run(empty).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(interaction.messages, std::vector<std::string>{"Nenhuma pesquisa realizada???"});

    // Hit-lines-only output is refused for PDF, even with hits that work for text.
    ExportRequest pdf = request;
    pdf.target = ExportTarget::kPdf;
    interaction.messages.clear();
    EXPECT_EQ(run(pdf).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(interaction.messages,
              std::vector<std::string>{"PDF não pode ser gerado com estes parâmetros..."});
}

TEST_F(ExportEngine, SeekErrorStopsTheExportKeepingWhatWasWritten) {
    archive(kSpool, 3);
    // Records 1 and 2 name pages 1 and 3; record 3 fails. Pages are written in hit-list order
    // until then, so the file keeps pages 1 and 3.
    FixedHits hits({{1, {1}}, {3, {1}}, {2, {1}}}, 3);
    ExportRequest request = toFile({.kind = ExportScope::Kind::kHits, .hits = &hits});
    EXPECT_EQ(run(request).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(interaction.messages, std::vector<std::string>{"Erro de Seek Prn"});
    EXPECT_EQ(slurp(folder.path() / "out.txt"), pageText(1) + pageText(3));
}

TEST_F(ExportEngine, APageThatDoesNotDecodeIsLeftOutWithItsMessage) {
    archive(kSpool, 1);
    const std::string first = pageText(1);
    const std::string third = pageText(3);
    // With one line per page, page 2 is the second line's extent in the data file.
    auto extent = store::LocalFileSet::open(folder.path() / "REL.DAT").value()->extent(2).value();
    {
        std::fstream data(folder.path() / "REL.DAT",
                          std::ios::in | std::ios::out | std::ios::binary);
        data.seekp(extent.position);
        // Overwriting the whole extent with 0xFF keeps page 2 from decoding. Pages 1 and 3 were
        // read first, while still intact.
        data << std::string(static_cast<std::size_t>(extent.length), '\xFF');
    }
    for (ExportTarget target : {ExportTarget::kTextFile, ExportTarget::kClipboard}) {
        interaction.messages.clear();
        ExportRequest request = toFile(range(1, 3));
        request.target = target;
        request.existingFile = ExistingFilePolicy::kReplace;
        const ExportResult result = run(request);
        // The broken page is counted and skipped. Its error message comes before the closing
        // message, and the pages around it are still written.
        EXPECT_EQ(result.pageErrors, 1);
        ASSERT_EQ(interaction.messages.size(), 2U);
        EXPECT_NE(interaction.messages[0], "Fim da Descompactação!");
        const std::string expected = first + third;
        if (target == ExportTarget::kTextFile) {
            EXPECT_EQ(slurp(folder.path() / "out.txt"), expected);
        } else {
            EXPECT_EQ(clipboard.text, expected);
        }
    }
}

TEST_F(ExportEngine, CancelBetweenPages) {
    archive(kSpool, 1);
    // The second progress check cancels, so pages 1 and 2 are already written. This shows the
    // check runs after each page.
    interaction.cancelAfter = 2;
    EXPECT_EQ(run(toFile(range(1, 7))).outcome, ExportOutcome::kCancelled);
    EXPECT_EQ(slurp(folder.path() / "out.txt"), pageText(1) + pageText(2));
    EXPECT_EQ(interaction.messages, std::vector<std::string>{"Cancelado pelo usuário"});
}

TEST_F(ExportEngine, SpreadsheetRowLimitCancels) {
    archive(kSpool, 3);
    // Four rows against the report's seven lines: the limit message, then cancel. The partial
    // spreadsheet file is kept.
    rowLimit = 4;
    ExportRequest request = toFile(range(1, 3), "out.xlsx");
    request.target = ExportTarget::kSpreadsheet;
    EXPECT_EQ(run(request).outcome, ExportOutcome::kCancelled);
    EXPECT_EQ(interaction.messages, (std::vector<std::string>{std::string(kSpreadsheetLimitMessage),
                                                              "Cancelado pelo usuário"}));
    EXPECT_TRUE(fs::exists(folder.path() / "out.xlsx"));
}

TEST_F(ExportEngine, SpreadsheetExactlyFullShowsTheLimit) {
    archive(kSpool, 3);  // seven lines
    for (long limit : {7L, 8L}) {
        rowLimit = limit;
        interaction.messages.clear();
        ExportRequest request = toFile(range(1, 3), "full" + std::to_string(limit) + ".xlsx");
        request.target = ExportTarget::kSpreadsheet;
        const ExportResult result = run(request);
        // A limit equal to the line count still cancels; only a limit above it lets the export
        // finish.
        if (limit == 7) {
            EXPECT_EQ(result.outcome, ExportOutcome::kCancelled);
            EXPECT_EQ(interaction.messages.front(), std::string(kSpreadsheetLimitMessage));
        } else {
            EXPECT_EQ(result.outcome, ExportOutcome::kFinished);
            EXPECT_EQ(interaction.messages, std::vector<std::string>{"Fim da Descompactação!"});
        }
    }
}

TEST_F(ExportEngine, CarriageControlConvertedOrKeptAndNoLineLimit) {
    // linesPerPage 0 puts all four lines on one page. The first character of each line is read as
    // a carriage-control code.
    archive("1AAA\n0BBB\n-CCC\n DDD\n", 0, true);
    ExportRequest converted = toFile(range(1, 1), "cc.txt");
    EXPECT_EQ(run(converted).outcome, ExportOutcome::kFinished);
    // Each control character becomes a leading space plus the extra blank lines shown here.
    EXPECT_EQ(slurp(folder.path() / "cc.txt"), " AAA\r\n\r\n BBB\r\n CCC\r\n\r\n DDD\r\n");
    ExportRequest original = toFile(range(1, 1), "orig.txt");
    // original = true writes each line with its control character as it was spooled.
    original.original = true;
    EXPECT_EQ(run(original).outcome, ExportOutcome::kFinished);
    EXPECT_EQ(slurp(folder.path() / "orig.txt"), "1AAA\r\n0BBB\r\n-CCC\r\n DDD\r\n");

    std::string spool;
    for (int i = 1; i <= 600; ++i) spool += "L" + std::to_string(i) + "\n";
    archive(spool, 0);
    // With one 600-line page, both a range and a single-page scope write all 600 lines, so no
    // per-page line cap applies.
    for (ExportScope scope : {range(1, 1), ExportScope{.first = 1}}) {
        interaction.messages.clear();
        ExportRequest request = toFile(scope, "long.txt");
        request.existingFile = ExistingFilePolicy::kReplace;
        EXPECT_EQ(run(request).outcome, ExportOutcome::kFinished);
        const std::string text = slurp(folder.path() / "long.txt");
        EXPECT_EQ(text, pageText(1));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 600);
        EXPECT_EQ(interaction.messages, std::vector<std::string>{"Fim da Descompactação!"});
    }
}

// A template's row is bounded: a few kilobytes of template must not turn a report into
// gigabytes.
TEST_F(ExportEngine, TemplateRowWidthIsBounded) {
    archive(kSpool, 3);
    ExportTemplate wide;
    wide.fields.clear();
    for (int n = 0; n < 5; ++n) {
        TemplateField f;
        f.cell(kRowFirstLine) = "1";
        f.cell(kRowLastLine) = "99";
        f.cell(kRowColumn) = "1";
        f.cell(kRowWidth) = "4096";
        f.cell(kRowBlanks) = "3";
        f.cell(kRowName) = "F" + std::to_string(n);
        f.cell(kRowType) = "C";
        wide.fields.push_back(f);
    }
    ExportRequest request = toFile(range(1, 3), "wide.txt");
    request.exportTemplate = wide;
    EXPECT_EQ(run(request).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(interaction.messages,
              std::vector<std::string>{"Erro no template, a soma dos Tamanhos dos Campos passa "
                                       "de 16384 caracteres, verifique..."});
    EXPECT_FALSE(fs::exists(folder.path() / "wide.txt"));
    wide.fields.pop_back();  // 4 × 4096 fits
    request.exportTemplate = wide;
    // Four fields of 4096 reach the 16384 limit exactly and pass, though each also has 3 blanks,
    // so blanks are not counted in the sum.
    interaction.messages.clear();
    EXPECT_EQ(run(request).outcome, ExportOutcome::kFinished);
}

TEST_F(ExportEngine, ClipboardGetsThePageTextInUtf8) {
    // Without blank compression accented letters are kept.
    archive("A\xC7\xC3O 1\nLINHA 2\n", 0, false, false);
    ExportRequest request;
    request.target = ExportTarget::kClipboard;
    // A default request sends the current page's text to the clipboard, where it is compared as
    // UTF-8.
    EXPECT_EQ(run(request).outcome, ExportOutcome::kFinished);
    ASSERT_TRUE(clipboard.text);
    EXPECT_EQ(*clipboard.text, "AÇÃO 1\r\nLINHA 2\r\n");
    // The work file used for the clipboard copy is gone once the export ends.
    EXPECT_FALSE(fs::exists(session.workDirectory() / kClipboardWorkFile));
}

TEST_F(ExportEngine, BlockingRulesAndPdfNames) {
    archive(kSpool, 3);
    blocked = true;
    ExportRequest request = toFile(range(1, 1), "out.doc");
    request.target = ExportTarget::kPdf;
    EXPECT_EQ(run(request).outcome, ExportOutcome::kStopped);
    EXPECT_EQ(interaction.messages,
              std::vector<std::string>{
                  "Você tem bloqueio de campos neste relatório, não poderá exportar dados..."});
    blocked = false;
    ExportResult pdf = run(request);
    EXPECT_EQ(pdf.outcome, ExportOutcome::kFinished);
    EXPECT_EQ(pdf.written, folder.path() / "out.pdf");
    EXPECT_EQ(slurp(folder.path() / "out.pdf").substr(0, 5), "%PDF-");
    // No file of the typed name is made beside the PDF.
    EXPECT_FALSE(fs::exists(folder.path() / "out.doc"));
    // tm_year counts from 1900 and tm_mon from 0, so the name is the year, month+1, day, hour,
    // minute and second, each zero-padded.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    EXPECT_EQ(defaultExportName(t), "20260102030405");
}

// A run over several reports: the first export opens the one output, later reports reach it,
// and nothing is complete before the run finishes it.
TEST_F(ExportEngine, RunKeepsOneOutputForEveryReport) {
    ExportTemplate columns;
    TemplateField& f = columns.fields[0];
    f.cell(kRowFirstLine) = "1";
    f.cell(kRowLastLine) = "3";
    f.cell(kRowColumn) = "1";
    // Column 1, width 9 takes each whole line; every spooled line below is 9 characters.
    f.cell(kRowWidth) = "9";
    f.cell(kRowBlanks) = "0";
    f.cell(kRowName) = "TITULO";
    f.cell(kRowType) = "C";
    // At one line per page each report has two pages, so the hit list below can name page 2 then
    // page 1.
    const std::vector<std::pair<std::string, std::string>> reports = {
        {"JAN.DAT", "JANEIRO-1\nJANEIRO-2\n"}, {"FEV.DAT", "FEVEREI-1\nFEVEREI-2\n"}};

    struct Case {
        ExportTarget target;
        const char* name;
        bool withTemplate;
    };
    for (const Case& c : std::vector<Case>{{ExportTarget::kTextFile, "run.txt", true},
                                           {ExportTarget::kTextFile, "plain.txt", false},
                                           {ExportTarget::kPdf, "run.doc", false},
                                           {ExportTarget::kSpreadsheet, "run.xlsx", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path chosen = folder.path() / c.name;
        std::ofstream(chosen) << "old";  // the first report's question replaces it
        interaction.questions.clear();
        // Shared across both reports through request.run. The output stays open between them until
        // finish() is called.
        ExportRunState state;
        std::string expectedText;
        for (std::size_t r = 0; r < reports.size(); ++r) {
            // Removes the report left by the previous case, so archive writes a new file under the
            // same name.
            fs::remove(folder.path() / reports[r].first);
            archive(reports[r].second, 1, false, true, reports[r].first);
            FixedHits hits({{2, {1}}, {1, {1}}});
            ExportRequest request =
                toFile({.kind = ExportScope::Kind::kHits, .hits = &hits}, c.name);
            request.target = c.target;
            request.run = &state;
            if (c.withTemplate) request.exportTemplate = columns;
            const ExportResult result = run(request);
            EXPECT_EQ(result.outcome, ExportOutcome::kFinished)
                << ::testing::PrintToString(interaction.messages);
            // The output is still open after each report's export.
            EXPECT_TRUE(state.outputOpen());
            EXPECT_EQ(result.written, state.written());
            // Hit pages in hit-list order: page 2, then page 1.
            expectedText += c.withTemplate ? reports[r].second.substr(10, 9) + " \r\n" +
                                                 reports[r].second.substr(0, 9) + " \r\n"
                                           : pageText(2) + pageText(1);
        }
        // Only the first report meets the existing file (a PDF goes under its own name).
        EXPECT_EQ(interaction.questions.size(), c.target == ExportTarget::kPdf ? 0u : 1u);
        // Only finish() completes the output; after it the state no longer holds an open output.
        ASSERT_TRUE(state.finish().ok());
        EXPECT_FALSE(state.outputOpen());
        if (c.target == ExportTarget::kTextFile && c.withTemplate) {
            const std::string text = slurp(chosen);
            // One header line for the whole run, even though two reports were exported into it.
            const std::size_t headerEnd = text.find("\r\n") + 2;
            EXPECT_TRUE(text.starts_with("TITULO")) << text;
            EXPECT_EQ(text.substr(headerEnd), expectedText);
        } else if (c.target == ExportTarget::kTextFile) {
            EXPECT_EQ(slurp(chosen), expectedText);
        } else if (c.target == ExportTarget::kPdf) {
            // The PDF goes to the .pdf form of the typed name, so the old run.doc never meets the
            // existing-file question.
            EXPECT_EQ(state.written(), folder.path() / "run.pdf");
            EXPECT_EQ(slurp(chosen), "old");  // the typed name was never the run's
            const std::string text =
                testing::run("pdftotext -layout " + state.written().string() + " -");
            const std::size_t jan2 = text.find("JANEIRO-2"), jan1 = text.find("JANEIRO-1"),
                              fev2 = text.find("FEVEREI-2"), fev1 = text.find("FEVEREI-1");
            ASSERT_NE(fev1, std::string::npos) << text;
            EXPECT_LT(jan2, jan1);
            EXPECT_LT(jan1, fev2);
            EXPECT_LT(fev2, fev1);
            // Four pages: two hit pages from each of the two reports.
            EXPECT_EQ(testing::run("qpdf --show-npages " + state.written().string()), "4\n");
        } else {
            // An xlsx file is a zip archive, and a zip archive starts with these two bytes.
            EXPECT_EQ(slurp(chosen).substr(0, 2), "PK");
        }
    }
}

}  // namespace
}  // namespace vellumark::exporting
