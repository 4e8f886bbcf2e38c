// The special search's three windows driven through their real widgets: the script grid and
// its files, the period chooser and the status list.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/paint/saved_path_edit.h"
#include "gui/search/t_especial.h"
#include "gui/search/t_executar_especial.h"
#include "gui/search/t_status_form.h"
#include "tests/core/search/scripted_answers.h"
#include "tests/gui/dialog_control.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Keeps the folder and filter each file choice started with.
class FolderAnswers : public search::ScriptedAnswers {
  public:
    // Records the starting folder and filter before handing the question to the inherited
    // chooseFileToOpen, so a choice that the scripted answers cancel is still counted.
    std::optional<fs::path> chooseFileToOpenIn(const std::string& caption,
                                               const std::string& filter,
                                               const fs::path& folder) override {
        folders.push_back(folder);
        filters.push_back(filter);
        return chooseFileToOpen(caption, filter);
    }
    // Save-side twin of chooseFileToOpenIn: it records the same two values, then returns whatever
    // the inherited chooseFileToSave scripts.
    std::optional<fs::path> chooseFileToSaveIn(const std::string& caption,
                                               const std::string& filter,
                                               const fs::path& folder) override {
        folders.push_back(folder);
        filters.push_back(filter);
        return chooseFileToSave(caption, filter);
    }
    // One entry per file choice, appended in call order, so tests read the latest with back() or a
    // given choice by index.
    std::vector<fs::path> folders;
    std::vector<std::string> filters;
};

// Gives an empty string where no header item was ever set, so a missing label fails the comparison
// instead of dereferencing null.
QString header(const QTableWidget& grid, Qt::Orientation side, int section) {
    const QTableWidgetItem* item = side == Qt::Horizontal ? grid.horizontalHeaderItem(section)
                                                          : grid.verticalHeaderItem(section);
    return item ? item->text() : QString();
}

// Rows and columns are 1-based here, matching script().cell; setItem takes ownership of the new
// item and replaces any earlier one in that cell.
void type(QTableWidget& grid, int row, int column, const QString& text) {
    grid.setItem(row - 1, column - 1, new QTableWidgetItem(text));
}

// Binary mode keeps the "\r\n" line ends byte for byte; a file that cannot be opened yields an
// empty string.
std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

