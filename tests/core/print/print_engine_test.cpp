// The print engine over reports made by the archiver, printing to a device that records what
// reaches it: documents per scope and mode, text lines and their rules, notes, messages,
// cancel and the failure paths.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "core/print/print_engine.h"
#include "core/store/local_file_set.h"
#include "core/store/spool_archiver.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::print {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Records every message, answers yes to every question, and reports a cancel once the engine's
// responsiveness check has been called cancelAfter times.
class ScriptedInteraction : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    common::Answer askYesNoCancel(const std::string&) override { return common::Answer::kYes; }
    bool askYesNo(const std::string&) override { return true; }
    // With cancelAfter = 2 the first call counts 1 and goes on, and the second counts 2 and
    // cancels; the default 1 << 30 is never reached in these tests.
    bool keepResponsiveAndCheckCancel() override { return ++pagesDone >= cancelAfter; }

    Strings messages;
    int cancelAfter = 1 << 30;
    int pagesDone = 0;
};

// Keeps every document as the list of what was printed in it: "L:text" and "B:text" lines,
// "P" page breaks, "G:first text" drawn pages and "I:first text[+drawing]" page images.
class RecordingDevice : public PrintDevice {
  public:
    // Text jobs and drawn documents share one open slot, so each document is recorded under the
    // tag it began with.
    common::Status beginTextJob() override { return open("text"); }
    common::Status printTextLine(std::string_view line, bool bold) override {
        return add((bold ? "B:" : "L:") + std::string(line));
    }
    common::Status endTextJob() override { return close(); }
    common::Status beginDocument() override {
        // Drawn documents number their pages from 1; only newPage moves the number on.
        page_ = 1;
        return open("drawn");
    }
    common::Status newPage() override {
        ++page_;
        return add("P");
    }
    int pageNumber() const override { return page_; }
    common::Status endDocument() override { return close(); }
    common::Status drawPage(const render::Page& page) override {
        return add("G:" + firstText(page));
    }
    common::Status drawPageImage(const render::Page& page,
                                 const annotations::Bitmap* overlay) override {
        return add("I:" + firstText(page) + (overlay != nullptr ? "+drawing" : ""));
    }
    // Drops the open document without storing it, so `documents` holds only documents that were
    // closed properly.
    void abort() override {
        aborted = true;
        current.reset();
    }

    std::vector<Strings> documents;
    bool aborted = false;
    // Counted over every open, add and close; the default 0 never matches, because the count is at
    // least 1 after its first increment.
    int failAtCall = 0;  // the call (from 1) that fails with the printer's message

  private:
    // Returns the first text run that is not all spaces, with its trailing spaces cut, or "" when
    // the page has none.
    static std::string firstText(const render::Page& page) {
        for (const auto& text : page.texts) {
            if (text.Text.find_first_not_of(' ') != std::string::npos) {
                return text.Text.substr(0, text.Text.find_last_not_of(' ') + 1);
            }
        }
        return "";
    }
    common::Status failing() {
        // Every device call passes through here first, so a failure can be aimed at any single
        // call by its number.
        if (++calls_ != failAtCall) return common::Ok{};
        return common::makeError(common::ErrorCode::kIo, "Impressora fora de linha");
    }
    common::Status open(const std::string& kind) {
        // Opening while a document is still open fails the test: begin and end calls must
        // alternate.
        if (auto status = failing(); !status) return status;
        EXPECT_FALSE(current) << "a document opened inside another";
        current = Strings{kind};
        return common::Ok{};
    }
    common::Status add(std::string entry) {
        if (auto status = failing(); !status) return status;
        // Printing outside an open document fails the test; the entry is dropped instead of being
        // stored.
        EXPECT_TRUE(current) << "printed outside a document: " << entry;
        if (current) current->push_back(std::move(entry));
        return common::Ok{};
    }
    common::Status close() {
        if (auto status = failing(); !status) return status;
        EXPECT_TRUE(current);
        if (current) documents.push_back(std::move(*current));
        current.reset();
        return common::Ok{};
    }

