// The easy-query dialog driven through its real widgets: pickers, history, files.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "core/common/private_directory.h"
#include "core/search/query_history.h"
#include "core/store/report_definition.h"
#include "gui/search/pickers.h"
#include "gui/search/query_dlg.h"
#include "tests/core/search/scripted_answers.h"
#include "tests/gui/dialog_control.h"

namespace vellumark::gui {
// Drives the easy-query dialog TQueryDlg through widgets found by object name with control<>. A
// private directory holds the history file and saved queries, and init empties the history before
// each slot so the counts in the history label start at zero. Picker dialogs go through the
// runPicker hook, which can inspect a picker and simulate a click instead of running it modally.
// The slots cover the history count and browsing, the per-column pickers, the field picker's
// layout, and saving, opening and clearing queries, including the 255-character limit on cells.
class QueryDlgTest : public QObject {
    Q_OBJECT

  private:
    // Created once for the object and shared by every slot, so files saved by one slot stay in
    // place for the next.
    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    std::filesystem::path history() const { return folder.path() / "0.555"; }

    // Fills one grid row from column 0 onward; in the calls below the columns are field, operator,
    // value and connector. The grid items must already exist, since item() is dereferenced
    // directly.
    void type(TQueryDlg& dlg, int row, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c)
            control<QTableWidget>(dlg, "GridPesq")->item(row, c)->setText(cells[c]);
    }

  private slots:
    // The stale file is removed first because the new one is created exclusively.
    void init() {
        std::filesystem::remove(history());
        common::createFileExclusively(history()).value();
    }