// Each private slot is one QtTest case, run in declaration order; all of them share one temporary
// folder that lives as long as the test object.
class SpecialWindowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Every case writes under this single folder, so paths built from it must not collide between
    // cases.
    fs::path dir() const { return folder_.path().toStdString(); }

  private slots:
    // Each case types the two boxes, presses Return and checks what the boxes, row labels and
    // headings become.
    void dimensionarNormalisesTheBoxesAndLabelsTheGrid() {
        struct Case {
            const char* indices;
            const char* files;
            const char* indicesShown;
            const char* filesShown;
            int rows;
            const char* firstLabel;
            const char* lastLabel;
            const char* lastHeading;
        };
        // Traces: 150 indices comes back as 1; 0 files becomes 1; 12 files pads labels to two
        // digits ("01"); "03" stays as typed and names the last heading; "x" files becomes 1.
        const Case cases[] = {
            {"150", "4", "1", "4", 4, "Relatório 1", "Relatório 4", "Índice 1"},
            {"2", "0", "2", "1", 1, "Relatório 1", "Relatório 1", "Índice 2"},
            {"1", "12", "1", "12", 12, "Relatório 01", "Relatório 12", "Índice 1"},
            {"03", "x", "03", "1", 1, "Relatório 1", "Relatório 1", "Índice 03"},
        };
        for (const Case& c : cases) {
            search::ScriptedAnswers answers;
            TEspecial window({.interaction = answers});
            // Shown before typing because this case resizes through the Return key rather than a
            // button click.
            window.show();
            control<QLineEdit>(window, "IndicesEdit")->setText(QString::fromUtf8(c.indices));
            control<QLineEdit>(window, "ArquivosEdit")->setText(QString::fromUtf8(c.files));
            QTest::keyClick(control<QLineEdit>(window, "ArquivosEdit"),
                            Qt::Key_Return);  // "Dimensionar" is default
            QCOMPARE(control<QLineEdit>(window, "IndicesEdit")->text(),
                     QString::fromUtf8(c.indicesShown));
            QCOMPARE(control<QLineEdit>(window, "ArquivosEdit")->text(),
                     QString::fromUtf8(c.filesShown));
            QTableWidget& grid = *control<QTableWidget>(window, "StringGrid1");
            // The row count follows the normalised files value, not the typed text.
            QCOMPARE(grid.rowCount(), c.rows);
            QCOMPARE(header(grid, Qt::Vertical, 0), QString::fromUtf8(c.firstLabel));
            QCOMPARE(header(grid, Qt::Vertical, c.rows - 1), QString::fromUtf8(c.lastLabel));
            QCOMPARE(header(grid, Qt::Horizontal, 0), QString("Apelido"));
            QCOMPARE(header(grid, Qt::Horizontal, 1), QString("Dat"));
            // The first two headings are fixed; the last one carries the index count exactly as
            // the box shows it.
            QCOMPARE(header(grid, Qt::Horizontal, grid.columnCount() - 1),
                     QString::fromUtf8(c.lastHeading));
        }
    }

    // script().cell takes column first, then row, both 1-based: cell(1, 3) is the "Apelido" of row
    // 3.
    void editsAndRowMovesReachTheScriptAndLimparEmptiesIt() {
        search::ScriptedAnswers answers;
        TEspecial window({.interaction = answers});
        QTableWidget& grid = *control<QTableWidget>(window, "StringGrid1");
        type(grid, 1, 1, "jan");
        type(grid, 3, 1, QString::fromUtf8("março"));
        type(grid, 3, 2, "/arq/mar.dat");
        QCOMPARE(window.script().cell(1, 3), std::string("março"));

        // Dragging row 3 to the top moves its cells; the labels keep their order.
        grid.verticalHeader()->moveSection(2, 0);
        // After the move, the first script row holds what was typed in row 3, both alias and path.
        QCOMPARE(window.script().cell(1, 1), std::string("março"));
        QCOMPARE(window.script().cell(2, 1), std::string("/arq/mar.dat"));
        // "jan", formerly row 1, is pushed down to row 2.
        QCOMPARE(window.script().cell(1, 2), std::string("jan"));
        QCOMPARE(grid.item(0, 0)->text(), QString::fromUtf8("março"));
        QCOMPARE(header(grid, Qt::Vertical, 0), QString::fromUtf8("Relatório 1"));
        // Logical index 0 at visual 0 shows the window undoes the header's own section move and
        // moves the data instead, so visual and logical order agree again.
        QCOMPARE(grid.verticalHeader()->logicalIndex(0), 0);

        // Dirties every piece of state (saved path, both boxes, grid shape) so Limpar has
        // something to reset in each.
        control<SavedPathEdit>(window, "Label3")->setText("x.pes");
        control<QLineEdit>(window, "IndicesEdit")->setText("5");
        control<QLineEdit>(window, "ArquivosEdit")->setText("9");
        control<QPushButton>(window, "DimensionarBut")->click();
        control<QPushButton>(window, "LimparBut")->click();
        QCOMPARE(control<QLineEdit>(window, "IndicesEdit")->text(), QString("1"));
        QCOMPARE(control<QLineEdit>(window, "ArquivosEdit")->text(), QString("4"));
        // Three columns: "Apelido", "Dat" and one index column, the shape for an index count of 1.
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(grid.rowCount(), 4);
        QVERIFY(control<SavedPathEdit>(window, "Label3")->text().isEmpty());
        QVERIFY(window.script().periods().front().name.empty());
    }

    // Three index columns give five columns over the default four rows; only some cells are
    // filled, to show what the saved file keeps.
    void salvarTrimsToTheFilledRowsAndColumns() {
        FolderAnswers answers;
        TEspecial window({.interaction = answers});
        const fs::path scripts = dir() / "scripts";
        fs::create_directories(scripts);
        window.setScriptFolder(scripts);
        control<QLineEdit>(window, "IndicesEdit")->setText("3");
        control<QPushButton>(window, "DimensionarBut")->click();
        QTableWidget& grid = *control<QTableWidget>(window, "StringGrid1");
        type(grid, 1, 1, "jan");
        type(grid, 1, 2, "/a/jan.dat");
        type(grid, 2, 1, "fev");
        type(grid, 2, 3, "/a/idx.dbf");
        // Row 3 has a path but no alias; the expected file has no line for it.
        type(grid, 3, 2, "/a/sem-apelido.dat");
        // Answered without an extension; the file lands as "periodos.pes".
        answers.fileToChoose = dir() / "periodos";
        control<QPushButton>(window, "SalvarBut")->click();

        const fs::path saved = dir() / "periodos.pes";
        // Each kept row has three fields (alias, path, first index), each ending in a tab, then
        // CRLF; the empty second and third index columns are dropped.
        QCOMPARE(fileBytes(saved), std::string("jan\t/a/jan.dat\t\t\r\nfev\t\t/a/idx.dbf\t\r\n"));
        // After saving, the window reshapes to what was written: two files, one index, a 2 by 3
        // grid.
        QCOMPARE(control<QLineEdit>(window, "ArquivosEdit")->text(), QString("2"));
        QCOMPARE(control<QLineEdit>(window, "IndicesEdit")->text(), QString("1"));
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(control<SavedPathEdit>(window, "Label3")->text(),
                 QString::fromStdString(saved.string()));
        // The save dialog opened in the script folder with the *.pes filter and showed no message.
        QCOMPARE(answers.folders.back(), scripts);
        QCOMPARE(answers.filters.back(), std::string("*.pes (*.pes)"));
        QVERIFY(answers.messages.empty());

        // A missing script folder falls back to the home folder.
        window.setScriptFolder(dir() / "not-there");
        // No answer, so the open dialog is cancelled; only the folder it started in is checked.
        answers.fileToChoose.reset();
        control<QPushButton>(window, "AbrirBut")->click();
        QCOMPARE(answers.folders.back(), fs::path(QDir::homePath().toStdString()));
    }

    // The first line fixes the shape: five tab-ended fields give "Apelido", "Dat" and three index
    // columns, and "resto" after the last tab adds none; the three lines give three rows.
    void abrirTakesItsShapeFromTheFirstLine() {
        FolderAnswers answers;
        TEspecial window({.interaction = answers});
        const fs::path script = dir() / "tres.pes";
        std::ofstream(script, std::ios::binary) << "jan\t/r/jan.dat\ti1\ti2\ti3\tresto\r\n"
                                                   "fev\t/r/fev.dat\t\t\t\t\r\n"
                                                   "mar\t/r/mar.dat\t\t\t\t\r\n";
        // A stale path that a successful open must replace with the script's path.
        control<SavedPathEdit>(window, "Label3")->setText("antigo");
        answers.fileToChoose = script;
        control<QPushButton>(window, "AbrirBut")->click();
        QVERIFY(answers.messages.empty());
        QCOMPARE(control<QLineEdit>(window, "ArquivosEdit")->text(), QString("3"));
        QCOMPARE(control<QLineEdit>(window, "IndicesEdit")->text(), QString("3"));
        QTableWidget& grid = *control<QTableWidget>(window, "StringGrid1");
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.columnCount(), 5);
        QCOMPARE(grid.item(0, 4)->text(), QString("i3"));
        QCOMPARE(grid.item(2, 1)->text(), QString("/r/mar.dat"));
        QCOMPARE(control<SavedPathEdit>(window, "Label3")->text(),
                 QString::fromStdString(script.string()));

        // A file that is not a script leaves the cleared grid and says why.
        const fs::path binary = dir() / "binario.pes";
        // The explicit length keeps the embedded NUL; built from a plain C string, the text would
        // stop at it.
        std::ofstream(binary, std::ios::binary) << std::string("a\0b\t\r\n", 6);
        answers.fileToChoose = binary;
        control<QPushButton>(window, "AbrirBut")->click();
        // Exactly one message, and the grid is back in its cleared four-row shape with an empty
        // first alias, so a failed open leaves nothing of the earlier script.
        QCOMPARE(answers.messages.size(), std::size_t{1});
        QCOMPARE(grid.rowCount(), 4);
        QVERIFY(window.script().periods().front().name.empty());
    }

    // StringGrid1DblClick takes column, then row, 1-based; the first choice starts in the report
    // folder, and each later one starts where the previous chosen file lies.
    void doubleClickChoosesReportsAndIndexTablesFromTheLastFolder() {
        FolderAnswers answers;
        TEspecial window(
            {.interaction = answers, .reportFolder = [this] { return dir() / "relatorios"; }});
        answers.fileToChoose = dir() / "mensal" / "JAN.DAT";
        window.StringGrid1DblClick(2, 1);
        answers.fileToChoose = dir() / "indices" / "JANCLIENTE.dbf";
        window.StringGrid1DblClick(3, 2);
        answers.fileToChoose.reset();
        // Still recorded as a folder (the "indices" one), since FolderAnswers records before the
        // answer is known.
        window.StringGrid1DblClick(2, 3);  // cancelled: the cell stays empty
        window.StringGrid1DblClick(1, 1);  // "Apelido": no choice at all

        // Three, not four: the "Apelido" double click opens no dialog.
        QCOMPARE(answers.folders.size(), std::size_t{3});
        QCOMPARE(answers.folders[0], dir() / "relatorios");
        QCOMPARE(answers.folders[1], dir() / "mensal");
        QCOMPARE(answers.folders[2], dir() / "indices");
        QCOMPARE(answers.filters[0], std::string("Relatórios (*.dat)"));
        // Column 2 ("Dat") asks for reports, column 3 (the first index column) for .dbf tables.
        QCOMPARE(answers.filters[1], std::string("*.dbf (*.dbf)"));
        QCOMPARE(window.script().cell(2, 1), (dir() / "mensal" / "JAN.DAT").string());
        QCOMPARE(control<QTableWidget>(window, "StringGrid1")->item(1, 2)->text(),
                 QString::fromStdString((dir() / "indices" / "JANCLIENTE.dbf").string()));
        QCOMPARE(window.script().cell(2, 3), std::string());
    }

    // Needs a real exposed window, since column sizes and tool tips depend on actual layout.
    void theGridGrowsWithTheWindowAndShowsHeadingsAndPathsWhole() {
        FolderAnswers answers;
        TEspecial window({.interaction = answers});
        control<QLineEdit>(window, "IndicesEdit")->setText("3");
        control<QPushButton>(window, "DimensionarBut")->click();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget& grid = *control<QTableWidget>(window, "StringGrid1");
        QHeaderView& header = *grid.horizontalHeader();
        const QFontMetrics metrics(header.font());
        for (int column = 0; column < grid.columnCount(); ++column) {
            const QString heading = grid.horizontalHeaderItem(column)->text();
            // Every heading gets at least its full text width at the header's font.
            QVERIFY2(header.sectionSize(column) >= metrics.horizontalAdvance(heading),
                     qPrintable(heading));
        }
        const int gridWidth = grid.width();
        const int lastWidth = header.sectionSize(grid.columnCount() - 1);
        window.resize(window.width() + 300, window.height() + 100);
        // QTRY waits for the layout pass after the resize; the grid takes all 300 extra pixels.
        QTRY_COMPARE(grid.width(), gridWidth + 300);
        // The extra width goes to the last column.
        QVERIFY(header.sectionSize(grid.columnCount() - 1) > lastWidth);

        // A long path typed into a "Dat" cell scrolls inside it; its tool tip shows it whole.
        const QString path =
            QString("/arquivos/relatorios/mensais/2026/dezembro/filial-sul/") + "VENDAS.DAT";
        // F2 is one of the default edit triggers of QAbstractItemView; the editor it opens is then
        // found as the focus widget.
        grid.setCurrentCell(0, 1);
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, path);
        const QRect cell = grid.visualRect(grid.model()->index(0, 1));
        // One pixel of slack on the right edge; the editor must scroll the long path inside the
        // cell instead of growing past it.
        QVERIFY2(
            editor->geometry().right() <= cell.right() + 1,
            qPrintable(QString("editor %1 wide, cell %2").arg(editor->width()).arg(cell.width())));
        // Enter ends the edit; it does not press "Dimensionar", the default button.
        QSignalSpy dimensioned(control<QPushButton>(window, "DimensionarBut"),
                               &QPushButton::clicked);
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY because the committed edit reaches the script through the event loop.
        QTRY_COMPARE(window.script().cell(2, 1), path.toStdString());
        QCOMPARE(dimensioned.count(), 0);
        QCOMPARE(grid.item(0, 1)->toolTip(), path);
        QCOMPARE(grid.textElideMode(), Qt::ElideMiddle);

        // The saved script: its file name in sight, the whole path as the tool tip.
        const fs::path deep = dir() / "pasta-com-um-nome-bem-comprido" / "outra-pasta-comprida";
        fs::create_directories(deep);
        answers.fileToChoose = deep / "periodos.pes";
        control<QPushButton>(window, "SalvarBut")->click();
        // Narrowed so the long path cannot fit; the edit then shows only the file name, while
        // text() and the tool tip keep the whole path.
        window.resize(640, window.height());
        QCOMPARE(control<SavedPathEdit>(window, "Label3")->text(),
                 QString::fromStdString((deep / "periodos.pes").string()));
        QCOMPARE(control<SavedPathEdit>(window, "Label3")->shownText(),
                 QStringLiteral("periodos.pes"));
        QVERIFY(control<SavedPathEdit>(window, "Label3")->isReadOnly());
        QCOMPARE(control<SavedPathEdit>(window, "Label3")->toolTip(),
                 QString::fromStdString((deep / "periodos.pes").string()));
    }

    // With nothing selected, each button leaves the chooser open with no action; with a selection,
    // each accepts and records its action.
    void chooserNeedsAPeriodAndRecordsItsButton() {
        search::ScriptedAnswers answers;
        TExecutarEspecial chooser(answers);
        chooser.setPeriods({"jan", "fev", "março"});
        QCOMPARE(control<QListWidget>(chooser, "ListBox1")->item(2)->text(),
                 QString::fromUtf8("março"));
        for (QPushButton* button : {control<QPushButton>(chooser, "AbrirBut"),
                                    control<QPushButton>(chooser, "ExportarBut"),
                                    control<QPushButton>(chooser, "ImprimirBut")}) {
            // open() shows the dialog window-modal and returns at once, so the test can keep
            // clicking.
            chooser.open();
            button->click();
            QVERIFY(chooser.isVisible());
            QCOMPARE(chooser.choice().action, search::SpecialAction::kNone);
        }
        // One identical message per button pressed without a selection.
        QCOMPARE(answers.messages, std::vector<std::string>(3, "Nenhum período selecionado"));

        struct Case {
            QPushButton* button;
            search::SpecialAction action;
        };
        for (const Case& c :
             {Case{control<QPushButton>(chooser, "AbrirBut"), search::SpecialAction::kOpen},
              Case{control<QPushButton>(chooser, "ExportarBut"), search::SpecialAction::kExport},
              Case{control<QPushButton>(chooser, "ImprimirBut"), search::SpecialAction::kPrint}}) {
            // Clears the action left by the previous loop pass, so each pass checks only its own
            // button.
            chooser.resetAction();
            chooser.open();
            control<QListWidget>(chooser, "ListBox1")->item(0)->setSelected(true);
            control<QListWidget>(chooser, "ListBox1")->item(2)->setSelected(true);
            c.button->click();
            QVERIFY(!chooser.isVisible());
            QCOMPARE(chooser.result(), int(QDialog::Accepted));
            QCOMPARE(chooser.choice().action, c.action);
            // Selected periods come back as 0-based positions in list order.
            QCOMPARE(chooser.choice().selected, (std::vector<std::size_t>{0, 2}));
        }
        // Closed without a button: no action, not the one of the run before.
        chooser.resetAction();
        chooser.open();
        // Rejecting stands for closing by the title bar or Escape, with no button pressed.
        chooser.reject();
        QCOMPARE(chooser.choice().action, search::SpecialAction::kNone);
    }

    void statusListsOneFixedPitchLinePerPeriod() {
        TStatusForm status;
        status.setLines({"Ok -> jan", "N  -> fev"});
        QCOMPARE(status.windowTitle(), QString("Status da pesquisa especial"));
        QCOMPARE(control<QListWidget>(status, "ListBox1")->count(), 2);
        QCOMPARE(control<QListWidget>(status, "ListBox1")->item(1)->text(), QString("N  -> fev"));
        // A fixed-pitch font gives "Ok" and "N " the same width, so the arrows line up.
        QVERIFY(QFontInfo(control<QListWidget>(status, "ListBox1")->font()).fixedPitch());
        status.open();
        // "Sair" closes the status window.
        control<QPushButton>(status, "SairBut")->click();
        QVERIFY(!status.isVisible());
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::SpecialWindowsTest)
#include "special_windows_test.moc"