    std::optional<Strings> current;
    int page_ = 0;
    int calls_ = 0;
};

// Hit records as the search results hand them; record `failAt` cannot be read.
class FixedHits : public exporting::HitList {
  public:
    // Record k is read from pages_[k - 1]; a k beyond the list makes at() throw, and failAt = 0
    // never matches because records start at 1.
    explicit FixedHits(std::vector<exporting::HitPage> pages, std::int64_t failAt = 0)
        : pages_(std::move(pages)), failAt_(failAt) {}
    std::int64_t count() const override { return static_cast<std::int64_t>(pages_.size()); }
    common::Result<std::optional<exporting::HitPage>> record(std::int64_t k) override {
        if (k == failAt_) return common::makeError(common::ErrorCode::kIo, "seek");
        return std::optional<exporting::HitPage>(pages_.at(static_cast<std::size_t>(k - 1)));
    }

  private:
    std::vector<exporting::HitPage> pages_;
    std::int64_t failAt_;
};

// Three pages of three lines: "P<page> L<line> SECRET".
std::string threePageSpool() {
    // Holds nine lines, and the page split comes from linesPerPage at archive time, so archive(…,
    // 3) gives three pages.
    std::string spool;
    for (int page = 1; page <= 3; ++page) {
        for (int line = 1; line <= 3; ++line) {
            spool += "P" + std::to_string(page) + " L" + std::to_string(line) + " SECRET\n";
        }
    }
    return spool;
}

class PrintEngine : public ::testing::Test {
  protected:
    // With linesPerPage 0 and carriageControl on, the spool's first-column controls decide where
    // pages break.
    void archive(const std::string& spool, int linesPerPage, bool carriageControl = false) {
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        options.carriageControl = carriageControl;
        auto writer = store::ReportWriter::create(folder.path() / "REL.DAT", std::move(options));
        ASSERT_TRUE(writer.ok()) << writer.error().message;
        std::istringstream in(spool);
        auto summary = store::archiveSpool(
            in, {.linesPerPage = linesPerPage, .carriageControl = carriageControl}, **writer);
        ASSERT_TRUE(summary.ok()) << summary.error().message;
        writer->reset();
        auto opened = store::ReportDocument::open(folder.path() / "REL.DAT", session);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        document.emplace(std::move(opened).value());
    }

    // Builds the context from fixture state on every call, so a test changes a field and reruns.
    PrintResult run(const PrintRequest& request) {
        PrintContext context(*document, interaction, device);
        context.hits = hits;
        context.formMode = formMode;
        context.blocker = blocker;
        context.runState = &runState;
        context.choosePrinter = [this] {
            ++printerChoices;
            return printerChosen;
        };
        context.shownPageText = shownPageText;
        context.noteLines = [this](std::int32_t page) {
            auto note = notes.find(page);
            return note == notes.end() ? Strings{} : note->second;
        };
        // Odd pages carry a 2x2 white drawing and even pages none, which is why image output shows
        // "+drawing" on odd pages only.
        context.drawing = [](std::int32_t page) -> std::optional<annotations::Bitmap> {
            if (page % 2 == 0) return std::nullopt;
            return annotations::Bitmap::white(2, 2);
        };
        // Lists each page the engine asks to show again after printing.
        context.redisplay = [this](std::int32_t page) { redisplayed.push_back(page); };
        context.finishOutput = finishOutput;
        return runPrint(context, request);
    }

    static PrintRequest ask(PrintScope scope, PrintMode mode, bool onlyHitLines = false,
                            std::int32_t currentPage = 1) {
        PrintRequest request;
        request.scope = scope;
        request.mode = mode;
        request.onlyHitLines = onlyHitLines;
        request.currentPage = currentPage;
        return request;
    }

