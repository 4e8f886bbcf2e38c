// The special search driven through the viewer's frame: the script window, the mode it
// switches on and the commands that switch it off, and whole runs over periods made by the
// project's own archiver.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "core/store/index_table_writer.h"
#include "gui/catalog/aviso_p.h"
#include "gui/export/t_frm_descom.h"
#include "gui/print/t_frm_imprim.h"
#include "gui/search/query_dlg.h"
#include "gui/search/t_especial.h"
#include "gui/search/t_executar_especial.h"
#include "gui/search/t_status_form.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_export.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/frame_print.h"
#include "gui/viewer/frame_search.h"
#include "gui/viewer/frame_special.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/frame_in_folder.h"
#include "tests/gui/pdf_reading.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Answers the query dialog, the chooser, the export and print dialogs and the printer choice
// (a PDF file), and keeps what the run showed.
class RunAnswers : public ScriptedInteraction {
  public:
    // Runs the special search through a whole TFrameForm that is started in a fresh folder for
    // each slot. A period is a six-page report archived with an index table on CLIENTE, and a
    // script lists the periods; the script window's "Executar" button starts a run. RunAnswers
    // answers every modal dialog: after the base handling it picks by dialog type a replaceable
    // std::function, and these all reject by default. It also records notices, boxes, questions,
    // status lines, and save and printer choices so the slots can check them. narrowed() and
    // released() read the export dialog's range controls to tell whether the special mode is on or
    // off.
    void runModal(QDialog& dialog) override {
        ScriptedInteraction::runModal(dialog);
        if (auto* query = qobject_cast<TQueryDlg*>(&dialog)) {
            answerQuery(*query);
        } else if (auto* chooser = qobject_cast<TExecutarEspecial*>(&dialog)) {
            answerChooser(*chooser);
        } else if (auto* descom = qobject_cast<TFrmDescom*>(&dialog)) {
            answerExport(*descom);
        } else if (auto* imprim = qobject_cast<TFrmImprim*>(&dialog)) {
            answerPrint(*imprim);
        } else if (auto* status = qobject_cast<TStatusForm*>(&dialog)) {
            for (int k = 0; k < control<QListWidget>(*status, "ListBox1")->count(); ++k)
                statusLines << control<QListWidget>(*status, "ListBox1")->item(k)->text();
        }
    }
    void showNotice(const std::string& text) override { notices.push_back(text); }
    // Records each question and gives the answer set in `yes`, which is true unless a slot changes
    // it.
    bool askYesNo(const std::string& question) override {
        questions.push_back(question);
        return yes;
    }
    void showMessageBox(const std::string& text) override { boxes.push_back(text); }
    // Counts the calls and returns fileToSave, which is empty unless a slot sets it.
    std::optional<fs::path> chooseFileToSave(const std::string&, const std::string&) override {
        ++saveChoices;
        return fileToSave;
    }

    // The defaults reject, so a slot only scripts the dialogs its run must get past.
    std::function<void(TQueryDlg&)> answerQuery = [](TQueryDlg& dialog) { dialog.reject(); };
    std::function<void(TExecutarEspecial&)> answerChooser = [](TExecutarEspecial& chooser) {
        chooser.reject();
    };
    std::function<void(TFrmDescom&)> answerExport = [](TFrmDescom& dialog) { dialog.reject(); };
    std::function<void(TFrmImprim&)> answerPrint = [](TFrmImprim& dialog) { dialog.reject(); };
    // Sends printing to the PDF file named in `pdf` and always reports a printer as chosen.
    bool choosePrinter(QPrinter& printer) override {
        ++printerChoices;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    QString pdf;
    int printerChoices = 0;
    std::vector<std::string> notices;
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    bool yes = true;
    std::optional<fs::path> fileToSave;
    int saveChoices = 0;
    // Filled from the status form's ListBox1 whenever that form is shown modally.
    QStringList statusLines;
};

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Reads the whole file in binary, so the export output is compared byte for byte with no newline
// translation.
std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One index table row, passed to addRow as value, page, relativo and linha in that order.
struct IndexRow {
    const char* value;
    std::int32_t page, relativo, linha;
};

}  // namespace

class FrameSpecialTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<RunAnswers> interaction_;
    std::unique_ptr<TFrameForm> frame_;

    fs::path dir() const { return folder_->path().toStdString(); }
    FrameSpecial& special() const { return frame_->special(); }
    TFrmDescom& descom() const { return frame_->exportCommands().descom(); }

    // Six pages of "PAGINA p LINHA k" whose index field CLIENTE (columns 10 to 15) holds
    // `rows`; `checked` reports need a catalogue to open.
    fs::path period(const std::string& name, const std::vector<IndexRow>& rows,
                    bool checked = false) {
        store::IndexField field;
        field.name = "CLIENTE";
        field.type = "C";
        field.column = 10;
        field.width = 6;
        field.firstLine = 1;
        field.lastLine = 6;
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        options.definition.accessRecordPresent = true;
        options.definition.accessChecking = checked;
        options.definition.indexFields = {field};
        // Writes six pages of six numbered lines. The index table is then written next to the
        // returned data file.
        fs::path data = archiveReport(dir(), name, numberedPages(6, 6), options);
        auto writer = store::IndexTableWriter::create(data, field);
        // qFatal aborts the whole run, so a broken fixture cannot pass as a failing search.
        if (!writer) qFatal("index table: %s", writer.error().message.c_str());
        for (const IndexRow& row : rows) {
            if (!writer->addRow(row.value, row.page, row.relativo, row.linha))
                qFatal("index row not written");
        }
        if (!writer->finish()) qFatal("index table not finished");
        return data;
    }

    // Sizes the script to one row per period, then fills rows from 1 with the name and the data
    // file path. An empty list still sets a size of 0.
    void script(const std::vector<std::pair<std::string, fs::path>>& periods) {
        search::SpecialScript s;
        s.dimension("1", std::to_string(periods.size()));
        for (std::size_t k = 0; k < periods.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            s.setCell(search::kSpecialNameColumn, row, periods[k].first);
            s.setCell(search::kSpecialDatColumn, row, periods[k].second.string());
        }
        special().especial().setScript(std::move(s));
    }

    // The mode narrows the export dialog to the search results: every other range choice and both
    // page edits are disabled, and the search choice is checked.
    bool narrowed() const {
        return !control<QRadioButton>(descom(), "RadioPagAtu")->isEnabled() &&
               !control<QRadioButton>(descom(), "RadioPag")->isEnabled() &&
               !control<QRadioButton>(descom(), "RadioTudo")->isEnabled() &&
               !control<QLineEdit>(descom(), "Edit1")->isEnabled() &&
               !control<QLineEdit>(descom(), "Edit2")->isEnabled() &&
               control<QRadioButton>(descom(), "RadioPesq")->isChecked();
    }

    // Requires the mode to be off as well, since restored controls alone do not prove the run
    // ended.
    bool released() const {
        return control<QRadioButton>(descom(), "RadioPagAtu")->isEnabled() &&
               control<QRadioButton>(descom(), "RadioPag")->isEnabled() &&
               control<QRadioButton>(descom(), "RadioTudo")->isEnabled() &&
               control<QLineEdit>(descom(), "Edit1")->isEnabled() &&
               control<QLineEdit>(descom(), "Edit2")->isEnabled() &&
               !control<QRadioButton>(descom(), "RadioPesq")->isChecked() && !special().running();
    }

    // Periods of "CLIENTE": jan finds ACME on page 2, fev finds nothing, mar on page 5.
    void threePeriods(bool fevRefused = false) {
        // Only jan and mar hold an ACME row, at pages 2 and 5. fev indexes BETA alone.
        script({{"jan", period("JAN", {{"ACME", 2, 1, 1}, {"BETA", 3, 1, 1}})},
                {"fev", period("FEV", {{"BETA", 1, 1, 1}}, fevRefused)},
                {"mar", period("MAR", {{"ACME", 5, 1, 2}})}});
    }

    // The query dialog gets CLIENTE = ACME and the special OK button. The chooser selects every
    // period and presses the named button, which sets what the run does with the hits.
    void answerWith(const char* button) {
        interaction_->answerQuery = [](TQueryDlg& dialog) {
            search::EasyQuery query;
            query.rows[0] = {"CLIENTE", "=", "ACME", ""};
            dialog.setQuery(query);
            control<QPushButton>(dialog, "OkEspBtn")->click();
        };
        interaction_->answerChooser = [button](TExecutarEspecial& chooser) {
            control<QListWidget>(chooser, "ListBox1")->selectAll();
            control<QPushButton>(chooser, button)->click();
        };
    }

    // Reads the title of the window that holds each report, which is the report file name.
    QStringList openTitles() const {
        QStringList titles;
        for (TEditForm* report : frame_->reports()) titles << report->parentWidget()->windowTitle();
        return titles;
    }

  private slots:
    // Runs once, so every slot shares the same private home.
    void initTestCase() { home_ = vellumark::gui::usePrivateHome(); }

    // Each slot gets a new folder, interaction and frame, so reports and recorded answers never
    // carry over.
    void init() { startFrameInNewFolder(folder_, interaction_, frame_); }
    void cleanup() { closeFrame(interaction_, frame_); }

    void especialShowsTheScriptWindowAndTheModeNarrowsTheExport() {
        const FrameActions& a = frame_->actions();
        // Before the mode starts, the special OK button of the query dialog is disabled; turning
        // the mode on enables it.
        QVERIFY(a.especial->isEnabled());
        QVERIFY(control<QPushButton>(special().chooser(), "ImprimirBut")->isEnabled());
        QVERIFY(!control<QPushButton>(frame_->search().queryDialog(), "OkEspBtn")->isEnabled());
        a.toolEspecial->trigger();
        QVERIFY(special().especial().isVisible());
        QCOMPARE(special().especial().windowTitle(), QString("Montar Pesquisa Especial"));

        // "Executar" without a script: its box, and the mode stays on.
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        // With no script there is only the box. The mode is not ended by this failure.
        QCOMPARE(interaction_->boxes,
                 std::vector<std::string>{"Nenhum script de pesquisa especial carregado..."});
        QVERIFY(special().running());
        QVERIFY(narrowed());
        QVERIFY(control<QPushButton>(frame_->search().queryDialog(), "OkEspBtn")->isEnabled());

        // Every command that starts other work ends the mode.
        for (QAction* command : {a.descompactar, a.toolDescompactar, a.montarTemplate,
                                 a.toolTemplate, a.abrir, a.abrirRemoto}) {
            // The mode is switched on again before each command, so each command is checked
            // separately for ending it. The failure message names the command.
            special().AbreEspecial();
            QVERIFY(narrowed());
            command->setEnabled(true);
            command->trigger();
            QVERIFY2(released(), qPrintable(command->text()));
        }
    }

    void messagesGoToTheNoticeWindowWhileTheModeIsOn() {
        QtInteraction plain(frame_.get());
        // While the route lives, messages go to the non-modal notice window instead of a box.
        const QtInteraction::NoticeRoute route(plain);
        // Should a box come up after all, it is closed so the test fails instead of waiting.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        guard.start(2000);
        plain.showMessage("Nada encontrado!");
        auto* notice = frame_->findChild<TAvisoP*>();
        QVERIFY(notice != nullptr);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->noticeLine().text(), QString("Nada encontrado!"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        notice->close();
    }

    void executarRefusesAFirstReportTheUserMayNotOpen() {
        // A checked period needs a catalogue to open, so the run stops at the first report. A
        // refusal box names the file, the mode stays on, and the query dialog never appears.
        const fs::path refused = period("JAN", {{"ACME", 2, 1, 1}}, true);
        script({{"jan", refused}});
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        QVERIFY(frame_->reports().isEmpty());
        QVERIFY(!interaction_->boxes.empty());
        QVERIFY(interaction_->boxes.back().starts_with("Usuário "));
        QVERIFY(interaction_->boxes.back().ends_with(" não autorizado a abrir o relatório " +
                                                     refused.string()));
        QVERIFY(special().running());
        QVERIFY(!interaction_->modalTitles.contains(QString::fromUtf8("Query Fácil")));
    }

    void executarOpensTheFirstReportAndACancelledQueryEndsTheMode() {
        const fs::path jan = period("JAN", {{"ACME", 2, 1, 1}});
        // FEV.DAT is never written; the run stops before the second period because the default
        // query answer rejects.
        script({{"jan", jan}, {"fev", dir() / "FEV.DAT"}});
        special().Especial1Click();
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        QCOMPARE(interaction_->modalTitles, QStringList{QString::fromUtf8("Query Fácil")});
        // The cancelled query ends the mode and hides the script window, but the first report it
        // opened stays open.
        QCOMPARE(frame_->reports().size(), 1);
        QVERIFY(released());
        QVERIFY(!special().especial().isVisible());
    }

    void executarAsksBeforeItClosesTheUsersReports() {
        const fs::path jan = period("JAN", {{"ACME", 2, 1, 1}});
        script({{"jan", jan}});
        // Nothing open: nothing to ask.
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        QVERIFY(interaction_->questions.empty());
        // The report opened by this run stays open because the query was rejected again.
        QCOMPARE(openTitles(), QStringList{"JAN.DAT"});

        interaction_->filesToChoose = {
            QString::fromStdString(archiveReport(dir(), "MEU", numberedPages(2, 2)).string())};
        frame_->actions().abrir->trigger();
        interaction_->modalTitles.clear();
        interaction_->yes = false;
        // Answering no opens nothing new, closes nothing and shows no dialog, and the mode ends.
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        const std::vector<std::string> asked{
            "A pesquisa especial fecha os relatórios abertos. Deseja continuar?"};
        QCOMPARE(interaction_->questions, asked);
        QCOMPARE(openTitles(), (QStringList{"JAN.DAT", "MEU.DAT"}));
        QVERIFY(interaction_->modalTitles.isEmpty());
        QVERIFY(released());

        interaction_->yes = true;
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        QCOMPARE(interaction_->questions.size(), std::size_t{2});
        QCOMPARE(interaction_->modalTitles, QStringList{QString::fromUtf8("Query Fácil")});
        // Answering yes asks a second time and shows the query. MEU.DAT closes afterwards, which
        // QTRY_COMPARE waits for.
        QTRY_COMPARE(openTitles(), QStringList{"JAN.DAT"});
    }

    void openRunKeepsTheWindowsOfThePeriodsWithHits() {
        threePeriods();
        answerWith("AbrirBut");
        control<QPushButton>(special().especial(), "ExecutarBut")->click();

        // One status line per period, in script order: "Ok" where ACME was found and "N" for fev.
        QCOMPARE(interaction_->statusLines, (QStringList{"Ok -> jan", "N  -> fev", "Ok -> mar"}));
        QTRY_COMPARE(openTitles(), (QStringList{"JAN.DAT", "MAR.DAT"}));
        // Each kept window is left at the page its ACME row points to.
        QCOMPARE(frame_->reports().front()->currentPage(), 2);
        QCOMPARE(frame_->reports().back()->currentPage(), 5);
        QVERIFY(contains(interaction_->notices, "Pesquisando fev"));
        // fev's empty result goes to the messages and not to a box, so the run carries on.
        QVERIFY(contains(interaction_->messages, "Nada encontrado!"));
        QVERIFY(interaction_->boxes.empty());
        QVERIFY(released());
        QVERIFY(!special().especial().isVisible());
    }

    void refusedPeriodAndAComposingReportWithoutHitsDoNotStopTheRun() {
        script({{"jan", period("JAN", {{"BETA", 3, 1, 1}})},
                {"fev", period("FEV", {{"ACME", 1, 1, 1}}, true)},
                {"mar", period("MAR", {{"ACME", 5, 1, 2}})}});
        answerWith("AbrirBut");
        control<QPushButton>(special().especial(), "ExecutarBut")->click();

        // jan only indexes BETA and fev is refused, yet mar is still searched and kept open.
        QCOMPARE(interaction_->statusLines, (QStringList{"N  -> jan", "N  -> fev", "Ok -> mar"}));
        QTRY_COMPARE(openTitles(), QStringList{"MAR.DAT"});
        const std::string refusal =
            " não autorizado a abrir o relatório " + (dir() / "FEV.DAT").string();
        // The refusal for fev reaches the messages and names its data file.
        QVERIFY(std::any_of(interaction_->messages.begin(), interaction_->messages.end(),
                            [&](const std::string& n) { return n.ends_with(refusal); }));
        QVERIFY(!contains(interaction_->messages, "Nada encontrado."));
        QVERIFY(released());
    }

    void chooserClosedWithoutAButtonRunsNothing() {
        threePeriods();
        answerWith("AbrirBut");
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        // Only the second run's status lines are checked.
        interaction_->statusLines.clear();
        // Again, the chooser closed: the open action of the first run is not repeated.
        interaction_->answerChooser = [](TExecutarEspecial& chooser) { chooser.reject(); };
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        QVERIFY(interaction_->statusLines.isEmpty());
        // The second run reopens only the first period for its query. With the chooser closed
        // nothing else opens and no status is shown.
        QTRY_COMPARE(openTitles(), QStringList{"JAN.DAT"});
        QVERIFY(released());
    }

    void exportRunWritesThePeriodsWithHitsToOneFile() {
        threePeriods();
        // The chooser's export button sends every period with hits through the export dialog.
        answerWith("ExportarBut");
        const fs::path out = dir() / "saida.txt";
        interaction_->fileToSave = out;
        // The export dialog arrives narrowed to the search results and writes to the file given by
        // fileSave.
        interaction_->answerExport = [](TFrmDescom& dialog) {
            QVERIFY(control<QRadioButton>(dialog, "RadioPesq")->isChecked());
            QVERIFY(!control<QRadioButton>(dialog, "RadioTudo")->isEnabled());
            control<QPushButton>(dialog, "ButtonArquivo")->click();
        };
        control<QPushButton>(special().especial(), "ExecutarBut")->click();

        QCOMPARE(interaction_->statusLines, (QStringList{"Ok -> jan", "N  -> fev", "Ok -> mar"}));
        // Only one save choice is made for the whole run, so both periods go into one file.
        QCOMPARE(interaction_->saveChoices, 1);
        const std::string text = fileBytes(out);
        // jan's page 2 must come before mar's page 5.
        const auto jan = text.find("PAGINA 2 LINHA 1");
        const auto mar = text.find("PAGINA 5 LINHA 1");
        QVERIFY(jan != std::string::npos);
        QVERIFY(mar != std::string::npos);
        QVERIFY(jan < mar);
        // The space after the digit matches only that page's lines. Page 3 (jan's BETA row) and
        // page 1 (fev's BETA row) must both be absent.
        QCOMPARE(text.find("PAGINA 3 "), std::string::npos);
        QCOMPARE(text.find("PAGINA 1 "), std::string::npos);
        QVERIFY(released());
    }

    void exportDialogClosedForTheFirstReportEndsTheRun() {
        threePeriods();
        answerWith("ExportarBut");
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        // With the default answer rejecting the export dialog, no status form is shown and the
        // mode ends.
        QVERIFY(interaction_->statusLines.isEmpty());
        QVERIFY(!interaction_->modalTitles.contains("Status da pesquisa especial"));
        QVERIFY(released());
    }

    void printRunPrintsThePeriodsWithHitsThroughOnePrinterChoice() {
        threePeriods();
        answerWith("ImprimirBut");
        interaction_->pdf = QString::fromStdString((dir() / "especial.pdf").string());
        int dialogs = 0;
        interaction_->answerPrint = [&dialogs](TFrmImprim& dialog) {
            ++dialogs;
            // The print dialog is opened in special mode with only the search range available,
            // then set to text printing.
            QVERIFY(dialog.specialMode());
            QVERIFY(control<QRadioButton>(dialog, "ImpriPesqRdBut")->isChecked());
            QVERIFY(!control<QRadioButton>(dialog, "ImpriTudoRdBut")->isEnabled());
            QVERIFY(!control<QRadioButton>(dialog, "ImpriAtuRdBut")->isEnabled());
            control<QRadioButton>(dialog, "ImpTextRadioButton")->setChecked(true);
            control<QPushButton>(dialog, "ImprBut")->click();
        };
        control<QPushButton>(special().especial(), "ExecutarBut")->click();

        QCOMPARE(interaction_->statusLines, (QStringList{"Ok -> jan", "N  -> fev", "Ok -> mar"}));
        // A single print dialog and a single printer choice serve both periods with hits.
        QCOMPARE(dialogs, 1);
        QCOMPARE(interaction_->printerChoices, 1);
        // One sheet per hit page in text mode: jan's page 2, then mar's page 5.
        QCOMPARE(pdfPages(interaction_->pdf), 2);
        const QString text = pdfText(interaction_->pdf);
        const auto jan = text.indexOf("PAGINA 2 LINHA 1");
        const auto mar = text.indexOf("PAGINA 5 LINHA 1");
        QVERIFY2(jan >= 0 && mar > jan, qPrintable(text));
        // The pages without an ACME hit must not be printed.
        for (const char* other : {"PAGINA 1 ", "PAGINA 3 ", "PAGINA 4 ", "PAGINA 6 "})
            QVERIFY2(!text.contains(other), other);
        QVERIFY(released());
        // After the run the print dialog is back in normal mode with the search range unchecked.
        QVERIFY(!frame_->printCommands().imprim().specialMode());
        QVERIFY(!control<QRadioButton>(frame_->printCommands().imprim(), "ImpriPesqRdBut")
                     ->isChecked());
    }

    void printDialogClosedForTheFirstReportEndsTheRunAndThePrintCommandEndsTheMode() {
        threePeriods();
        answerWith("ImprimirBut");
        interaction_->pdf = QString::fromStdString((dir() / "nada.pdf").string());
        control<QPushButton>(special().especial(), "ExecutarBut")->click();
        // Rejecting the first print dialog ends the run: there is no status form, no printer
        // choice and no PDF file.
        QCOMPARE(interaction_->modalTitles.count("Imprimir"), 1);
        QVERIFY(interaction_->statusLines.isEmpty());
        QVERIFY(!interaction_->modalTitles.contains("Status da pesquisa especial"));
        QCOMPARE(interaction_->printerChoices, 0);
        QVERIFY(!fs::exists(dir() / "nada.pdf"));
        QVERIFY(released());
        QVERIFY(!frame_->printCommands().imprim().specialMode());

        // "Imprimir Relatório..." ends the mode before its dialog shows.
        special().AbreEspecial();
        QVERIFY(frame_->printCommands().imprim().specialMode());
        bool offWhenShown = false;
        // The dialog's state is read while it is shown, to prove the mode was already off by then:
        // the whole-report range is enabled and the current page is checked.
        interaction_->answerPrint = [&offWhenShown](TFrmImprim& dialog) {
            offWhenShown = !dialog.specialMode() &&
                           control<QRadioButton>(dialog, "ImpriTudoRdBut")->isEnabled() &&
                           control<QRadioButton>(dialog, "ImpriAtuRdBut")->isChecked();
            dialog.reject();
        };
        frame_->actions().imprimirRelatorio->trigger();
        QVERIFY(offWhenShown);
        QVERIFY(released());
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::FrameSpecialTest)
#include "frame_special_test.moc"
