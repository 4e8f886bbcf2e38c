// The data extractor driven through its real widgets and through the frame's toolbar command,
// on reports the archiver made.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "gui/export/t_frm_extract.h"
#include "gui/search/q_help.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_extract.h"
#include "gui/viewer/frame_form.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/frame_in_folder.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Answers the file dialogs and the existing-file question, runs a hook at every progress step
// and keeps what the help window showed.
class ExtractInteraction : public ScriptedInteraction {
  public:
    // Both file dialogs log their filter, so an empty filters list proves that no file was asked
    // for.
    std::optional<fs::path> chooseFileToOpen(const std::string&,
                                             const std::string& filter) override {
        filters.push_back(filter);
        return fileToOpen;
    }
    std::optional<fs::path> chooseFileToSave(const std::string&,
                                             const std::string& filter) override {
        filters.push_back(filter);
        return fileToSave;
    }
    // Logs the question and gives the scripted answer. The default kNo makes an existing output
    // get appended to.
    common::Answer askYesNoCancel(const std::string& question) override {
        messages.push_back(question);
        return answer;
    }
    // Passes only the current step to the hook, so a test can press a button partway through an
    // extraction.
    void progress(long long current, long long) override {
        if (onProgress) onProgress(current);
    }
    // Runs the dialog the scripted way first, and then, for help windows only, reads back what was
    // shown.
    void runModal(QDialog& dialog) override {
        ScriptedInteraction::runModal(dialog);
        if (auto* help = qobject_cast<TQHelp*>(&dialog)) {
            QStringList lines;
            // Empty help lines are skipped, so a comparison holds only the text lines.
            for (int i = 0; i < TQHelp::kLines; ++i) {
                if (!help->line(i).isEmpty()) lines.append(help->line(i));
            }
            // Each help window adds one entry, in the order the windows were shown.
            helpShown.append(lines);
        }
    }

    std::optional<fs::path> fileToOpen, fileToSave;
    std::vector<std::string> filters;
    // Answer given to the existing-file question; a test sets kCancel to leave the file untouched.
    common::Answer answer = common::Answer::kNo;
    std::function<void(long long)> onProgress;
    // Holds one entry per help window shown through runModal.
    QList<QStringList> helpShown;
};

// Reads the whole file as raw bytes, so CRLF endings and non-UTF-8 bytes can be compared exactly.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One field row of the field grid, columns 1 to 10.
using FieldRow = std::array<const char*, 10>;

}  // namespace

