// The print dialog's controls and their rules, driven as a person would.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/store/report_document.h"
#include "core/store/store_session.h"
#include "gui/print/t_frm_imprim.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

// What a person sees of the rules: the scope, the mode and the two check boxes and edits.
struct Controls {
    // Texts of every checked scope button, joined; one checked button gives exactly its label, so
    // a state with none or two checked matches no row's expectation.
    QString scope;
    QString mode;
    bool apenasLinhas;
    bool inclAnt;
    QString edit1;
    QString edit2;
    // The defaulted comparison checks all six fields, so each expected row has to state the scope,
    // the mode, both boxes and both edits.
    bool operator==(const Controls&) const = default;
};

// Finds each control by its object name and reads only what a person could see: the labels of the
// checked radio buttons, the two check states and the two page edits.
Controls controlsOf(const TFrmImprim& d) {
    QString scope;
    for (QRadioButton* r :
         {control<QRadioButton>(d, "ImpriAtuRdBut"), control<QRadioButton>(d, "ImpriPesqRdBut"),
          control<QRadioButton>(d, "ImpriRangeRdBut"),
          control<QRadioButton>(d, "ImpriTudoRdBut")}) {
        // Appending instead of assigning means two checked buttons would show up as one joined
        // label, not hide each other.
        if (r->isChecked()) scope += r->text();
    }
    QString mode;
    for (QRadioButton* r : {control<QRadioButton>(d, "ImpGraphRadioButton"),
                            control<QRadioButton>(d, "ImpGraphAnotRadioButton"),
                            control<QRadioButton>(d, "ImpTextRadioButton")})
        if (r->isChecked()) mode += r->text();
    // The fields are filled in declaration order, so this list must follow the struct's order.
    return {scope,
            mode,
            control<QCheckBox>(d, "ApenasLinhasComPesquisaCheckBox")->isChecked(),
            control<QCheckBox>(d, "InclAntTxtCheckBox")->isChecked(),
            control<QLineEdit>(d, "Edit1")->text(),
            control<QLineEdit>(d, "Edit2")->text()};
}

// Used for failure messages only. It shows both scope and mode labels, both flags, and the two
// edits in quotes so that an empty edit stays visible.
QString describe(const Controls& c) {
    return QStringLiteral("[%1 | %2 | apenas %3 | anot %4 | '%5' '%6']")
        .arg(c.scope, c.mode)
        .arg(c.apenasLinhas)
        .arg(c.inclAnt)
        .arg(c.edit1, c.edit2);
}

// A printer that keeps the first line of every text job: the report pages that reached it.
class PageCounter : public print::PrintDevice {
  public:
    // Arms the flag so that the next line printed is recorded. Each text job therefore adds at
    // most one entry, and the tests count those entries as pages that reached the printer.
    common::Status beginTextJob() override {
        firstLine_ = true;
        return common::Ok{};
    }
    // Only the first line after a beginTextJob is kept, for example "PAGINA 3 LINHA 1". The bold
    // flag is ignored.
    common::Status printTextLine(std::string_view line, bool) override {
        if (firstLine_) printed.emplace_back(line);
        firstLine_ = false;
        return common::Ok{};
    }
    // The graphic calls all succeed and record nothing. Tests that count pages therefore choose
    // text mode first.
    common::Status endTextJob() override { return common::Ok{}; }
    common::Status beginDocument() override { return common::Ok{}; }
    common::Status newPage() override { return common::Ok{}; }
    // Fixed at 1; no test here depends on the device's sheet count.
    int pageNumber() const override { return 1; }
    common::Status endDocument() override { return common::Ok{}; }
    common::Status drawPage(const render::Page&) override { return common::Ok{}; }
    common::Status drawPageImage(const render::Page&, const annotations::Bitmap*) override {
        return common::Ok{};
    }
    void abort() override {}

    // Shared by every test through the fixture; init() empties it.
    std::vector<std::string> printed;

  private:
    // Starts false, so a line printed before any beginTextJob is not recorded.
    bool firstLine_ = false;
};

// A report of `pages` numbered pages, printed in text mode to a PageCounter.
class CountingJob : public PrintJob {
  public:
    // The context ties the shared document, the dialog's interaction and the counter together. The
    // choosePrinter callback stored in it replaces the printer prompt with the test's own answer.
    CountingJob(store::ReportDocument& document, common::Interaction& interaction,
                PageCounter& device, std::function<bool()> choosePrinter)
        : context_(document, interaction, device) {
        context_.choosePrinter = std::move(choosePrinter);
    }
    print::PrintContext& context() override { return context_; }
    // The report always reports page 1 as the current page.
    std::int32_t currentPage() const override { return 1; }

