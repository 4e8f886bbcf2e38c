// The frame's print commands driven through the real frame and dialog, printing into PDF
// files that poppler's tools read back.
#include <sys/resource.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include "gui/print/t_frm_imprim.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/frame_print.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/frame_in_folder.h"
#include "tests/gui/pdf_reading.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Chooses PDF files for printers, and works the print dialog through `onPrint` when it shows.
class PrintInteraction : public ScriptedInteraction {
  public:
    // Counts every printer choice and always accepts it; only when pdf is set is the printer
    // redirected there, otherwise it keeps whatever output an earlier set-up gave it.
    bool choosePrinter(QPrinter& printer) override {
        ++printerChoices;
        if (!pdf.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        }
        return true;
    }
    // Keeps each printer's address, only so the test can compare identities, and always sends that
    // printer to setUpPdf.
    bool setUpPrinter(QPrinter& printer) override {
        setUp.append(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(setUpPdf);
        return true;
    }
    // How qpdf found the PDF file when the end of the print was announced (0: whole).
    void showMessage(const std::string& text) override {
        // Only the end message triggers the check, and only when a file was chosen; echo $? yields
        // the exit code and a newline, so a whole file reads "0\n".
        if (text == "Fim da Impressão!" && !pdf.isEmpty()) {
            pdfCheckAtEnd =
                outputOf(QStringLiteral("qpdf --check '%1' >/dev/null 2>&1; echo $?").arg(pdf));
        }
        ScriptedInteraction::showMessage(text);
    }
    // The base handling runs first; a print dialog is then driven by onPrint when one is set,
    // while any other dialog is left alone.
    void runModal(QDialog& dialog) override {
        ScriptedInteraction::runModal(dialog);
        if (auto* imprim = qobject_cast<TFrmImprim*>(&dialog); imprim && onPrint) onPrint(*imprim);
    }

    // When empty, choosePrinter leaves the printer unchanged and no end-of-print check is taken.
    QString pdf;
    QString setUpPdf;
    int printerChoices = 0;
    std::string pdfCheckAtEnd;
    QList<QPrinter*> setUp;
    std::function<void(TFrmImprim&)> onPrint;
};

// Masks every "9999", as a salary rule would.
render::FieldBlocker hideSalaries() {
    // Each pass rescans from the start and ends because "****" holds no "9999"; for example,
    // "SALARIO 9999" becomes "SALARIO ****", and the int argument is ignored.
    return [](const std::string& line, int) {
        std::string shown = line;
        for (std::size_t at; (at = shown.find("9999")) != std::string::npos;)
            shown.replace(at, 4, "****");
        return shown;
    };
}

}  // namespace

class FramePrintTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    // folder_, interaction_ and frame_ are replaced by init for each test and released by cleanup,
    // while home_ lasts the whole run.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<PrintInteraction> interaction_;
    std::unique_ptr<TFrameForm> frame_;

    fs::path dir() const { return folder_->path().toStdString(); }
    QString file(const char* name) const { return folder_->filePath(QString::fromLatin1(name)); }
    const FrameActions& actions() const { return frame_->actions(); }
    // The frame's single print dialog, shared by every print command, so its state carries over
    // between uses unless the frame resets it.
    TFrmImprim& imprim() const { return frame_->printCommands().imprim(); }

    // Queues the file for the open dialog and then triggers the open command; the returned
    // reference assumes the open succeeded and made that report active.
    TEditForm& open(const fs::path& data) {
        interaction_->filesToChoose = {QString::fromStdString(data.string())};
        actions().abrir->trigger();
        return *frame_->activeReport();
    }

  private slots:
    void initTestCase() { home_ = vellumark::gui::usePrivateHome(); }

    void init() { startFrameInNewFolder(folder_, interaction_, frame_); }
    void cleanup() { closeFrame(interaction_, frame_); }

    // With no report open, the toolbar print must show nothing; with a report open, the dialog
    // must show reset to the current page, with outputOpen off and firstReport on, whatever state
    // it was left in.
    void commandsShowTheDialogOverAReportOnly() {
        const FrameActions& a = actions();
        for (QAction* command : {a.imprimirRelatorio, a.toolImprimir, a.configurarImpressora})
            QVERIFY2(!command->toolTip().contains(notAvailableYetHint()),
                     qPrintable(command->text()));
        a.toolImprimir->trigger();
        QVERIFY(interaction_->modalTitles.isEmpty());

        TEditForm& report = open(archiveReport(dir(), "R", numberedPages(3, 2)));
        QVERIFY(a.imprimirRelatorio->isEnabled());
        // The dialog is moved away from its defaults before it shows, so the checks after the
        // trigger prove that showing it resets them.
        control<QRadioButton>(imprim(), "ImpriTudoRdBut")->click();
        imprim().setOutputOpen(true);
        a.imprimirRelatorio->trigger();
        QCOMPARE(interaction_->modalTitles, QStringList{QStringLiteral("Imprimir")});
        QVERIFY(control<QRadioButton>(imprim(), "ImpriAtuRdBut")->isChecked());
        QVERIFY(!imprim().outputOpen());
        QVERIFY(imprim().firstReport());

        QVERIFY(report.PrintPageBMP1()->isEnabled());
        // The page-image command opens the same dialog a second time.
        report.PrintPageBMP1()->trigger();
        QCOMPARE(interaction_->modalTitles.size(), 2);
    }

    // One document per page in text mode, all in one file; the window stays on its page.
    void aRangeInTextModeGoesToThePrinterChosen() {
        // numberedPages(4, 3) gives 4 pages of 3 lines each, and the range 2 to 4 should print 3
        // of them.
        TEditForm& report = open(archiveReport(dir(), "R", numberedPages(4, 3)));
        interaction_->pdf = file("faixa.pdf");
        interaction_->onPrint = [](TFrmImprim& dialog) {
            control<QRadioButton>(dialog, "ImpTextRadioButton")->click();
            QTest::keyClicks(control<QLineEdit>(dialog, "Edit1"), "2");
            QTest::keyClicks(control<QLineEdit>(dialog, "Edit2"), "4");
            control<QPushButton>(dialog, "ImprBut")->click();
        };
        actions().imprimirRelatorio->trigger();
        // A single printer choice covers the whole range, so all the documents land in one file.
        QCOMPARE(interaction_->printerChoices, 1);
        QCOMPARE(interaction_->messages, std::vector<std::string>{"Fim da Impressão!"});
        // qpdf passed the file at the moment the end message showed, so the file was complete by
        // then.
        QCOMPARE(interaction_->pdfCheckAtEnd, std::string("0\n"));
        QCOMPARE(pdfPages(interaction_->pdf), 3);
        const QString text = pdfText(interaction_->pdf);
        QVERIFY2(text.contains("PAGINA 2 LINHA 1") && text.contains("PAGINA 4 LINHA 3"),
                 qPrintable(text));
        // Page 1 lies outside the range; the trailing space keeps the check to that page's own
        // lines.
        QVERIFY(!text.contains("PAGINA 1 "));
        QVERIFY(text.indexOf("PAGINA 2 ") < text.indexOf("PAGINA 3 "));
        // Printing the range leaves the window on the page it showed before.
        QCOMPARE(report.currentPage(), 1);
    }

    // A PDF file that cannot be written whole (as on a full disk) is a failure the window
    // shows, and the partial file goes.
    void aPdfFileThatCannotBeWrittenWholeFailsThePrint() {
        // 60 pages of 40 lines in text mode write far more than the 8192-byte cap allows.
        open(archiveReport(dir(), "R", numberedPages(60, 40)));
        interaction_->pdf = file("cheio.pdf");
        interaction_->onPrint = [](TFrmImprim& dialog) {
            control<QRadioButton>(dialog, "ImpTextRadioButton")->click();
            control<QRadioButton>(dialog, "ImpriTudoRdBut")->click();
            // The cap covers only the click that prints and is lifted right after it, so opening
            // the report and the later checks write without a limit.
            rlimit before{};
            QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = before;
            small.rlim_cur = 8192;
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
            control<QPushButton>(dialog, "ImprBut")->click();
            QVERIFY(setrlimit(RLIMIT_FSIZE, &before) == 0);
            std::signal(SIGXFSZ, previous);
        };
        actions().imprimirRelatorio->trigger();
        // Exactly one message is shown, the failure, so "Fim da Impressão!" never appears for a
        // failed print.
        QCOMPARE(interaction_->messages.size(), std::size_t{1});
        const std::string& shown = interaction_->messages.front();
        QVERIFY2(shown.find("O arquivo " + interaction_->pdf.toStdString() +
                            " ficou incompleto.") != std::string::npos,
                 shown.c_str());
        QVERIFY(!QFile::exists(interaction_->pdf));
    }

    // The set-up's printer is the one every later print uses.
    void thePrinterSetUpLastsForTheRun() {
        open(archiveReport(dir(), "R", numberedPages(2, 2)));
        interaction_->setUpPdf = file("configurada.pdf");
        // Setting up twice must reuse the frame's one printer object rather than build a new one.
        actions().configurarImpressora->trigger();
        actions().configurarImpressora->trigger();
        QCOMPARE(interaction_->setUp.size(), 2);
        QCOMPARE(interaction_->setUp.front(), interaction_->setUp.back());
        QCOMPARE(interaction_->setUp.front(), &frame_->printCommands().printer());
        // pdf is left empty, so choosePrinter keeps the set-up's output file and the print goes to
        // setUpPdf.
        interaction_->onPrint = [](TFrmImprim& dialog) {
            control<QRadioButton>(dialog, "ImpriTudoRdBut")->click();
            control<QPushButton>(dialog, "ImprBut")->click();
        };
        actions().imprimirRelatorio->trigger();
        QCOMPARE(pdfPages(interaction_->setUpPdf), 2);
        QVERIFY(pdfText(interaction_->setUpPdf).contains("PAGINA 2 LINHA 2"));
    }

    // Each mode prints the window's masked lines: the blocked column never reaches paper.
    void blockedColumnsAreNeverPrinted() {
        // The window is built by hand with the hideSalaries blocker, without the frame, so the
        // masking alone is under test.
        auto session = store::StoreSession::create();
        QVERIFY(session);
        render::DisplaySettings settings;
        TEditForm window(
            ReportWindowContext{*interaction_, *session, settings, dir(), hideSalaries()});
        window.resize(800, 600);
        window.show();
        // One page of two lines, and both lines hold the value the blocker masks.
        const auto data =
            archiveReport(dir(), "S", {{"FUNCIONARIO ANA    SALARIO 9999", "TOTAL 9999"}});
        auto document = store::ReportDocument::open(data, *session);
        QVERIFY(document);
        window.Open(std::move(*document));
        QPrinter printer(QPrinter::HighResolution);
        // The dialog calls this to build its print job, always for this window and this printer.
        auto jobs = [&](common::Interaction& talk) {
            return makeWindowPrintJob(window, talk, printer, QFont("Courier New", 10),
                                      *interaction_);
        };
        // Each mode gets a new dialog and its own file; the shared printer is pointed at that file
        // by choosePrinter each time.
        for (const std::string mode : {"ImpTextRadioButton", "ImpGraphRadioButton"}) {
            TFrmImprim dialog(*interaction_, jobs);
            interaction_->pdf = file(mode == "ImpTextRadioButton" ? "texto.pdf" : "grafico.pdf");
            control<QRadioButton>(dialog, mode.c_str())->click();
            control<QPushButton>(dialog, "ImprBut")->click();
            const QString text = pdfText(interaction_->pdf);
            QVERIFY2(text.contains("SALARIO ****"), qPrintable(text));
            // The mask must hold in the printed output as well as on screen, so no 9999 may reach
            // either file.
            QVERIFY2(!text.contains("9999"), qPrintable(text));
        }
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::FramePrintTest)
#include "frame_print_test.moc"