    void historyLabelCountsQueriesAndScrollingReloadsThem() {
        search::ScriptedAnswers answers;
        TQueryDlg dlg({.interaction = answers});
        dlg.setHistoryFile(history());
        QCOMPARE(control<QLabel>(dlg, "LabelScrollQue")->text(), QString("0 de 0"));

        // A query without a first field writes nothing and leaves the label.
        control<QPushButton>(dlg, "OkBtn")->click();
        // An empty query is still accepted; only storing it in the history is skipped.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(std::filesystem::file_size(history()), std::uintmax_t{0});
        QCOMPARE(control<QLabel>(dlg, "LabelScrollQue")->text(), QString("0 de 0"));

        type(dlg, 0, {"CLIENTE", "=", "ACME", ""});
        control<QPushButton>(dlg, "OkBtn")->click();
        QCOMPARE(control<QLabel>(dlg, "LabelScrollQue")->text(), QString("1 de 1"));
        type(dlg, 0, {"VALOR", ">", "100", "AND"});
        type(dlg, 1, {"CLIENTE", "LIKE", "B%", ""});
        control<QPushButton>(dlg, "OkBtn")->click();
        type(dlg, 0, {"DATA", "=", "31/12/2005", ""});
        type(dlg, 1, {"", "", "", ""});
        // The special OK button also stores the query, making three entries, and marks the dialog
        // as special.
        control<QPushButton>(dlg, "OkEspBtn")->click();
        QVERIFY(dlg.special());
        QCOMPARE(control<QLabel>(dlg, "LabelScrollQue")->text(), QString("3 de 3"));
        // The scroll bar spans the entries from 0, so three queries give a maximum of 2.
        QCOMPARE(control<QScrollBar>(dlg, "ScrollBar1")->maximum(), 2);

        control<QScrollBar>(dlg, "ScrollBar1")->setValue(1);
        // Entry 1 is the second query (VALOR … AND / CLIENTE LIKE …), hence "2 de 3" and "LIKE" in
        // row 1.
        dlg.browseHistory(1);
        QCOMPARE(control<QLabel>(dlg, "LabelScrollQue")->text(), QString("2 de 3"));
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(1, 1)->text(), QString("LIKE"));
        // Loading the one-row first query clears row 1, so loading replaces the whole grid rather
        // than merging into it.
        dlg.browseHistory(0);
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(0, 0)->text(), QString("CLIENTE"));
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(1, 0)->text(), QString(""));
    }

    void pickersFillTheCellOfTheirColumn() {
        search::ScriptedAnswers answers;
        QStringList shown;
        int rowToClick = 0;
        // Each picker's title is recorded and its starting row checked. Then a click on row
        // rowToClick - 1 is emitted, so a value of 0 means the picker closes without a choice.
        TQueryDlg dlg({.interaction = answers, .runPicker = [&](PickerDialog& picker) {
                           shown << picker.windowTitle();
                           QCOMPARE(picker.chosenRow(), 0);
                           if (rowToClick > 0) {
                               QTableWidget& grid = picker.grid();
                               emit grid.cellClicked(rowToClick - 1, 0);
                           }
                       }});
        store::IndexField field;
        field.name = "CLIENTE";
        field.type = "C";
        field.column = 10;
        field.width = 4;
        dlg.setFields(store::DefChave::fromIndexFields({field}));
        rowToClick = 1;
        // Row 1 of the field picker is the single field, CLIENTE.
        dlg.cellDoubleClicked(2, 0);
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(2, 0)->text(), QString("CLIENTE"));
        rowToClick = 4;
        // The fourth operator row yields ">=".
        dlg.cellDoubleClicked(2, 1);
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(2, 1)->text(), QString(">="));
        rowToClick = 2;
        // The second connector row yields "OR".
        dlg.cellDoubleClicked(2, 3);
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(2, 3)->text(), QString("OR"));
        rowToClick = 0;  // left without a click: the cell stays
        dlg.cellDoubleClicked(2, 3);
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(2, 3)->text(), QString("OR"));
        // Because the value column opens nothing, only four titles are recorded for five
        // double-clicks.
        dlg.cellDoubleClicked(2, 2);  // "Valor" has no picker
        QCOMPARE(shown, QStringList({QString::fromUtf8("Seleção de Campo"),
                                     QString::fromUtf8("Seleção de Operadores"),
                                     QString::fromUtf8("Seleção de Conectores"),
                                     QString::fromUtf8("Seleção de Conectores")}));
    }

    // The field picker must show all 4 columns in full. Each column must be at least as wide as
    // its heading and its contents, the columns together must fit the viewport, and there must be
    // no horizontal scrolling. The long first field name is what forces the widening.
    void fieldPickerShowsEveryColumnWholeWithoutScrolling() {
        search::ScriptedAnswers answers;
        auto showWhole = [](PickerDialog& picker) {
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            QTableWidget& grid = picker.grid();
            QCOMPARE(grid.columnCount(), 4);
            QCOMPARE(grid.horizontalScrollBar()->maximum(), 0);
            int columns = 0;
            for (int c = 0; c < grid.columnCount(); ++c) {
                const int heading = grid.horizontalHeader()->sectionSizeHint(c);
                QVERIFY2(grid.columnWidth(c) >= heading, qPrintable(QString::number(c)));
                QVERIFY(grid.columnWidth(c) >=
                        static_cast<QAbstractItemView&>(grid).sizeHintForColumn(c));
                columns += grid.columnWidth(c);
            }
            QVERIFY(grid.viewport()->width() >= columns);
            picker.hide();
        };
        TQueryDlg dlg({.interaction = answers, .runPicker = showWhole});
        std::vector<store::IndexField> fields;
        for (const char* name : {"CLIENTE_CONTA_CORRENTE_MATRIZ", "DATA", "VALOR"}) {
            store::IndexField field;
            field.name = name;
            field.type = "C";
            field.column = 100;
            field.width = 12;
            fields.push_back(field);
        }
        dlg.setFields(store::DefChave::fromIndexFields(fields));
        // Double-clicking the field column opens the field picker. All the checks run inside the
        // hook while it is shown.
        dlg.cellDoubleClicked(1, 0);
    }

    void saveOpenAndClear() {
        search::ScriptedAnswers answers;
        TQueryDlg dlg({.interaction = answers});
        // This folder does not exist yet; the save below creates it even though the chosen file
        // lies in the parent folder.
        dlg.setQueryFolder(folder.path() / "consultas");
        type(dlg, 0, {"CLIENTE", "=", QString::fromUtf8("JOÃO"), "OR"});
        type(dlg, 1, {"VALOR", "BETWEEN", "1 AND 2", ""});
        answers.fileToChoose = folder.path() / "BUSCA";
        control<QPushButton>(dlg, "SalvarBtn")->click();
        QVERIFY(std::filesystem::is_directory(folder.path() / "consultas"));
        // The chosen name "BUSCA" is saved with ".sql" appended.
        QVERIFY(std::filesystem::exists(folder.path() / "BUSCA.sql"));

        control<QPushButton>(dlg, "LimparBtn")->click();
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(0, 0)->text(), QString(""));
        // Opening restores the cells, including the non-ASCII value written before the grid was
        // cleared.
        answers.fileToChoose = folder.path() / "BUSCA.sql";
        control<QPushButton>(dlg, "AbrirBtn")->click();
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(0, 2)->text(),
                 QString::fromUtf8("JOÃO"));
        QCOMPARE(control<QTableWidget>(dlg, "GridPesq")->item(1, 1)->text(), QString("BETWEEN"));
        QVERIFY(!control<QCheckBox>(dlg, "ProcurNaMesma")->isChecked());
        QVERIFY(!control<QCheckBox>(dlg, "ProcurNaMesma")->isEnabled());

        // A cell past 255 characters is refused, on saving and on accepting.
        type(dlg, 0, {"CLIENTE", "=", QString(256, 'x'), ""});
        answers.fileToChoose = folder.path() / "LONGA.sql";
        // The save is refused, so no file is written.
        control<QPushButton>(dlg, "SalvarBtn")->click();
        QVERIFY(!std::filesystem::exists(folder.path() / "LONGA.sql"));
        dlg.setHistoryFile(history());
        control<QPushButton>(dlg, "OkBtn")->click();
        // The history file stays empty, so the over-long query is not stored on OK either.
        QCOMPARE(std::filesystem::file_size(history()), std::uintmax_t{0});
        // There is one message for each refusal: the save and the OK. The first names column Valor
        // and row A.
        QCOMPARE(answers.messages.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(answers.messages[0]),
                 QString::fromUtf8("O texto da coluna Valor da linha A passa de 255 caracteres"));
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::QueryDlgTest)
#include "query_dlg_test.moc"