// Each slot gets a new folder, frame and scripted interaction. Reports are opened through the
// frame's own commands, and the extractor is driven through its controls.
class ExtractWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    // Per-test folder for the archived reports, the saved scripts and the extraction outputs.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<ExtractInteraction> interaction_;
    std::unique_ptr<TFrameForm> frame_;

    // The test folder as a filesystem path, for building file names.
    fs::path dir() const { return folder_->path().toStdString(); }
    // The extractor that belongs to the frame's extract commands, the same window that toolScript
    // shows.
    TFrmExtract& extractor() const { return frame_->extractCommands().extractor(); }

    // Queues the archived report as the file to choose, so abrir opens it without a real dialog.
    // Then toolScript shows the extractor, which only appears over an open report.
    void openReport(const std::vector<PageLines>& pages) {
        interaction_->filesToChoose = {
            QString::fromStdString(archiveReport(dir(), "REL", pages).string())};
        frame_->actions().abrir->trigger();
        QVERIFY(frame_->activeReport() != nullptr);
        frame_->actions().toolScript->trigger();
        QVERIFY(extractor().isVisible());
    }

    // Entry k of the vector fills grid row k + 1, and array entries 0 to 9 fill columns 1 to 10.
    // Row 0 and column 0 are never written here.
    void setFields(TFrmExtract& window, const std::vector<FieldRow>& rows) {
        for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
            for (int column = 1; column <= 10; ++column) {
                window.setCell(*control<QTableWidget>(window, "StringGrid3"), row, column,
                               QString::fromUtf8(rows[static_cast<std::size_t>(row - 1)]
                                                     [static_cast<std::size_t>(column - 1)]));
            }
        }
    }

    // Edit1 to Edit4 hold the first page, last page, first line and last line. "*" means the last
    // page or line.
    void setRange(TFrmExtract& window, const char* first, const char* last, const char* firstLine,
                  const char* lastLine) {
        control<QLineEdit>(window, "Edit1")->setText(first);
        control<QLineEdit>(window, "Edit2")->setText(last);
        control<QLineEdit>(window, "Edit3")->setText(firstLine);
        control<QLineEdit>(window, "Edit4")->setText(lastLine);
    }

  private slots:
    // One private home for the whole test run. Keeping it in home_ makes it last until the test
    // object is destroyed.
    void initTestCase() { home_ = vellumark::gui::usePrivateHome(); }

    // Gives every test a new folder, interaction and frame.
    void init() { startFrameInNewFolder(folder_, interaction_, frame_); }
    // Closes the frame before the next init replaces it.
    void cleanup() { closeFrame(interaction_, frame_); }

    void commandShowsTheWindowOnlyOverAReport() {
        QAction* command = frame_->actions().toolScript;
        QVERIFY(command->isEnabled());
        QVERIFY(!command->toolTip().contains(notAvailableYetHint()));
        command->trigger();
        // The command is enabled, but with no report open triggering it leaves the window hidden.
        QVERIFY(!extractor().isVisible());
        openReport(numberedPages(1, 1));
        QCOMPARE(extractor().windowTitle(), QString("Extrator de Dados"));
        // The window is not modal, so the frame can still be used while it is open.
        QVERIFY(!extractor().isModal());
        QCOMPARE(control<QTableWidget>(extractor(), "StringGrid3")->horizontalHeaderItem(8)->text(),
                 QString("Formatação de entrada"));
        QCOMPARE(control<QTableWidget>(extractor(), "StringGrid4")->columnCount(), 3);
        QCOMPARE(control<QTableWidget>(extractor(), "StringGrid1")->rowCount(), 99);
        QTest::mouseClick(control<QPushButton>(extractor(), "SairButton"), Qt::LeftButton);
        QVERIFY(!extractor().isVisible());
    }

    void controlsSaveOpenClearAndHelp() {
        ExtractInteraction& ui = *interaction_;
        // runModal is passed so that help windows go through the interaction and get recorded.
        TFrmExtract window(
            {.interaction = ui, .runModal = [&ui](QDialog& dialog) { ui.runModal(dialog); }});
        // Edit6 holds the separator and only shows while CheckBox2 is checked.
        QVERIFY(!control<QLineEdit>(window, "Edit6")->isVisibleTo(&window));
        control<QCheckBox>(window, "CheckBox2")->click();
        QVERIFY(control<QLineEdit>(window, "Edit6")->isVisibleTo(&window));
        control<QLineEdit>(window, "Edit6")->setText(";");
        control<QLineEdit>(window, "Edit5")->setText("Extração de vendas");
        // The last page, 2, is below the first, 5. The save must refuse before asking for a file,
        // which is why filters stays empty.
        setRange(window, "5", "2", "1", "*");
        // The name is given with spaces around it. The saved script holds "VALOR" without them.
        setFields(window, {{" VALOR ", "10", "*", "8", "0", "0", "S", "F", "", "F"}});
        window.setCell(*control<QTableWidget>(window, "StringGrid4"), 1, 1, "VALOR");
        window.setCell(*control<QTableWidget>(window, "StringGrid4"), 1, 2, "CHARINC");
        window.setCell(*control<QTableWidget>(window, "StringGrid4"), 1, 3, "'0..9',','");
        window.setCell(*control<QTableWidget>(window, "StringGrid1"), 1, 0, "guardada");

        ui.fileToSave = dir() / "vendas";
        QTest::mouseClick(control<QPushButton>(window, "SalvarButton"), Qt::LeftButton);
        QCOMPARE(ui.messages, std::vector<std::string>{"Página final menor que a inicial..."});
        QVERIFY(ui.filters.empty());
        control<QLineEdit>(window, "Edit2")->setText("*");
        QTest::mouseClick(control<QPushButton>(window, "SalvarButton"), Qt::LeftButton);
        // Once the range is valid, the save asks for a file with the xtr filter, and "vendas"
        // becomes vendas.xtr.
        QCOMPARE(ui.filters, std::vector<std::string>{"*.xtr (*.xtr)"});
        const std::string saved = slurp(dir() / "vendas.xtr");
        QCOMPARE(std::count(saved.begin(), saved.end(), '\n'), 1792L);
        // The script starts with its version line and the title, then the two check box flags, the
        // separator and the first and last page.
        QVERIFY(
            saved.starts_with("XTRFILEV4\r\nExtra\xE7\xE3o de vendas\r\nN\r\nS\r\n;\r\n5\r\n*"));
        QVERIFY(saved.find("\r\nVALOR\r\n10\r\n") != std::string::npos);

        // Clearing resets every box and grid, hides Edit6 again, and leaves the script equal to a
        // default-constructed one.
        QTest::mouseClick(control<QPushButton>(window, "LimparButton"), Qt::LeftButton);
        QVERIFY(!control<QCheckBox>(window, "CheckBox2")->isChecked());
        QVERIFY(!control<QLineEdit>(window, "Edit6")->isVisibleTo(&window));
        QVERIFY(control<QLineEdit>(window, "Edit5")->text().isEmpty());
        QVERIFY(window.cell(*control<QTableWidget>(window, "StringGrid3"), 1, 1).isEmpty());
        QVERIFY(window.cell(*control<QTableWidget>(window, "StringGrid1"), 1, 0).isEmpty());
        QCOMPARE(window.currentScript(), exporting::ExtractScript{});

        // Opening the saved script restores the title, Edit6's visibility and the cells of all
        // three grids.
        ui.fileToOpen = dir() / "vendas.xtr";
        QTest::mouseClick(control<QPushButton>(window, "AbrirButton"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(window, "Edit5")->text(), QString("Extração de vendas"));
        QVERIFY(control<QLineEdit>(window, "Edit6")->isVisibleTo(&window));
        QCOMPARE(window.cell(*control<QTableWidget>(window, "StringGrid3"), 1, 1),
                 QString("VALOR"));
        QCOMPARE(window.cell(*control<QTableWidget>(window, "StringGrid4"), 1, 3),
                 QString("'0..9',','"));
        QCOMPARE(window.cell(*control<QTableWidget>(window, "StringGrid1"), 1, 0),
                 QString("guardada"));

        // A damaged script says so and leaves the window empty.
        std::ofstream(dir() / "ruim.xtr", std::ios::binary) << "XTRFILEV9\r\n";
        // The header names a version the reader does not accept.
        ui.fileToOpen = dir() / "ruim.xtr";
        ui.messages.clear();
        QTest::mouseClick(control<QPushButton>(window, "AbrirButton"), Qt::LeftButton);
        // Exactly one message is shown. Its wording is not fixed here, only that the window stays
        // empty.
        QCOMPARE(ui.messages.size(), std::size_t{1});
        QVERIFY(control<QLineEdit>(window, "Edit5")->text().isEmpty());

        // Help on a double click: edits, the unused grids and the columns of the others.
        QTest::mouseDClick(control<QLineEdit>(window, "Edit2"), Qt::LeftButton);
        // The current cell is set to the same cell the signal carries, as a real double click
        // would do, and the signal is then emitted directly.
        control<QTableWidget>(window, "StringGrid2")->setCurrentCell(3, 1);
        emit control<QTableWidget>(window, "StringGrid2")->cellDoubleClicked(3, 1);
        control<QTableWidget>(window, "StringGrid3")->setCurrentCell(0, 8);
        emit control<QTableWidget>(window, "StringGrid3")->cellDoubleClicked(0, 8);
        control<QTableWidget>(window, "StringGrid4")->setCurrentCell(0, 0);
        emit control<QTableWidget>(window, "StringGrid4")->cellDoubleClicked(0, 0);
        // Four double clicks give five windows, because the StringGrid3 column opens two: entries
        // 2 and 3.
        QCOMPARE(ui.helpShown.size(), 5);
        // Edit2's help covers both the last page and the "*" shorthand.
        QCOMPARE(ui.helpShown[0], (QStringList{"Página final do processo de extração de dados",
                                               "Use \"*\" para indicar a última página do "
                                               "relatório"}));
        QCOMPARE(ui.helpShown[1], QStringList{"Sem função"});
        QCOMPARE(ui.helpShown[2].front(),
                 QString("Máscara do campo como está representada no relatório ( Data e/ou "
                         "Hora )"));
        QCOMPARE(ui.helpShown[3].back(),
                 QString("Se MMM for usado, significa que o mês é literal. Ex.: NOV"));
        QCOMPARE(ui.helpShown[4], QStringList{"Nome do Campo"});
    }

    void extractsTheActiveReportToAFile() {
        openReport(numberedPages(3, 4));
        TFrmExtract& window = extractor();
        setRange(window, "1", "*", "2", "*");
        // With CheckBox1 checked, the output starts with a line of the field names, each cut or
        // padded to its width. PAG has 3, LIN becomes L at width 1, and TITULO has 6, which gives
        // "PAGLTITULO".
        control<QCheckBox>(window, "CheckBox1")->setChecked(true);
        // Page number zero-filled from a number field, the line number, a title from line 1.
        setFields(window, {{"PAG", "8", "*", " 3 ", "0", "3", "N", "N", "", "F"},
                           {"LIN", "16", "*", "1", "0", "0", "N", "C", "", ""},
                           {"TITULO", "1", "1", "6", "0", "1", "N", "C", "", ""}});
        // The name has no extension, so the output becomes saida.txt.
        interaction_->fileToSave = dir() / "saida";
        QTest::mouseClick(control<QPushButton>(window, "ExecutarButton"), Qt::LeftButton);

        std::string expected = "PAGLTITULO\r\n";
        for (int page = 1; page <= 3; ++page) {
            for (int line = 2; line <= 4; ++line) {
                expected += "00" + std::to_string(page) + std::to_string(line) + "PAGINA\r\n";
            }
        }
        QCOMPARE(QString::fromStdString(slurp(dir() / "saida.txt")),
                 QString::fromStdString(expected));
        QCOMPARE(interaction_->messages, std::vector<std::string>{"Fim de extração"});
        // The run leaves the width cell trimmed from " 3 " to "3".
        QCOMPARE(window.cell(*control<QTableWidget>(window, "StringGrid3"), 1, 4), QString("3"));
        QCOMPARE(interaction_->filters.back(), std::string("*.txt (*.txt)"));

        // An existing output is asked about; "No" adds to it.
        QTest::mouseClick(control<QPushButton>(window, "ExecutarButton"), Qt::LeftButton);
        // Three messages: the first "Fim de extração", the existing-file question, and a second
        // "Fim de extração" after appending.
        QCOMPARE(interaction_->messages.size(), std::size_t{3});
        QVERIFY(interaction_->messages[1].starts_with("O arquivo informado já existe."));
        QCOMPARE(QString::fromStdString(slurp(dir() / "saida.txt")),
                 QString::fromStdString(expected + expected));
        // Cancel must leave the file as it was, still two copies.
        interaction_->answer = common::Answer::kCancel;
        QTest::mouseClick(control<QPushButton>(window, "ExecutarButton"), Qt::LeftButton);
        QCOMPARE(slurp(dir() / "saida.txt").size(), 2 * expected.size());
    }

    // Forty pages of twenty lines, so the extraction is still running when page 2 is reported.
    void pararStopsARunningExtraction() {
        openReport(numberedPages(40, 20));
        TFrmExtract& window = extractor();
        setRange(window, "1", "*", "1", "*");
        setFields(window, {{"TEXTO", "1", "*", "20", "0", "4", "N", "C", "", ""}});
        bool runningSeen = false;
        // At page 2 the hook checks the busy state, where only Parar is enabled, and then presses
        // Parar.
        interaction_->onProgress = [&](long long page) {
            if (page != 2) return;
            runningSeen = window.running() &&
                          control<QPushButton>(window, "PararButton")->isEnabled() &&
                          !control<QPushButton>(window, "ExecutarButton")->isEnabled() &&
                          !control<QPushButton>(window, "LimparButton")->isEnabled();
            QTest::mouseClick(control<QPushButton>(window, "PararButton"), Qt::LeftButton);
        };
        interaction_->fileToSave = dir() / "parcial.txt";
        QTest::mouseClick(control<QPushButton>(window, "ExecutarButton"), Qt::LeftButton);

        QVERIFY(runningSeen);
        QCOMPARE(window.lastResult()->outcome, exporting::ExtractionOutcome::kCancelled);
        QCOMPARE(interaction_->messages, std::vector<std::string>{"Cancelado pelo usuário"});
        const std::string text = slurp(dir() / "parcial.txt");
        // Page 2 was finished but page 3 was never started, so the stop takes effect between
        // pages.
        QVERIFY(text.find("PAGINA 2 LINHA 20") != std::string::npos);
        QVERIFY(text.find("PAGINA 3 ") == std::string::npos);
        // After the stop, the buttons are back in their idle state.
        QVERIFY(!window.running());
        QVERIFY(control<QPushButton>(window, "ExecutarButton")->isEnabled());
        QVERIFY(!control<QPushButton>(window, "PararButton")->isEnabled());
    }

    void gridsGrowWithTheWindowAndShowTheirHeadingsWhole() {
        TFrmExtract window({.interaction = *interaction_});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<QTableWidget*> grids = {control<QTableWidget>(window, "StringGrid1"),
                                            control<QTableWidget>(window, "StringGrid2"),
                                            control<QTableWidget>(window, "StringGrid3"),
                                            control<QTableWidget>(window, "StringGrid4")};
        QList<int> widths;
        for (QTableWidget* grid : grids) {
            const QHeaderView& header = *grid->horizontalHeader();
            const QFontMetrics metrics(header.font());
            for (int column = 0; column < grid->columnCount(); ++column) {
                const QString heading = grid->horizontalHeaderItem(column)->text();
                // Each header section must be at least as wide as its heading drawn in the
                // header's own font.
                QVERIFY2(header.sectionSize(column) >= metrics.horizontalAdvance(heading),
                         qPrintable(heading));
            }
            widths << grid->width();
        }
        // The width of the last rule column is recorded before the resize, to show that it grows.
        const int lastRuleColumn =
            control<QTableWidget>(window, "StringGrid4")->horizontalHeader()->sectionSize(2);
        window.resize(window.width() + 400, window.height() + 100);
        // QTRY_VERIFY retries while events are processed, because the layout only takes the new
        // size after the resize events.
        for (int k = 0; k < grids.size(); ++k) QTRY_VERIFY(grids[k]->width() > widths[k]);
        QVERIFY(control<QTableWidget>(window, "StringGrid4")->horizontalHeader()->sectionSize(2) >
                lastRuleColumn);
    }

    // Saving checks the same rules as a run. Each broken case is refused before a file is asked
    // for and writes nothing. A valid range then saves even though it is never run.
    void salvarKeepsAScriptTheRunWouldRefuse() {
        ExtractInteraction& ui = *interaction_;
        TFrmExtract window({.interaction = ui});
        struct Case {
            const char* first;
            const char* last;
            const char* firstLine;
            const char* column;
            std::string message;
        };
        // Each message names the field or box it is about.
        const Case cases[] = {
            {"1", "*", "1", "x", "Campo DATA: Coluna inválida"},
            {"", "*", "1", "1", "Campo Página Inicial: Valor Inicial Inválido "},
            {"1", "x", "1", "1", "Campo Página final: Valor Final Inválido "},
            {"1", "*", "0", "1", "Linha inicial inválida"},
        };
        ui.fileToSave = dir() / "ruim";
        // Each case breaks one rule: a bad column, an empty first page, a bad last page, or a zero
        // first line.
        for (const Case& c : cases) {
            ui.messages.clear();
            setRange(window, c.first, c.last, c.firstLine, "*");
            setFields(window, {{"DATA", c.column, "*", "8", "0", "0", "N", "C", "", ""}});
            QTest::mouseClick(control<QPushButton>(window, "SalvarButton"), Qt::LeftButton);
            QCOMPARE(ui.messages, std::vector<std::string>{c.message});
            QVERIFY2(ui.filters.empty(), "no file was to be asked for");
            QVERIFY(!fs::exists(dir() / "ruim.xtr"));
        }
        // The fields left by the last case have column 1, so restoring the range is enough for the
        // save to go through.
        setRange(window, "1", "*", "1", "*");
        QTest::mouseClick(control<QPushButton>(window, "SalvarButton"), Qt::LeftButton);
        QVERIFY(fs::exists(dir() / "ruim.xtr"));
    }

    void aDateThatCannotBeMadeNamesItsField() {
        openReport({{"VENDA 31/02/07"}});
        TFrmExtract& window = extractor();
        setRange(window, "1", "*", "1", "*");
        // The input mask "DD/MM/AA" reads "31/02/07", a day that does not exist. The message must
        // name the field, the page and the line.
        setFields(window, {{"DATA", "7", "*", "8", "0", "0", "N", "C", "DD/MM/AA", "DD/MM/AAAA"}});
        interaction_->fileToSave = dir() / "datas.txt";
        QTest::mouseClick(control<QPushButton>(window, "ExecutarButton"), Qt::LeftButton);
        QCOMPARE(interaction_->messages,
                 std::vector<std::string>{
                     "Campo DATA: Erro na conversão da data... (página 1, linha 1)"});
    }

    // Bad cells, a range past the end and a blocked source must all be refused without creating
    // the output file.
    void badCellsAndBlockedUsersWriteNothing() {
        openReport(numberedPages(2, 2));
        TFrmExtract& window = extractor();
        // Each refusal names the field or the box it is about.
        struct Case {
            const char* last;
            const char* column;
            std::string message;
        };
        const Case cases[] = {
            {"*", "x", "Campo NOME: Coluna inválida"},
            {"9", "1", "Campo Página final: Valor Final Inválido "},  // past the report's end
        };
        // Both cases share this file name, so the check after each run shows that no earlier case
        // wrote it either.
        interaction_->fileToSave = dir() / "nada.txt";
        for (const Case& c : cases) {
            interaction_->messages.clear();
            setRange(window, "1", c.last, "1", "*");
            setFields(window, {{"NOME", c.column, "*", "6", "0", "0", "N", "C", "", ""}});
            QTest::mouseClick(control<QPushButton>(window, "ExecutarButton"), Qt::LeftButton);
            QCOMPARE(interaction_->messages, std::vector<std::string>{c.message});
            QVERIFY(!fs::exists(dir() / "nada.txt"));
        }

        // The window's blocker: refused before the output is even asked for.
        interaction_->messages.clear();
        interaction_->filters.clear();
        // A separate window whose source supplies a line function, here one that returns each line
        // unchanged. The test expects this to make the window refuse as blocked.
        TFrmExtract blocked({.interaction = *interaction_, .source = [this] {
                                 return std::optional<ExtractSource>(ExtractSource{
                                     &frame_->activeReport()->document(),
                                     [](const std::string& line, int) { return line; }});
                             }});
        setRange(blocked, "1", "*", "1", "*");
        setFields(blocked, {{"NOME", "1", "*", "6", "0", "0", "N", "C", "", ""}});
        QTest::mouseClick(control<QPushButton>(blocked, "ExecutarButton"), Qt::LeftButton);
        QCOMPARE(interaction_->messages,
                 std::vector<std::string>{
                     "Você tem bloqueio de campos neste relatório, não poderá extrair dados..."});
        // The blocked refusal comes before the save dialog, so no filter was recorded.
        QVERIFY(interaction_->filters.empty());
        QVERIFY(!fs::exists(dir() / "nada.txt"));
    }
};

}  // namespace vellumark::gui

// Creates the application object and runs every private slot, with init and cleanup around each
// one.
QTEST_MAIN(vellumark::gui::ExtractWindowTest)
#include "extract_window_test.moc"
