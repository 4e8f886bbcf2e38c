// The search commands of the viewer's frame driven through its real actions and rows over
// reports and index tables made by the project's own archiver.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "core/store/index_table_writer.h"
#include "gui/search/localizar.h"
#include "gui/search/query_dlg.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/frame_search.h"
#include "gui/viewer/position_controls.h"
#include "tests/gui/frame_in_folder.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// One index table row: the key value, then the three numbers passed to IndexTableWriter::addRow in
// that order; linha is the line marked on the hit page.
struct IndexRow {
    const char* value;
    std::int32_t page, relativo, linha;
};

// Answers the easy-query dialog with a query of its own.
class QueryAnswers : public ScriptedInteraction {
  public:
    // The title is recorded first, then only a TQueryDlg is answered; any other dialog is left
    // unexecuted.
    void runModal(QDialog& dialog) override {
        ScriptedInteraction::runModal(dialog);
        if (auto* query = qobject_cast<TQueryDlg*>(&dialog)) answerQuery(*query);
    }
    // Notices are kept apart from messages, so a test can require messages.empty() while the
    // search still posts its progress notice.
    void showNotice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> notices;
    // The default answer rejects the dialog, and cancelledDialogRunsNothing relies on it.
    std::function<void(TQueryDlg&)> answerQuery = [](TQueryDlg& dialog) { dialog.reject(); };
};

// Only the first condition row is filled, and its fourth entry is left empty.
search::EasyQuery oneCondition(const char* field, const char* op, const char* value) {
    search::EasyQuery query;
    query.rows[0] = {field, op, value, ""};
    return query;
}

}  // namespace