    // Page limits are passed as the edits' text, so non-numeric and empty entries reach the
    // engine's checks.
    static PrintRequest range(std::string first, std::string last, PrintMode mode) {
        PrintRequest request = ask(PrintScope::kRange, mode);
        request.firstPage = std::move(first);
        request.lastPage = std::move(last);
        return request;
    }

    store::TempFolder folder;
    store::StoreSession session = store::StoreSession::create(folder.path()).value();
    std::optional<store::ReportDocument> document;
    ScriptedInteraction interaction;
    RecordingDevice device;
    exporting::HitList* hits = nullptr;
    bool formMode = false;
    render::FieldBlocker blocker;
    PrintRunState runState;
    bool printerChosen = true;
    int printerChoices = 0;
    std::optional<std::string> shownPageText;
    std::map<std::int32_t, Strings> notes;
    std::vector<std::int32_t> redisplayed;
    std::function<common::Status()> finishOutput;
};

TEST(PrintLine, BoldMarksAndCarriageControlColumn) {
    struct Case {
        std::string line;
        bool report133CC;
        Strings printed;
    };
    // With report133CC, '0' puts one empty line before the text and '-' one after, '1' and '+'
    // print it alone, and the control column becomes a space; a leading \x01 prints the line in
    // bold and is removed before the control column is read. Without the flag the line is printed
    // exactly as given.
    const std::vector<Case> cases = {
        {"", true, {"L:"}},
        {"1TOPO", true, {"L: TOPO"}},  // no new sheet
        {"0DUPLO", true, {"L:", "L: DUPLO"}},
        {"-TRIPLO", true, {"L: TRIPLO", "L:"}},
        {"+OUTRO", true, {"L: OUTRO"}},
        {"\x01"
         "0ACHADO",
         true,
         {"L:", "B: ACHADO"}},
        {"\x01"
         "ACHADO",
         false,
         {"B:ACHADO"}},
        {"0SEM CONTROLE", false, {"L:0SEM CONTROLE"}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh device, so documents.at(0) is that case's only document.
        RecordingDevice device;
        ASSERT_TRUE(device.beginTextJob().ok());
        EXPECT_TRUE(printLine(device, c.line, c.report133CC).ok());
        ASSERT_TRUE(device.endTextJob().ok());
        Strings expected{"text"};
        expected.insert(expected.end(), c.printed.begin(), c.printed.end());
        EXPECT_EQ(device.documents.at(0), expected) << c.line;
    }
}

TEST_F(PrintEngine, TextRangeGivesOneDocumentPerPageOfMaskedLines) {
    archive(threePageSpool(), 3);
    blocker = [](const std::string& line, int) {
        std::string masked = line;
        // "P2 L1 SECRET" has SECRET at columns 7 to 12; blanking them leaves "P2 L1" once the
        // trailing spaces are cut.
        if (masked.size() >= 12) masked.replace(6, 6, "      ");
        return masked;
    };
    const PrintResult result = run(range("1", "3", PrintMode::kText));
    EXPECT_EQ(result.outcome, PrintOutcome::kFinished);
    EXPECT_EQ(result.pagesPrinted, 3);
    ASSERT_EQ(device.documents.size(), 3U);
    EXPECT_EQ(device.documents[1], (Strings{"text", "L:P2 L1", "L:P2 L2", "L:P2 L3"}));
    EXPECT_EQ(interaction.messages, Strings{"Fim da Impressão!"});
    // The request's current page, 1 by default, is shown again once the print ends.
    EXPECT_EQ(redisplayed, std::vector<std::int32_t>{1});
}

TEST_F(PrintEngine, RangeEditsAreCheckedBeforeThePrinterIsAsked) {
    archive(threePageSpool(), 3);
    struct Case {
        std::string first, last, message;
    };
    const std::vector<Case> cases = {
        {"", "2", "Valor Inicial Inválido "},  {"0", "2", "Valor Inicial Inválido "},
        {"x", "2", "Valor Inicial Inválido "}, {"2", "1", "Valor Final Inválido "},
        {"1", "4", "Valor Final Inválido "},   {"1", "", "Valor Final Inválido "},
    };
    for (const Case& c : cases) {
        interaction.messages.clear();
        EXPECT_EQ(run(range(c.first, c.last, PrintMode::kText)).outcome, PrintOutcome::kStopped);
        EXPECT_EQ(interaction.messages, Strings{c.message}) << c.first << "-" << c.last;
    }
    // No printer was chosen, proving each edit is checked before the printer is asked for.
    EXPECT_EQ(printerChoices, 0);
    EXPECT_TRUE(device.documents.empty());

    interaction.messages.clear();
    EXPECT_EQ(run(range("3", "3", PrintMode::kText)).outcome, PrintOutcome::kFinished);
    ASSERT_EQ(device.documents.size(), 1U);
    EXPECT_EQ(device.documents[0][1], "L:P3 L1 SECRET");

    // When no printer is chosen the print stops quietly: no document and no message.
    printerChosen = false;
    device.documents.clear();
    interaction.messages.clear();
    EXPECT_EQ(run(range("1", "3", PrintMode::kText)).outcome, PrintOutcome::kStopped);
    EXPECT_TRUE(device.documents.empty());
    EXPECT_TRUE(interaction.messages.empty());
}

TEST_F(PrintEngine, SearchScopeRefusals) {
    archive(threePageSpool(), 3);
    FixedHits none(std::vector<exporting::HitPage>{});
    FixedHits some(std::vector<exporting::HitPage>{{2, {1}}});
    for (auto* list :
         {static_cast<exporting::HitList*>(nullptr), static_cast<exporting::HitList*>(&none)}) {
        hits = list;
        interaction.messages.clear();
        EXPECT_EQ(run(ask(PrintScope::kSearch, PrintMode::kText)).outcome, PrintOutcome::kStopped);
        EXPECT_EQ(interaction.messages, Strings{"Nenhuma pesquisa realizada???"});
    }
    hits = &some;
    // Form mode refuses printing only the hit lines.
    formMode = true;
    interaction.messages.clear();
    EXPECT_EQ(run(ask(PrintScope::kSearch, PrintMode::kText, true)).outcome,
              PrintOutcome::kStopped);
    EXPECT_EQ(interaction.messages,
              Strings{"Este tipo de impressão não é permitida neste modo..."});
    EXPECT_TRUE(device.documents.empty());
}

TEST_F(PrintEngine, HitLinesGoIntoOneDocumentWithTheirCarriageControl) {
    // Page 1: three lines; page 2: one line then 300 more (hit lines stop at line 255).
    std::string spool = "1UM\n0DOIS\n-TRES\n1OUTRA\n";
    for (int i = 2; i <= 300; ++i) spool += " LINHA " + std::to_string(i) + "\n";
    archive(spool, 0, true);
    FixedHits found({{1, {2, 3}}, {2, {1, 255, 256}}});
    hits = &found;
    const PrintRequest request = ask(PrintScope::kSearch, PrintMode::kText, true);
    EXPECT_EQ(run(request).outcome, PrintOutcome::kFinished);
    ASSERT_EQ(device.documents.size(), 1U);
    EXPECT_EQ(device.documents[0],
              (Strings{"text", "L:", "L: DOIS", "L: TRES", "L:", "L: OUTRA", "L: LINHA 255"}));

    // Without "only hit lines" every hit page is a document of its own, once per printer choice.
    device.documents.clear();
    EXPECT_EQ(run(ask(PrintScope::kSearch, PrintMode::kText)).outcome, PrintOutcome::kFinished);
    EXPECT_EQ(device.documents.size(), 2U);
    // The printer is chosen once per run, even though each page goes out as its own document.
    EXPECT_EQ(printerChoices, 1);
}

TEST_F(PrintEngine, ImageModeDocumentsHoldAtMostTenPages) {
    std::string spool;
    for (int page = 1; page <= 25; ++page) spool += "PAGINA " + std::to_string(page) + "\n";
    archive(spool, 1);
    std::vector<exporting::HitPage> pages;
    for (std::int32_t page = 1; page <= 25; ++page) pages.push_back({page, {1}});
    FixedHits found(pages);
    hits = &found;
    EXPECT_EQ(run(ask(PrintScope::kSearch, PrintMode::kImage)).outcome, PrintOutcome::kFinished);
    // 25 one-line hit pages make image documents of 10, 10 and 5 pages.
    ASSERT_EQ(device.documents.size(), 3U);
    const auto drawn = [](const Strings& document) {
        return std::count_if(document.begin(), document.end(),
                             [](const std::string& entry) { return entry.starts_with("I:"); });
    };
    EXPECT_EQ(drawn(device.documents[0]), 10);
    EXPECT_EQ(drawn(device.documents[1]), 10);
    EXPECT_EQ(drawn(device.documents[2]), 5);
    // In the last document entry 1 is page 21, which is odd and has a drawing; entry 2 is the "P"
    // page break; entry 3 is page 22, even and without one.
    EXPECT_EQ(device.documents[2][1], "I:PAGINA 21+drawing");
    EXPECT_EQ(device.documents[2][3], "I:PAGINA 22");

    // Graphic mode: each page is a document of its own.
    device.documents.clear();
    EXPECT_EQ(run(range("4", "5", PrintMode::kGraphic)).outcome, PrintOutcome::kFinished);
    EXPECT_EQ(device.documents,
              (std::vector<Strings>{{"drawn", "G:PAGINA 4"}, {"drawn", "G:PAGINA 5"}}));
}

TEST_F(PrintEngine, NotesComeBeforeEveryPage) {
    archive(threePageSpool(), 3);
    notes[1] = {"primeira nota  ", "linha dois"};
    notes[3] = {"ação"};
    PrintRequest request = range("1", "3", PrintMode::kGraphic);
    request.notes = true;
    EXPECT_EQ(run(request).outcome, PrintOutcome::kFinished);
    // Two note documents, for pages 1 and 3, come first, then the three drawn pages; page 2 has no
    // notes and gets no note document.
    ASSERT_EQ(device.documents.size(), 5U);
    // A note document holds a heading, one empty line, then each note indented three spaces with
    // its trailing spaces cut.
    EXPECT_EQ(device.documents[0], (Strings{"text",
                                            "L:   ANOTA\xC7\xD4"
                                            "ES DE TEXTO - P\xC1GINA: 1",
                                            "L:", "L:   primeira nota", "L:   linha dois"}));
    EXPECT_EQ(device.documents[1][1],
              "L:   ANOTA\xC7\xD4"
              "ES DE TEXTO - P\xC1GINA: 3");
    EXPECT_EQ(device.documents[1][3], "L:   a\xE7\xE3o");
    EXPECT_EQ(device.documents[2], (Strings{"drawn", "G:P1 L1 SECRET"}));
}

TEST_F(PrintEngine, CurrentPageTextPrintsTheShownPageWithHitLinesInBold) {
    archive(threePageSpool(), 3);
    // The shown text is printed as given: split at CRLF, trailing spaces cut, and the \x01 line in
    // bold.
    shownPageText = " LINHA   \r\n\x01 ACHADA  \r\n";
    EXPECT_EQ(run(ask(PrintScope::kCurrentPage, PrintMode::kText, false, 2)).outcome,
              PrintOutcome::kFinished);
    EXPECT_EQ(device.documents, (std::vector<Strings>{{"text", "L: LINHA", "B: ACHADA"}}));

    shownPageText.reset();
    device.documents.clear();
    EXPECT_EQ(run(ask(PrintScope::kCurrentPage, PrintMode::kImage, false, 2)).outcome,
              PrintOutcome::kFinished);
    // Without shown text the stored page 2 is drawn, and since page 2 is even it carries no
    // drawing.
    EXPECT_EQ(device.documents, (std::vector<Strings>{{"drawn", "I:P2 L1 SECRET"}}));
    // Page 2 is shown again after each of the two runs.
    EXPECT_EQ(redisplayed, (std::vector<std::int32_t>{2, 2}));
}

// Only the current page keeps the window's line limit; every other scope prints the page as
// stored, however long, masked in place.
TEST_F(PrintEngine, TextPagesOutsideTheCurrentPageAreWholePages) {
    std::string spool;
    for (int line = 1; line <= 600; ++line) spool += "LINHA " + std::to_string(line) + " SECRET\n";
    archive(spool, 600);
    blocker = [](const std::string& line, int number) {
        std::string masked = line;
        if (number % 2 == 0 && masked.size() >= 6) masked.replace(0, 5, "     ");
        return masked;
    };
    FixedHits found({{1, {1, 2}}});
    hits = &found;
    for (PrintScope scope : {PrintScope::kRange, PrintScope::kAll, PrintScope::kSearch}) {
        device.documents.clear();
        interaction.messages.clear();
        PrintRequest request = ask(scope, PrintMode::kText);
        // Both limits are set to "1" for every scope, though only kRange reads them.
        request.firstPage = request.lastPage = "1";
        EXPECT_EQ(run(request).outcome, PrintOutcome::kFinished);
        ASSERT_EQ(device.documents.size(), 1U);
        const Strings& printed = device.documents[0];
        ASSERT_EQ(printed.size(), 601U) << "text and 600 lines";
        EXPECT_EQ(printed[1], "L:LINHA 1 SECRET");
        EXPECT_EQ(printed[2], "L:      2 SECRET");
        EXPECT_EQ(printed[600], "L:      600 SECRET");
        EXPECT_EQ(interaction.messages, Strings{"Fim da Impressão!"});
    }

    device.documents.clear();
    interaction.messages.clear();
    EXPECT_EQ(run(ask(PrintScope::kCurrentPage, PrintMode::kText)).outcome,
              PrintOutcome::kFinished);
    ASSERT_EQ(device.documents.size(), 1U);
    // The current page stops at the window's line limit, so fewer than the 600 stored lines reach
    // the device.
    EXPECT_LT(device.documents[0].size(), 600U);
    EXPECT_EQ(interaction.messages.front(), std::string(render::kLineLimitMessage));
}

// The output is completed before the end is announced; when it cannot be, the print fails
// with the reason and nothing announces an end.
TEST_F(PrintEngine, TheOutputIsCompletedBeforeTheEndIsAnnounced) {
    archive(threePageSpool(), 3);
    std::size_t messagesWhenCompleted = 99;
    finishOutput = [&]() -> common::Status {
        // Counts the messages shown when the output is finished; 0 means the end message had not
        // yet been shown.
        messagesWhenCompleted = interaction.messages.size();
        return common::Ok{};
    };
    EXPECT_EQ(run(range("1", "2", PrintMode::kText)).outcome, PrintOutcome::kFinished);
    EXPECT_EQ(messagesWhenCompleted, 0U);
    EXPECT_EQ(interaction.messages, Strings{"Fim da Impressão!"});

    interaction.messages.clear();
    finishOutput = [] {
        return common::Status(common::makeError(common::ErrorCode::kIo, "ficou incompleto"));
    };
    EXPECT_EQ(run(range("1", "2", PrintMode::kText)).outcome, PrintOutcome::kStopped);
    // A failed finish aborts the device, and its reason is the only message.
    EXPECT_TRUE(device.aborted);
    EXPECT_EQ(interaction.messages, Strings{"ficou incompleto"});
}

TEST_F(PrintEngine, CancelBetweenPages) {
    archive(threePageSpool(), 1);
    // With one line per page the spool gives nine pages, and the cancel comes at the second check,
    // after two pages have printed.
    interaction.cancelAfter = 2;
    const PrintResult result = run(range("1", "9", PrintMode::kText));
    EXPECT_EQ(result.outcome, PrintOutcome::kCancelled);
    EXPECT_EQ(result.pagesPrinted, 2);
    EXPECT_EQ(device.documents.size(), 2U);
    EXPECT_EQ(interaction.messages, Strings{"Cancelado pelo usuário"});
}

TEST_F(PrintEngine, SeekErrorStopsThePrintAndClosesItsDocument) {
    archive(threePageSpool(), 3);
    // Reading record 2 fails, so only page 1's hit line prints.
    FixedHits found({{1, {1}}, {2, {2}}, {3, {3}}}, 2);
    hits = &found;
    const PrintResult result = run(ask(PrintScope::kSearch, PrintMode::kText, true));
    EXPECT_EQ(result.outcome, PrintOutcome::kStopped);
    EXPECT_EQ(interaction.messages, Strings{"Erro de Seek Prn"});
    // The text document was closed rather than aborted, since it appears among the stored
    // documents.
    EXPECT_EQ(device.documents, (std::vector<Strings>{{"text", "L:P1 L1 SECRET"}}));
}

TEST_F(PrintEngine, PrinterErrorStopsWithItsMessageAndThePagesSent) {
    archive(threePageSpool(), 3);
    // Calls: page 1 (open, 3 lines, close) and page 2's open succeed; its first line fails.
    device.failAtCall = 7;
    const PrintResult result = run(range("1", "3", PrintMode::kText));
    EXPECT_EQ(result.outcome, PrintOutcome::kStopped);
    // Page 2 was begun but aborted, so only page 1 counts as sent, and the message gives that
    // count under the printer's reason.
    EXPECT_EQ(result.pagesPrinted, 1);
    EXPECT_TRUE(device.aborted);
    EXPECT_EQ(device.documents.size(), 1U);
    EXPECT_EQ(interaction.messages,
              Strings{"Impressora fora de linha\nPáginas enviadas à impressora: 1"});
}

TEST_F(PrintEngine, APageThatDoesNotDecodeIsLeftOutWithItsMessage) {
    archive(threePageSpool(), 3);
    // Takes page 2's position and length in the data file so that exactly its stored bytes can be
    // overwritten.
    auto extent = store::LocalFileSet::open(folder.path() / "REL.DAT").value()->extent(2).value();
    {
        std::fstream data(folder.path() / "REL.DAT",
                          std::ios::in | std::ios::out | std::ios::binary);
        data.seekp(extent.position);
        // Filling the page with 0xFF bytes keeps it from decoding while pages 1 and 3 stay
        // readable.
        data << std::string(static_cast<std::size_t>(extent.length), '\xFF');
    }
    for (PrintMode mode : {PrintMode::kText, PrintMode::kImage}) {
        interaction.messages.clear();
        device.documents.clear();
        const PrintResult result = run(range("1", "3", mode));
        EXPECT_EQ(result.outcome, PrintOutcome::kFinished);
        EXPECT_EQ(result.pagesPrinted, 2);
        // The bad page is counted as an error and reported in its own message before the end
        // message, and the print still finishes.
        EXPECT_EQ(result.pageErrors, 1);
        ASSERT_EQ(interaction.messages.size(), 2U);
        EXPECT_EQ(interaction.messages[1], "Fim da Impressão!");
        if (mode == PrintMode::kText) {
            ASSERT_EQ(device.documents.size(), 2U);
            // In text mode each page is its own document, so the second document holds page 3.
            EXPECT_EQ(device.documents[1][1], "L:P3 L1 SECRET");
        } else {
            // No blank sheet where the page would have been.
            EXPECT_EQ(device.documents, (std::vector<Strings>{{"drawn", "I:P1 L1 SECRET+drawing",
                                                               "P", "I:P3 L1 SECRET+drawing"}}));
        }
    }
}

}  // namespace
}  // namespace vellumark::print