  private:
    print::PrintContext context_;
};

// Presses "&Sair" when the progress reaches a page, as a person would between pages.
class CancellingInteraction : public ScriptedInteraction {
  public:
    // Runs from the dialog's progress report. When the reported page equals cancelAt it presses
    // the real Sair button, so the cancel arrives while the job is between pages.
    void progress(long long current, long long) override {
        if (current == cancelAt && sair != nullptr) sair->click();
    }
    // Stays -1 unless a test sets it; with sair left null no button is ever pressed.
    long long cancelAt = -1;
    QPushButton* sair = nullptr;
};

// These must equal the buttons' own texts, because controlsOf compares labels, not object names.
const QString kAtual = QStringLiteral("Imprimir a Página Atual");
const QString kPesq = QStringLiteral("Imprimir Pesquisa");
const QString kRange = QStringLiteral("Imprimir Páginas de");
const QString kTudo = QStringLiteral("Imprimir todo o Relatório");
const QString kGraph = QStringLiteral("Impressão Gráfica");
const QString kAnot = QStringLiteral("Impressão Gráfica com anotações gráficas");
const QString kText = QStringLiteral("Impressão Texto");

}  // namespace

class PrintDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // Both are optional so that they can be filled only after creation succeeds. The document is
    // declared after the session it was opened on, so it is destroyed first.
    std::optional<store::StoreSession> session_;
    std::optional<store::ReportDocument> document_;
    // One device for every test; the jobs built by countingJobs print to it.
    PageCounter counter_;
    // The answer the printer prompt gives. init() restores it to true; a test sets false to refuse
    // the printer.
    bool printerChosen_ = true;
    // Counts printer prompts, to show whether the range was checked before the printer was asked.
    int printerAsked_ = 0;

    // Each call of the maker builds a new CountingJob over the shared document and counter. The
    // maker captures this, so it must not outlive the test object.
    TFrmImprim::JobMaker countingJobs() {
        return [this](common::Interaction& talk) {
            // The callback counts the prompt and then gives the fixture's current answer.
            return std::make_unique<CountingJob>(*document_, talk, counter_, [this] {
                ++printerAsked_;
                return printerChosen_;
            });
        };
    }

    // A maker that yields no job: the dialog then has no report to print.
    static TFrmImprim::JobMaker noReport() {
        return [](common::Interaction&) { return nullptr; };
    }

  private slots:
    // A failing QVERIFY here returns at once and fails the whole test case, so the tests never run
    // without a document.
    void initTestCase() {
        folder_ = std::make_unique<QTemporaryDir>();
        auto session = store::StoreSession::create(folder_->path().toStdString());
        QVERIFY(session);
        session_.emplace(std::move(*session));
        // A three-page report, as rangeIsCheckedBeforeThePrinterIsAsked expects.
        const auto data = archiveReport(folder_->path().toStdString(), "R", numberedPages(3, 2));
        auto document = store::ReportDocument::open(data, *session_);
        QVERIFY(document);
        document_.emplace(std::move(*document));
    }

    // QtTest calls this before each test function. The range test also calls it once per row,
    // because its rows share one function.
    void init() {
        counter_.printed.clear();
        printerChosen_ = true;
        printerAsked_ = 0;
    }

    // The defaults are the current-page scope, graphic mode, both boxes clear and both edits
    // empty.
    void startsOnTheCurrentPageInGraphicMode() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction, noReport());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Imprimir"));
        QVERIFY(control<QPushButton>(dialog, "ImprBut")->isDefault());
        QCOMPARE(control<QPushButton>(dialog, "ImprBut")->text(), QStringLiteral("&Imprimir"));
        QCOMPARE(control<QPushButton>(dialog, "SairBut")->text(), QStringLiteral("&Sair"));
        QCOMPARE(control<QCheckBox>(dialog, "InclAntTxtCheckBox")->text(),
                 QStringLiteral("Com as anotações de texto"));
        QCOMPARE(control<QCheckBox>(dialog, "ApenasLinhasComPesquisaCheckBox")->text(),
                 QStringLiteral("Apenas as Linhas com Pesquisa"));
        QCOMPARE(controlsOf(dialog), (Controls{kAtual, kGraph, false, false, {}, {}}));
    }

    // Each row: what a person does, from the dialog as it opens, and what the controls show.
    void everyBoxHasALabel() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction, noReport());
        for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
            QVERIFY(!box->title().isEmpty());
        // A map from the widget each label names as its buddy to that label's text. value() gives
        // an empty string for a widget with no label, so a missing label fails the comparison.
        QMap<const QWidget*, QString> labelOf;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->buddy()) labelOf[label->buddy()] = label->text();
        QCOMPARE(labelOf.value(control<QLineEdit>(dialog, "Edit2")), QStringLiteral("Até"));
        QCOMPARE(labelOf.value(control<QLineEdit>(dialog, "Edit3")), QStringLiteral("Página:"));
        QCOMPARE(labelOf.value(control<QProgressBar>(dialog, "ProgressBar1")),
                 QStringLiteral("Progresso:"));
        // The first page box sits after its radio button, which names it.
        QCOMPARE(control<QLineEdit>(dialog, "Edit1")->accessibleName(),
                 control<QRadioButton>(dialog, "ImpriRangeRdBut")->text());
    }

    // Each row starts from a new dialog in its default state, so a row's steps never carry over
    // into the next row.
    void rulesFollowOneAnother() {
        using Steps = std::function<void(TFrmImprim&)>;
        // Uses keyClicks instead of setText, so the edit gets real key events, as typing would
        // send them.
        const auto type = [](QLineEdit* edit, const QString& text) {
            QTest::keyClicks(edit, text);
        };
        struct Row {
            const char* name;
            Steps steps;
            Controls expected;
        };
        const std::vector<Row> rows = {
            {"typing a first page chooses the range",
             [&](TFrmImprim& d) { type(control<QLineEdit>(d, "Edit1"), "3"); },
             {kRange, kGraph, false, false, "3", {}}},
            {"typing a last page alone chooses nothing",
             [&](TFrmImprim& d) { type(control<QLineEdit>(d, "Edit2"), "4"); },
             {kAtual, kGraph, false, false, {}, "4"}},
            {"hit lines only: search scope, text mode, no notes, edits emptied",
             [&](TFrmImprim& d) {
                 // Each earlier choice is overridden: the range and both pages, annotated graphic
                 // mode and notes on. Checking hit lines only leaves the search scope, text mode,
                 // notes off and both edits empty.
                 type(control<QLineEdit>(d, "Edit1"), "3");
                 type(control<QLineEdit>(d, "Edit2"), "4");
                 control<QRadioButton>(d, "ImpGraphAnotRadioButton")->click();
                 control<QCheckBox>(d, "InclAntTxtCheckBox")->click();
                 control<QCheckBox>(d, "ApenasLinhasComPesquisaCheckBox")->click();
             },
             {kPesq, kText, true, false, {}, {}}},
            {"notes clear hit lines only",
             [](TFrmImprim& d) {
                 // The first click turns hit lines on and with it text mode and the search scope.
                 // Turning notes on then clears hit lines but keeps that scope and mode.
                 control<QCheckBox>(d, "ApenasLinhasComPesquisaCheckBox")->click();
                 control<QCheckBox>(d, "InclAntTxtCheckBox")->click();
             },
             {kPesq, kText, false, true, {}, {}}},
            {"a graphic mode keeps hit lines only while there are no notes",
             [](TFrmImprim& d) {
                 // With hit lines on, graphic mode (without notes) is taken and hit lines stay on.
                 control<QCheckBox>(d, "ApenasLinhasComPesquisaCheckBox")->click();
                 control<QRadioButton>(d, "ImpGraphRadioButton")->click();
             },
             {kPesq, kGraph, true, false, {}, {}}},
            {"typing a first page leaves the search and its hit lines",
             [&](TFrmImprim& d) {
                 // Typing into Edit1 moves the scope to the range and clears hit lines; text mode
                 // stays.
                 control<QCheckBox>(d, "ApenasLinhasComPesquisaCheckBox")->click();
                 type(control<QLineEdit>(d, "Edit1"), "2");
             },
             {kRange, kText, false, false, "2", {}}},
            {"choosing the range clears hit lines only",
             [](TFrmImprim& d) {
                 // Clicking the range button directly clears hit lines just as typing a first page
                 // does, but leaves both edits empty.
                 control<QCheckBox>(d, "ApenasLinhasComPesquisaCheckBox")->click();
                 control<QRadioButton>(d, "ImpriRangeRdBut")->click();
             },
             {kRange, kText, false, false, {}, {}}},
            {"the whole report empties the edits and clears hit lines only",
             [&](TFrmImprim& d) {
                 // Edit2 is typed after hit lines is on; choosing the whole report still empties
                 // it.
                 control<QCheckBox>(d, "ApenasLinhasComPesquisaCheckBox")->click();
                 type(control<QLineEdit>(d, "Edit2"), "9");
                 control<QRadioButton>(d, "ImpriTudoRdBut")->click();
             },
             {kTudo, kText, false, false, {}, {}}},
            {"the search scope empties the range",
             [&](TFrmImprim& d) {
                 // Both pages are typed, so the first page also chooses the range before the
                 // search scope empties both edits.
                 type(control<QLineEdit>(d, "Edit1"), "1");
                 type(control<QLineEdit>(d, "Edit2"), "2");
                 control<QRadioButton>(d, "ImpriPesqRdBut")->click();
             },
             {kPesq, kGraph, false, false, {}, {}}},
            {"the current page empties the range",
             [&](TFrmImprim& d) {
                 type(control<QLineEdit>(d, "Edit1"), "5");
                 control<QRadioButton>(d, "ImpriAtuRdBut")->click();
             },
             {kAtual, kGraph, false, false, {}, {}}},
        };
        for (const Row& row : rows) {
            ScriptedInteraction interaction;
            TFrmImprim dialog(interaction, noReport());
            dialog.show();
            row.steps(dialog);
            const Controls shown = controlsOf(dialog);
            // The message names the row and shows both states. The loop stops at the first failing
            // row, because QVERIFY2 returns.
            QVERIFY2(shown == row.expected,
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(row.name, describe(shown), describe(row.expected))));
        }
    }

    // Special mode forces the search scope, empties Edit1 and disables every other way of choosing
    // pages, but leaves the hit-lines box usable.
    void specialModeLeavesOnlyTheSearch() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction, noReport());
        // Typing a first page moves the scope to the range first, so the forced switch to the
        // search scope can be seen.
        QTest::keyClicks(control<QLineEdit>(dialog, "Edit1"), "2");
        dialog.setSpecialMode(true);
        QVERIFY(dialog.specialMode());
        QCOMPARE(controlsOf(dialog).scope, kPesq);
        QCOMPARE(control<QLineEdit>(dialog, "Edit1")->text(), QString());
        for (QWidget* off : std::initializer_list<QWidget*>{
                 control<QRadioButton>(dialog, "ImpriAtuRdBut"),
                 control<QRadioButton>(dialog, "ImpriRangeRdBut"),
                 control<QRadioButton>(dialog, "ImpriTudoRdBut"),
                 control<QLineEdit>(dialog, "Edit1"), control<QLineEdit>(dialog, "Edit2")}) {
            QVERIFY(!off->isEnabled());
        }
        QVERIFY(control<QRadioButton>(dialog, "ImpriPesqRdBut")->isEnabled());
        QVERIFY(control<QCheckBox>(dialog, "ApenasLinhasComPesquisaCheckBox")->isEnabled());
        // Leaving special mode enables the scope buttons and Edit1 again but keeps the search
        // scope. Edit2 is not checked on the way back.
        dialog.setSpecialMode(false);
        for (QWidget* on :
             std::initializer_list<QWidget*>{control<QRadioButton>(dialog, "ImpriAtuRdBut"),
                                             control<QRadioButton>(dialog, "ImpriRangeRdBut"),
                                             control<QRadioButton>(dialog, "ImpriTudoRdBut"),
                                             control<QLineEdit>(dialog, "Edit1")}) {
            QVERIFY(on->isEnabled());
        }
        QCOMPARE(controlsOf(dialog).scope, kPesq);
    }

    // Sair records a cancel, hides the dialog and rejects it, even with no job running.
    void sairSetsTheCancelFlagAndCloses() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction, noReport());
        dialog.show();
        QVERIFY(!dialog.cancelRequested());
        control<QPushButton>(dialog, "SairBut")->click();
        QVERIFY(dialog.cancelRequested());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Paginas is 3: the last page may be 3, not 4.
    void rangeIsCheckedBeforeThePrinterIsAsked() {
        // Each row is a first page, a last page, the one message expected, and how many pages
        // reach the printer.
        struct Row {
            const char* first;
            const char* last;
            const char* message;
            int pages;
        };
        // With three pages: an empty, non-numeric or zero first page and an empty, smaller or too
        // large last page are refused. For example 1 to 4 fails because 4 exceeds 3, while 2 to 3
        // prints two pages. The refusal messages end in a space and are compared exactly.
        const Row rows[] = {
            {"", "2", "Valor Inicial Inválido ", 0},  {"x", "2", "Valor Inicial Inválido ", 0},
            {"0", "2", "Valor Inicial Inválido ", 0}, {"2", "", "Valor Final Inválido ", 0},
            {"2", "1", "Valor Final Inválido ", 0},   {"1", "4", "Valor Final Inválido ", 0},
            {"2", "3", "Fim da Impressão!", 2},       {"3", "3", "Fim da Impressão!", 1},
        };
        for (const Row& row : rows) {
            init();
            ScriptedInteraction interaction;
            TFrmImprim dialog(interaction, countingJobs());
            // Text mode makes the job go through the counter's text calls. Scope and mode are
            // clicked before the edits are set, so no rule empties them afterwards.
            control<QRadioButton>(dialog, "ImpTextRadioButton")->click();
            control<QRadioButton>(dialog, "ImpriRangeRdBut")->click();
            control<QLineEdit>(dialog, "Edit1")->setText(row.first);
            control<QLineEdit>(dialog, "Edit2")->setText(row.last);
            dialog.show();
            control<QPushButton>(dialog, "ImprBut")->click();
            const QString at = QStringLiteral("%1-%2").arg(row.first, row.last);
            QVERIFY2(interaction.messages == std::vector<std::string>{row.message}, qPrintable(at));
            QVERIFY2(counter_.printed.size() == std::size_t(row.pages), qPrintable(at));
            // The printer is asked only when the range passed, so a refused range never reaches
            // the printer prompt.
            QCOMPARE(printerAsked_, row.pages > 0 ? 1 : 0);
            // The dialog closes after each press, whether the range was refused or printed.
            QVERIFY(!dialog.isVisible());
        }
        // counter_ keeps what the last row printed, the 3-to-3 range, so its only page is page 3.
        QCOMPARE(counter_.printed.front(), "PAGINA 3 LINHA 1");
    }

    // Progress reaching page 1 presses Sair, so only the first of the three pages is printed. The
    // job ends cancelled, with the cancel message and the page edit emptied.
    void sairBetweenPagesSkipsTheRest() {
        CancellingInteraction interaction;
        TFrmImprim dialog(interaction, countingJobs());
        interaction.sair = control<QPushButton>(dialog, "SairBut");
        interaction.cancelAt = 1;
        control<QRadioButton>(dialog, "ImpTextRadioButton")->click();
        control<QRadioButton>(dialog, "ImpriTudoRdBut")->click();
        dialog.show();
        control<QPushButton>(dialog, "ImprBut")->click();
        // The entry recorded before the cancel stays in counter_ and is counted again below.
        QCOMPARE(counter_.printed, std::vector<std::string>{"PAGINA 1 LINHA 1"});
        QCOMPARE(interaction.messages, std::vector<std::string>{"Cancelado pelo usuário"});
        QVERIFY(dialog.cancelRequested());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.lastResult()->outcome, print::PrintOutcome::kCancelled);
        QCOMPARE(control<QLineEdit>(dialog, "Edit3")->text(), QString());

        // The next press starts afresh.
        interaction.cancelAt = -1;
        interaction.messages.clear();
        // With cancelAt reset, the new press clears the cancel flag and prints all three pages.
        // Added to the one entry left from the cancelled press, that gives four.
        control<QPushButton>(dialog, "ImprBut")->click();
        QVERIFY(!dialog.cancelRequested());
        QCOMPARE(counter_.printed.size(), std::size_t(4));
        QCOMPARE(interaction.messages, std::vector<std::string>{"Fim da Impressão!"});
        // The progress bar is back at zero after a finished job.
        QCOMPARE(control<QProgressBar>(dialog, "ProgressBar1")->value(), 0);
    }

    // Refusing the printer ends the job as stopped, with no message and no page printed, and still
    // closes the dialog.
    void cancelledPrinterChoicePrintsNothing() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction, countingJobs());
        printerChosen_ = false;
        control<QRadioButton>(dialog, "ImpTextRadioButton")->click();
        dialog.show();
        control<QPushButton>(dialog, "ImprBut")->click();
        QCOMPARE(printerAsked_, 1);
        QVERIFY(counter_.printed.empty());
        QVERIFY(interaction.messages.empty());
        QCOMPARE(dialog.lastResult()->outcome, print::PrintOutcome::kStopped);
        QVERIFY(!dialog.isVisible());
    }

    // With no job the press gives no result and no message, and the dialog closes accepted.
    void withoutAReportNothingHappensButTheDialogCloses() {
        ScriptedInteraction interaction;
        TFrmImprim dialog(interaction, noReport());
        dialog.show();
        control<QPushButton>(dialog, "ImprBut")->click();
        QVERIFY(!dialog.lastResult());
        QVERIFY(interaction.messages.empty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

}  // namespace vellumark::gui

// Creates the application and runs every private slot in declaration order. The .moc include is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(vellumark::gui::PrintDialogTest)
#include "print_dialog_test.moc"