// init starts a frame in a fresh folder before each test and cleanup closes it afterwards, while
// the private home is set once for the whole case.
class FrameSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QueryAnswers> interaction_;
    std::unique_ptr<TFrameForm> frame_;

    fs::path dir() const { return folder_->path().toStdString(); }
    const FrameActions& actions() const { return frame_->actions(); }
    // Ends the run instead of dereferencing null when no report window is active.
    TEditForm& report() const {
        TEditForm* active = frame_->activeReport();
        if (!active) qFatal("no report window");
        return *active;
    }
    // The hit row is the set of position controls that steps through query hit pages, separate
    // from pageControls.
    PositionControls& hitRow() const { return frame_->searchControls(); }
    QString hitLabel() const { return hitRow().positionLabel()->text(); }

    // Eight pages of "PAGINA p LINHA k" with the index field CLIENTE (columns 10 to 15)
    // whose table holds `rows`.
    fs::path reportWithIndex(const std::vector<IndexRow>& rows) {
        store::IndexField field;
        field.name = "CLIENTE";
        field.type = "C";
        field.column = 10;
        field.width = 6;
        field.firstLine = 1;
        field.lastLine = 6;
        store::ArchiveOptions options;
        // IAPX index format with an access record and the single index field, whose table is then
        // written against the same data path.
        options.index = store::IndexFormat::kIapx;
        options.definition.accessRecordPresent = true;
        options.definition.indexFields = {field};
        const fs::path data = archiveReport(dir(), "VENDAS", numberedPages(8, 6), options);
        auto writer = store::IndexTableWriter::create(data, field);
        if (!writer) qFatal("index table: %s", writer.error().message.c_str());
        for (const IndexRow& row : rows) {
            if (!writer->addRow(row.value, row.page, row.relativo, row.linha))
                qFatal("index row not written");
        }
        if (!writer->finish()) qFatal("index table not finished");
        return data;
    }

    TEditForm& open(const fs::path& data) {
        // The scripted chooser returns only this path, so abrir opens this report and report()
        // then returns its window.
        interaction_->filesToChoose = {QString::fromStdString(data.string())};
        actions().abrir->trigger();
        return report();
    }

    void runQuery(const search::EasyQuery& query) {
        // The lambda copies the query because the dialog is only run later, from runModal, once
        // montarQuery fires.
        interaction_->answerQuery = [query](TQueryDlg& dialog) {
            dialog.setQuery(query);
            dialog.accept(false);
        };
        actions().montarQuery->trigger();
    }

    // Hits of ACME on pages 2 (twice), 5 and 7; BETA on page 3.
    TEditForm& openAcmeAndQuery() {
        // Rows are value, page, relativo, linha; the linha values 2 and 4 on page 2, 1 on page 5
        // and 6 on page 7 are the lines the tests expect to see marked.
        TEditForm& window = open(reportWithIndex({{"ACME", 2, 1, 2},
                                                  {"ACME", 2, 2, 4},
                                                  {"BETA", 3, 1, 1},
                                                  {"ACME", 5, 1, 1},
                                                  {"ACME", 7, 1, 6}}));
        runQuery(oneCondition("CLIENTE", "=", "ACME"));
        return window;
    }

    // Collects the one-based numbers of the current page's lines whose TemPesquisa flag is set;
    // page 2 after the ACME query gives {2, 4}.
    std::vector<int> markedLines() const {
        std::vector<int> marked;
        const render::PageDisplayLines& lines = report().displayLines();
        for (int i = 0; i < lines.lineCount(); ++i) {
            if (lines.ArrPag[static_cast<std::size_t>(i)].TemPesquisa) marked.push_back(i + 1);
        }
        return marked;
    }

    // The box is cleared, typed into and sent Return, so its own input handling decides the
    // result.
    void typeHitPosition(const QString& value) {
        QLineEdit* edit = hitRow().edit();
        edit->clear();
        QTest::keyClicks(edit, value);
        QTest::keyClick(edit, Qt::Key_Return);
    }

  private slots:
    void initTestCase() { home_ = vellumark::gui::usePrivateHome(); }

    void init() { startFrameInNewFolder(folder_, interaction_, frame_); }
    void cleanup() { closeFrame(interaction_, frame_); }

    // Before any report is open, query and find-next are disabled while the hit row is enabled; an
    // open report enables query and find but not find-next.
    void searchCommandsAreOffered() {
        const FrameActions& a = actions();
        for (QAction* built :
             {a.montarQuery, a.repetePesquisa, a.pesquisaProxima, a.pesquisaAnterior, a.localizar,
              a.localizarProxima, a.toolMontarQuery, a.toolRepete, a.especial, a.toolEspecial}) {
            // The failing action's text is passed as the message so the assertion names it.
            QVERIFY2(!built->toolTip().contains(notAvailableYetHint()), qPrintable(built->text()));
        }
        QVERIFY(!a.montarQuery->isEnabled());
        QVERIFY(!a.localizarProxima->isEnabled());
        QVERIFY(hitRow().isEnabled());
        open(reportWithIndex({}));
        QVERIFY(a.montarQuery->isEnabled());
        QVERIFY(a.localizar->isEnabled());
        QVERIFY(!a.localizarProxima->isEnabled());  // until a find has started
    }

    void queryShowsTheFirstHitPageAndStepsThroughTheHitPages() {
        TEditForm& window = openAcmeAndQuery();
        QVERIFY(interaction_->messages.empty());
        QCOMPARE(interaction_->notices.front(), std::string("Pesquisando ..."));
        QCOMPARE(interaction_->modalTitles, QStringList{"Query Fácil"});
        // Page 2 is the first of three hit pages, which gives "1 de 3" and a scroll maximum of 2,
        // and its hits on linha 2 and 4 give the marked lines.
        QCOMPARE(window.currentPage(), 2);
        QVERIFY(window.marksShown());
        QCOMPARE(markedLines(), (std::vector<int>{2, 4}));
        QCOMPARE(hitLabel(), QStringLiteral("1 de 3"));
        QCOMPARE(hitRow().scrollBar()->maximum(), 2);
        QCOMPARE(frame_->pageControls().positionLabel()->text(), QStringLiteral("2 de 8"));
        // Entry 1 of the field positions holds CLIENTE with the column and width set in
        // reportWithIndex.
        const search::FieldPosition& field = frame_->search().fieldPositions().entry(1);
        QCOMPARE(field.Campo, std::string("CLIENTE"));
        QCOMPARE(field.PosCampo, 10);
        QCOMPARE(field.TamCampo, 6);

        // The search-result file: a record per hit page with the index of its first hit.
        std::ifstream file(window.document().workFiles().searchResultFile(), std::ios::binary);
        // Six int32 values (24 bytes) read as page and first-hit pairs: page 2 starts at hit 0,
        // page 5 at hit 2 after page 2's two hits, and page 7 at hit 3.
        std::vector<std::int32_t> records(6);
        file.read(reinterpret_cast<char*>(records.data()), 24);
        QCOMPARE(file.gcount(), 24);
        QCOMPARE(records, (std::vector<std::int32_t>{2, 0, 5, 2, 7, 3}));

        struct Step {
            QAction* action;
            int page;
            const char* label;
        };
        const FrameActions& a = actions();
        // The steps share state, each starting from the page the previous one left: at page 7 a
        // further pesquisaProxima changes nothing, and pesquisaAnterior then returns to page 5.
        for (const Step& step :
             {Step{a.pesquisaProxima, 5, "2 de 3"}, Step{a.pesquisaProxima, 7, "3 de 3"},
              Step{a.pesquisaProxima, 7, "3 de 3"},  // at the last already
              Step{a.pesquisaAnterior, 5, "2 de 3"}}) {
            step.action->trigger();
            QCOMPARE(window.currentPage(), step.page);
            QCOMPARE(hitLabel(), QString::fromUtf8(step.label));
        }
        QCOMPARE(markedLines(), (std::vector<int>{1}));

        typeHitPosition("x");
        QCOMPARE(hitRow().edit()->text(), QStringLiteral("1"));
        QCOMPARE(window.currentPage(), 2);
        typeHitPosition("9");
        QCOMPARE(window.currentPage(), 7);
        QCOMPARE(markedLines(), (std::vector<int>{6}));

        // Repeating the search starts again from the first hit page, puts the scroll bar back to 0
        // and empties the box.
        actions().repetePesquisa->trigger();
        QCOMPARE(window.currentPage(), 2);
        QCOMPARE(hitRow().scrollBar()->value(), 0);
        QCOMPARE(hitLabel(), QStringLiteral("1 de 3"));
        QVERIFY(hitRow().edit()->text().isEmpty());
    }

    // However a hit page is reached, its hits are marked and the hit row follows it; a page
    // without hits leaves the hit row where it was.
    void everyHitPageShowsItsMarksHoweverReached() {
        TEditForm& window = openAcmeAndQuery();
        PositionControls& pages = frame_->pageControls();
        struct Step {
            const char* how;
            std::function<void()> go;
            int page;
            std::vector<int> marked;
            const char* hitLabel;
        };
        // Each call returns a step that types a page number into the page box and presses Return.
        auto typePage = [&pages](const char* value) {
            return [&pages, value] {
                pages.edit()->clear();
                QTest::keyClicks(pages.edit(), value);
                QTest::keyClick(pages.edit(), Qt::Key_Return);
            };
        };
        // The value is set while the slider is held down and then released; scroll values are
        // zero-based, so page 2 is value 1.
        auto scrollTo = [&pages](int page) {
            return [&pages, page] {
                pages.scrollBar()->setSliderDown(true);
                pages.scrollBar()->setValue(page - 1);
                pages.scrollBar()->setSliderDown(false);
            };
        };
        const FrameActions& a = actions();
        auto trigger = [](QAction* action) { return [action] { action->trigger(); }; };
        // Steps run in order from page 2: pages 3 and 4 have no hits, so nothing is marked there
        // and the hit label keeps the last hit position reached.
        const std::vector<Step> steps = {
            {"F5 to a page without hits", trigger(a.paginaProxima), 3, {}, "1 de 3"},
            {"F5", trigger(a.paginaProxima), 4, {}, "1 de 3"},
            {"F5 to a hit page", trigger(a.paginaProxima), 5, {1}, "2 de 3"},
            {"F6", trigger(a.paginaAnterior), 4, {}, "2 de 3"},
            {"page box", typePage("7"), 7, {6}, "3 de 3"},
            {"scroll bar", scrollTo(2), 2, {2, 4}, "1 de 3"},
            {"F5 from a hit page", trigger(a.paginaProxima), 3, {}, "1 de 3"},
        };
        for (const Step& step : steps) {
            step.go();
            QVERIFY2(window.currentPage() == step.page, step.how);
            QVERIFY2(markedLines() == step.marked, step.how);
            QVERIFY2(window.marksShown() == !step.marked.empty(), step.how);
            QVERIFY2(hitLabel() == QString::fromUtf8(step.hitLabel), step.how);
        }

        // A find over the whole report that lands on a hit page shows the hit with it.
        window.setTextMode(true);
        actions().localizar->trigger();
        TLocalizar& find = frame_->search().findWindow();
        QTest::keyClicks(&find.LocalizarEdit(), "PAGINA 5 LINHA 3");
        find.LocBut().click();
        QCOMPARE(window.currentPage(), 5);
        QCOMPARE(markedLines(), (std::vector<int>{1, 3}));
        QCOMPARE(hitLabel(), QStringLiteral("2 de 3"));
        QCOMPARE(hitRow().scrollBar()->value(), 1);
    }

    // In text mode the caret goes to the first hit line, and the status bar shows where it is.
    void textModeCaretStandsOnTheFirstHit() {
        TEditForm& window = openAcmeAndQuery();
        window.setTextMode(true);
        QCOMPARE(window.textBox().textCursor().blockNumber(), 1);
        QCOMPARE(window.textBox().textCursor().positionInBlock(), 0);
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 2: Coluna 1"));
        actions().pesquisaProxima->trigger();
        QCOMPARE(window.currentPage(), 5);
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 1: Coluna 1"));
        actions().pesquisaProxima->trigger();
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 6: Coluna 1"));
    }

    void eachWindowKeepsItsOwnHitRow() {
        openAcmeAndQuery();
        actions().pesquisaProxima->trigger();
        // Opening a second report makes its window active, and the hit row switches to that
        // window's state.
        TEditForm& other = open(archiveReport(dir(), "OUTRO", numberedPages(2, 2)));
        QCOMPARE(hitLabel(), QStringLiteral("1 de 1"));
        actions().pesquisaProxima->trigger();  // no hits there: nothing moves
        QCOMPARE(other.currentPage(), 1);
        // The first sub-window in the list is the ACME report opened first, and activating it
        // brings back its position, "2 de 3", reached before.
        QMdiSubWindow* first = frame_->mdiArea().subWindowList().front();
        frame_->mdiArea().setActiveSubWindow(first);
        QCOMPARE(hitLabel(), QStringLiteral("2 de 3"));
    }

    void oneHitPageLeavesTheStepsWithNothingToDo() {
        // Both hits are on page 4, so there is one hit page and the scroll maximum is 0; after
        // moving to page 5, stepping and typing 1 leave that page in place.
        TEditForm& window = open(reportWithIndex({{"ACME", 4, 1, 2}, {"ACME", 4, 2, 3}}));
        runQuery(oneCondition("CLIENTE", "=", "ACME"));
        QCOMPARE(window.currentPage(), 4);
        QCOMPARE(hitLabel(), QStringLiteral("1 de 1"));
        QCOMPARE(hitRow().scrollBar()->maximum(), 0);
        actions().paginaProxima->trigger();
        QCOMPARE(window.currentPage(), 5);
        actions().pesquisaProxima->trigger();
        actions().pesquisaAnterior->trigger();
        typeHitPosition("1");
        QCOMPARE(window.currentPage(), 5);
    }

    void failedOrEmptyQueriesAndTheirMessages() {
        struct Case {
            const char* name;
            search::EasyQuery query;
            const char* message;  // the start of the message; "" for the search's own
            bool hitsKept;
        };
        // An empty message prefix accepts any text the search shows; the first three cases keep
        // the four earlier hits, while "nothing found" empties them.
        const std::vector<Case> cases = {
            {"no index field", oneCondition("NADA", "=", "X"), "", true},
            {"unknown operator", oneCondition("CLIENTE", "~", "ACME"), "", true},
            {"bad IN list", oneCondition("CLIENTE", "IN", "ACME"), "", true},
            {"nothing found", oneCondition("CLIENTE", "=", "ZZZ"), "Nada encontrado.", false},
        };
        for (const Case& c : cases) {
            // cleanup then init give each case its own frame and folder, so no case sees hits left
            // by another.
            cleanup();
            init();
            TEditForm& window = openAcmeAndQuery();
            interaction_->messages.clear();
            runQuery(c.query);
            QVERIFY2(!interaction_->messages.empty(), c.name);
            const QString last = QString::fromStdString(interaction_->messages.back());
            QVERIFY2(last.startsWith(QString::fromUtf8(c.message)), qPrintable(last));
            // Four entries for the four ACME rows: gridQueryFacil holds one entry per hit, not one
            // per page.
            QCOMPARE(window.searchHits().gridQueryFacil.size(), std::size_t{c.hitsKept ? 4u : 0u});
            QCOMPARE(window.currentPage(), 2);  // the hit page shown stays
        }
        // With no hits "Repete Pesquisa" says so and empties the hit row.
        actions().repetePesquisa->trigger();
        QCOMPARE(interaction_->messages.back(), std::string("Nada encontrado!"));
        QCOMPARE(hitLabel(), QStringLiteral("0 de 0"));
        QCOMPARE(hitRow().scrollBar()->maximum(), 0);
    }

    // No answerQuery is set through runQuery, so QueryAnswers rejects the dialog, no search runs
    // and page 1 stays.
    void cancelledDialogRunsNothing() {
        TEditForm& window = open(reportWithIndex({{"ACME", 2, 1, 1}}));
        actions().montarQuery->trigger();  // the default answer cancels
        QVERIFY(!window.searchHits().temPesquisa);
        QCOMPARE(window.currentPage(), 1);
    }

    void unreadableSearchResultFileIsReportedAndTheViewerStays() {
        TEditForm& window = openAcmeAndQuery();
        // Cutting the 24-byte search-result file to 8 bytes leaves only page 2's record, so
        // stepping to the next hit page finds no record to read.
        fs::resize_file(window.document().workFiles().searchResultFile(), 8);
        interaction_->messages.clear();
        actions().pesquisaProxima->trigger();
        QVERIFY(!interaction_->messages.empty());
        QVERIFY(QString::fromStdString(interaction_->messages.back())
                    .contains(QStringLiteral("Erro de Scrolling Ind")));
        // After the error the page stays at 2 and the frame is still shown.
        QCOMPARE(window.currentPage(), 2);
        QVERIFY(frame_->isVisible());
    }

    void findMovesToEachOccurrenceAndMarksIt() {
        TEditForm& window = open(archiveReport(dir(), "F", numberedPages(4, 3)));
        window.setTextMode(true);
        actions().localizar->trigger();
        TLocalizar& find = frame_->search().findWindow();
        QVERIFY(find.isVisible());
        QTest::keyClicks(&find.LocalizarEdit(), "LINHA 2");
        find.LocBut().click();
        QVERIFY(!find.isVisible());
        QVERIFY(actions().localizarProxima->isEnabled());
        QCOMPARE(window.currentPage(), 1);
        QCOMPARE(markedLines(), (std::vector<int>{2}));
        actions().localizarProxima->trigger();
        QCOMPARE(window.currentPage(), 2);
        QCOMPARE(frame_->pageControls().positionLabel()->text(), QStringLiteral("2 de 4"));
        QCOMPARE(markedLines(), (std::vector<int>{2}));

        // A changed box waits for "Localizar" again.
        QTest::keyClicks(&find.ColunaEdit(), "1");
        QVERIFY(!actions().localizarProxima->isEnabled());
    }

    void findOverTheHitPagesMovesTheHitRow() {
        TEditForm& window = openAcmeAndQuery();
        actions().localizar->trigger();
        TLocalizar& find = frame_->search().findWindow();
        // NaPesquisa confines the find to hit pages; "PAGINA 7" is on the third hit page, scroll
        // value 2.
        find.NaPesquisa().setChecked(true);
        QTest::keyClicks(&find.LocalizarEdit(), "PAGINA 7");
        find.LocBut().click();
        QCOMPARE(window.currentPage(), 7);
        QCOMPARE(hitLabel(), QStringLiteral("3 de 3"));
        QCOMPARE(hitRow().scrollBar()->value(), 2);
    }

    void findOnTheOnlyHitPageShowsItsOccurrence() {
        TEditForm& window = open(reportWithIndex({{"ACME", 4, 1, 1}}));
        runQuery(oneCondition("CLIENTE", "=", "ACME"));
        window.setTextMode(true);
        QCOMPARE(markedLines(), (std::vector<int>{1}));
        actions().localizar->trigger();
        TLocalizar& find = frame_->search().findWindow();
        find.NaPesquisa().setChecked(true);
        QTest::keyClicks(&find.LocalizarEdit(), "LINHA 3");
        find.LocBut().click();
        QCOMPARE(window.currentPage(), 4);
        QCOMPARE(markedLines(), (std::vector<int>{1, 3}));  // the hit and the occurrence
    }

    void closingTheWindowUnderTheFindLeavesNothingBehind() {
        open(archiveReport(dir(), "F", numberedPages(3, 2)));
        actions().localizar->trigger();
        TLocalizar& find = frame_->search().findWindow();
        QTest::keyClicks(&find.LocalizarEdit(), "PAGINA");
        find.LocBut().click();
        // Closing the report after a find; processEvents lets queued events run before the checks.
        actions().fechar->trigger();
        QCoreApplication::processEvents();
        QVERIFY(!actions().localizarProxima->isEnabled());
        find.LocProxBut().click();  // reads nothing from the closed report
        QVERIFY(frame_->reports().isEmpty());
    }
};

}  // namespace vellumark::gui

// QTEST_MAIN creates the application object and runs each private slot as a test, with init and
// cleanup around each one.
QTEST_MAIN(vellumark::gui::FrameSearchTest)
#include "frame_search_test.moc"
