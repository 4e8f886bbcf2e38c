// The viewer driven through its real frame, actions and widgets.
#include <sys/stat.h>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

#include <fstream>
#include <memory>

#include "core/catalog/field_blocking_rules.h"
#include "core/render/form_file.h"
#include "gui/paint/qt_conversions.h"
#include "gui/viewer/control_files.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/frame_size.h"
#include "gui/viewer/page_view.h"
#include "gui/viewer/position_controls.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

// Bytes of a file, in a type the test log prints in full.
QByteArray readAll(const std::filesystem::path& file) {
    // Reads in binary so the \r\n pairs and zero bytes of the settings files come back exactly as
    // written. A file that cannot be opened reads as empty, because the stream iterator starts at
    // its end.
    std::ifstream in(file, std::ios::binary);
    return QByteArray::fromStdString(
        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// Takes an explicit size so expected contents with a zero byte keep every byte. A plain literal
// would stop at the zero. For example, "Courier New\r\n8\r\n\0\r\n" is 11+2+1+2+1+2 = 19 bytes.
QByteArray bytes(const char* data, qsizetype size) {
    return QByteArray(data, size);
}

// Paths go to the scripted file chooser and into expected messages as QString, so both sides of a
// comparison use the same conversion.
QString text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Creates the output folder first so that the save cannot fail on a missing directory. QVERIFY
// here only leaves this helper; the calling test is marked failed but keeps running.
void savePicture(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(VELLUMARK_TEST_OUTPUT));
    QVERIFY(image.save(QStringLiteral(VELLUMARK_TEST_OUTPUT "/") + name));
}

// Masks every "9999" on every line, as a salary rule would.
render::FieldBlocker hideSalaries() {
    // A blocker takes a line and its line number and returns the text to show. This one ignores
    // the number, so every line of every page is masked.
    return [](const std::string& line, int) {
        std::string shown = line;
        // Each pass searches again from the start. The loop ends because "****" can never contain
        // "9999": "SALARIO 99999" becomes "SALARIO ****9" and then matches no more.
        for (std::size_t at; (at = shown.find("9999")) != std::string::npos;)
            shown.replace(at, 4, "****");
        return shown;
    };
}

// Masks columns 9 to 12 of line 2 only.
render::FieldBlocker hideColumnsOfLine2() {
    // Line numbers arrive 1-based: the second line of a page is number 2, as the tests that mask
    // "SALARIO 9999" expect.
    return [](const std::string& line, int number) {
        std::string shown = line;
        // The size check means a line only gets masked when all four columns exist. Index 8 is
        // column 9, so "SALARIO 9999" (12 characters) becomes "SALARIO ****" and shorter lines
        // pass unchanged.
        if (number == 2 && shown.size() >= 12) shown.replace(8, 4, "****");
        return shown;
    };
}

// Columns 9 to 12 of line 2 blanked by a rule of the catalogue, as a salary field would be.
render::FieldBlocker salaryRuleOfLine2() {
    // A catalogue rule covers lines LINHAI to LINHAF, starting at the 1-based column COLUNA for
    // TAMANHO columns. With "SALARIO " taking columns 1 to 8, columns 9 to 12 are exactly the four
    // digits of "SALARIO 9999 MENSAL".
    catalog::TgArrBloqCampos salary;
    salary.LINHAI = 2;
    salary.LINHAF = 2;
    salary.COLUNA = 9;
    salary.TAMANHO = 4;
    // Turns the list of catalogue rules into the same callable type as the hand-written blockers,
    // so the tests can hand either one to a window.
    return catalog::fieldBlockerFor({salary});
}

// Field `n` of a designed form, in Courier New of `points`.
render::Field formField(int n, int left, int top, int width, int height, int points) {
    // Only the name, the box and the font are set; every other member keeps its default. The
    // overlay tests expect report line n to land on the field whose name ends in n.
    render::Field field;
    field.Name = "Field" + std::to_string(n);
    field.Left = left;
    field.Top = top;
    field.Width = width;
    field.Height = height;
    field.Font = render::makeFont("Courier New", points);
    return field;
}

// Every file under `folder` whose bytes contain `value`.
QStringList filesHolding(const std::filesystem::path& folder, const std::string& value) {
    // Walks the whole tree, so work files in nested folders are searched too.
    QStringList found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Skips anything that is not a regular file: a FIFO or device would block or fail when
        // read, and directories hold no bytes.
        if (!entry.is_regular_file()) continue;
        // Reads each file completely into memory, which suits the small work files of a test
        // session.
        if (readAll(entry.path()).contains(QByteArray::fromStdString(value)))
            found.append(text(entry.path()));
    }
    return found;
}

void makeFifo(const std::filesystem::path& path) {
    // Removes the path first because mkfifo fails when the path already exists.
    std::filesystem::remove(path);
    // Mode 0600 gives the owner read and write. Opening a FIFO for reading blocks until a writer
    // appears, which is what the tests using this helper guard against.
    QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
}

}  // namespace

// Each test runs in a fresh temporary folder that is also the working directory, with a fresh
// frame. The whole run shares one private home, whose config folder is emptied before every test.
class ViewerTest : public QObject {
    Q_OBJECT

  private:
    // Created once in initTestCase and kept for the whole run; folder_, interaction_ and frame_
    // are rebuilt for each test.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> folder_;
    // The frame and the lone window hold this object by reference, so it must outlive both.
    // cleanup and makeFrame therefore destroy the frame before replacing or dropping it.
    std::unique_ptr<ScriptedInteraction> interaction_;
    std::unique_ptr<TFrameForm> frame_;
    // A report window on its own, without a frame.
    std::optional<store::StoreSession> session_;
    // Default display settings, held here so that the reference in the lone window's context stays
    // valid for the window's whole life.
    render::DisplaySettings settings_;
    std::unique_ptr<TEditForm> alone_;

    std::filesystem::path dir() const { return folder_->path().toStdString(); }
    // The program's settings folder under the private home. init deletes it, so Color.Cfg,
    // Video.Cfg and the others start absent in every test.
    std::filesystem::path configDir() const {
        return std::filesystem::path(home_->path().toStdString()) / "config" / "vellumark";
    }
    const FrameActions& actions() const { return frame_->actions(); }
    // Aborts the whole run rather than return a null reference when no window is active. It is
    // only called where a report was just opened.
    TEditForm& report() const {
        TEditForm* active = frame_->activeReport();
        if (!active) qFatal("no report window");
        return *active;
    }
    // The frame's page label, in the form "3 de 10"; it is empty when no report is open.
    QString pageLabel() const { return frame_->pageControls().positionLabel()->text(); }
    // Index 0 is the first display line of the page shown. Each line's text is padded to 133
    // columns, which is why callers compare prefixes.
    std::string lineText(int index) const {
        return report().displayLines().ArrPag[static_cast<std::size_t>(index)].LinhaRel;
    }
    // An empty program directory means no control files are found beside the program. Tests that
    // need COMANDO.DAT or URLREMOTE.DAT pass dir() instead.
    void makeFrame(const std::filesystem::path& programDirectory = {}) {
        // The old frame goes first, while the interaction it refers to still exists.
        frame_.reset();
        interaction_ = std::make_unique<ScriptedInteraction>();
        frame_ = std::make_unique<TFrameForm>(*interaction_, programDirectory);
        // A fixed size keeps the viewport, and with it the page-width scale and the scroll ranges,
        // the same from run to run.
        frame_->resize(1000, 700);
        frame_->show();
    }
    // The scripted chooser answers the Abrir dialog with this one file. The window returned is the
    // active one, which after a single open is the new report.
    TEditForm& open(const std::filesystem::path& data) {
        interaction_->filesToChoose = {text(data)};
        actions().abrir->trigger();
        return report();
    }
    // Builds a report window with no frame, so that a test can pass its own field blocker and
    // watch the window's signals directly.
    TEditForm& openAlone(const std::filesystem::path& data, render::FieldBlocker blocker) {
        // The session comes first, because the window context and the document both refer to it.
        // emplace replaces any session from an earlier call.
        auto session = store::StoreSession::create();
        if (!session) qFatal("work folder: %s", session.error().message.c_str());
        session_.emplace(std::move(*session));
        // The context holds the interaction, session, settings and config folder, which is why
        // those members must outlive alone_.
        alone_ = std::make_unique<TEditForm>(ReportWindowContext{
            *interaction_, *session_, settings_, configDir(), std::move(blocker)});
        alone_->resize(800, 600);
        alone_->show();
        // The document opens against the same session the window uses, so its work files land in
        // that session's folder.
        auto document = store::ReportDocument::open(data, *session_);
        if (!document) qFatal("the report did not open: %s", document.error().message.c_str());
        alone_->Open(std::move(*document));
        return *alone_;
    }
    // Clears the edit, types, then presses the go button. The edit's text afterwards shows how the
    // typed value was taken.
    void typePage(const QString& value) {
        QLineEdit* edit = frame_->pageControls().edit();
        edit->clear();
        QTest::keyClicks(edit, value);
        frame_->pageControls().goButton()->click();
    }

  private slots:
    // One private home for the whole run, so no test reads or writes the settings of the account
    // running it.
    void initTestCase() { home_ = vellumark::gui::usePrivateHome(); }

    // Setting the working directory makes anything written by a relative path land in this test's
    // folder.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(folder_->path());
        // Erasing the settings makes every test start from the defaults; a colour or font saved by
        // one test would otherwise leak into the next.
        std::filesystem::remove_all(configDir());
        makeFrame();
    }

    // Teardown order follows the references: the lone window before its session, and the frame
    // before the interaction it uses.
    void cleanup() {
        alone_.reset();
        session_.reset();
        frame_.reset();
        interaction_.reset();
    }

    // Before any report is open, only the commands that need no report are enabled. Each command's
    // caption, shortcut and enabled state is checked in turn.
    void frameStartsWithItsCommandsInTheirStartStates() {
        QCOMPARE(frame_->windowTitle(),
                 QStringLiteral("Vellumark - Viewer V8.4.2.14 - 27/11/2013"));
        struct Case {
            QAction* action;
            const char* caption;
            QKeySequence shortcut;
            bool enabled;
        };
        const FrameActions& a = actions();
        const QList<Case> cases = {
            {a.abrir, "&Abrir...", QKeySequence(QStringLiteral("Ctrl+A")), true},
            {a.abrirAssistido, "Abrir Assistido...", QKeySequence(QStringLiteral("Ctrl+B")), true},
            {a.fechar, "&Fechar", QKeySequence(QStringLiteral("Ctrl+F")), false},
            {a.sair, "&Sair", QKeySequence(QStringLiteral("Ctrl+S")), true},
            {a.normal, "Normal (100%)", QKeySequence(QStringLiteral("Ctrl+N")), false},
            {a.copiarSelecionado, "Copiar Texto Selecionado",
             QKeySequence(QStringLiteral("Ctrl+C")), false},
            {a.paginaProxima, "Próxima", QKeySequence(Qt::Key_F5), false},
            {a.paginaAnterior, "Anterior", QKeySequence(Qt::Key_F6), false},
            {a.pesquisarEmGrupo, "&Pesquisar em Grupo", QKeySequence(QStringLiteral("Ctrl+P")),
             false},
            {a.localizarProxima, "Localizar Próxima", QKeySequence(Qt::Key_F3), false},
            {a.sobre, "Sobre o Vellumark", QKeySequence(), true},
        };
        for (const Case& c : cases) {
            QCOMPARE(c.action->text(), QString::fromUtf8(c.caption));
            QCOMPARE(c.action->shortcut(), c.shortcut);
            QCOMPARE(c.action->isEnabled(), c.enabled);
        }
        QCOMPARE(a.toolZoomIn->toolTip(), QStringLiteral("Mais Zoom"));
        QVERIFY(a.toolZoomIn->isEnabled());
        QCOMPARE(frame_->pageControls().goButton()->toolTip(), QStringLiteral("Vai Para Página"));
        // Commands of later work say so instead of pretending.
        QVERIFY(a.pesquisarEmGrupo->toolTip().contains(QStringLiteral("não disponível")));
        QVERIFY(a.especial->isEnabled());
        QVERIFY(a.abrirRemoto->isEnabled());
        QCOMPARE(a.abrirRemoto->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
        // Seven scale commands. The first one (page width, as scaleCommandsSizeThePageDisplay
        // shows) starts checked but disabled, and opening a report enables it.
        QCOMPARE(a.scales.size(), 7);
        QVERIFY(a.scales.front()->isChecked());
        QVERIFY(!a.scales.front()->isEnabled());
    }

    // The frame built by init has no program directory, so the info menu stays hidden. A frame
    // whose program directory holds COMANDO.DAT shows it, and its Sobre command then opens exactly
    // one modal.
    void infoMenuShowsOnlyWithComandoDat() {
        QVERIFY(!actions().infoMenu->isVisible());
        std::ofstream(dir() / "COMANDO.DAT") << "X\r\n";
        makeFrame(dir());
        QVERIFY(actions().infoMenu->isVisible());
        actions().sobre->trigger();
        QCOMPARE(interaction_->modalTitles, QStringList{QStringLiteral("Vellumark")});
    }

    // The reports have 10, 3 and 1 pages. They are chosen as A, B, C but created as C, B, A, so A,
    // created last, is active. Its label reads "1 de 10" and the page scroll bar runs from 0 to 9,
    // one step per page.
    void openChoosesDatFilesAndOpensThemLastToFirst() {
        const auto a = archiveReport(dir(), "A", numberedPages(10, 3));
        const auto b = archiveReport(dir(), "B", numberedPages(3, 3));
        const auto c = archiveReport(dir(), "C", numberedPages(1, 3));
        interaction_->filesToChoose = {text(a), text(b), text(c)};
        actions().abrir->trigger();
        QCOMPARE(interaction_->lastFilter, QStringLiteral("Relatórios (*.dat)"));
        QStringList titles;
        for (QMdiSubWindow* window : frame_->mdiArea().subWindowList(QMdiArea::CreationOrder)) {
            titles.append(window->windowTitle());
        }
        QCOMPARE(titles, (QStringList{"C.DAT", "B.DAT", "A.DAT"}));
        QCOMPARE(pageLabel(), QStringLiteral("1 de 10"));
        QCOMPARE(frame_->pageControls().scrollBar()->maximum(), 9);
        // With no query run, the hit position reads one of one.
        QCOMPARE(frame_->searchControls().positionLabel()->text(), QStringLiteral("1 de 1"));
        QVERIFY(actions().fechar->isEnabled());
        QVERIFY(actions().scales.front()->isEnabled());
        QVERIFY(interaction_->messages.empty());
    }

    // An empty data file beside a four-byte index fails to open. The frame must show exactly one
    // message naming the file, and leave no window and Fechar disabled.
    void reportThatFailsToOpenLeavesNoWindow() {
        std::ofstream(dir() / "VAZIO.DAT").close();
        std::ofstream(dir() / "VAZIO.IAP") << "abcd";
        interaction_->filesToChoose = {text(dir() / "VAZIO.DAT")};
        actions().abrir->trigger();
        QCOMPARE(frame_->reports().size(), 0);
        QCOMPARE(interaction_->messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(interaction_->messages.front()),
                 "Relatório não pode ser aberto: " + text(dir() / "VAZIO.DAT") + " Arquivo Vazio");
        QVERIFY(!actions().fechar->isEnabled());
    }

    // Without a reachable catalogue, a report that asks for its access to be checked is refused.
    // The last message names the user, and no window stays open.
    void refusedReportIsNotOpened() {
        // No catalogue reachable, and the report asks for its access to be checked.
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        options.definition.hasHeaderRecord = true;
        options.definition.reportCode = "VENDAS";
        options.definition.accessChecking = true;
        interaction_->filesToChoose = {
            text(archiveReport(dir(), "VENDAS", numberedPages(2, 2), options))};
        actions().abrir->trigger();
        QCOMPARE(frame_->reports().size(), 0);
        QVERIFY(!interaction_->messages.empty());
        QVERIFY(QString::fromStdString(interaction_->messages.back())
                    .startsWith(QStringLiteral("Usuário ")));
        QVERIFY(interaction_->messages.back().ends_with(" não autorizado a abrir este relatório"));
    }

    // Three pages of two lines. Anterior on page 1 and Próxima on page 3 each leave the page where
    // it is.
    void pagingStopsAtBothEnds() {
        open(archiveReport(dir(), "R", numberedPages(3, 2)));
        QCOMPARE(lineText(0).substr(0, 16), std::string("PAGINA 1 LINHA 1"));
        actions().paginaAnterior->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("1 de 3"));
        actions().paginaProxima->trigger();
        actions().paginaProxima->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("3 de 3"));
        QCOMPARE(report().currentPage(), 3);
        actions().paginaProxima->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("3 de 3"));
        QCOMPARE(lineText(1).substr(0, 16), std::string("PAGINA 3 LINHA 2"));
        actions().paginaAnterior->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("2 de 3"));
    }

    // Tracing the cases: "abc" resets the edit to "1" and shows page 1; "0" stays in the edit but
    // shows page 1; an empty edit becomes "1"; "99" stays in the edit while the page is clamped to
    // 12.
    void pageEditTakesWholeNumbersOnly() {
        open(archiveReport(dir(), "R", numberedPages(12, 1)));
        struct Case {
            QString typed;
            QString editAfter;
            QString label;
        };
        for (const Case& c : QList<Case>{{"7", "7", "7 de 12"},
                                         {"abc", "1", "1 de 12"},
                                         {"9", "9", "9 de 12"},
                                         {"0", "0", "1 de 12"},
                                         {"", "1", "1 de 12"},
                                         {"99", "99", "12 de 12"}}) {
            typePage(c.typed);
            QCOMPARE(frame_->pageControls().edit()->text(), c.editAfter);
            QCOMPARE(pageLabel(), c.label);
        }
        // Typing makes the edit's button the one Enter presses.
        QLineEdit* edit = frame_->pageControls().edit();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("5"));
        QVERIFY(frame_->pageControls().goButton()->isDefault());
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(pageLabel(), QStringLiteral("5 de 12"));
    }

    // A single step turns the page at once. While the slider is held down, setValue(6) leaves the
    // page at 2; releasing it shows page 7, because bar values are 0-based.
    void pageScrollBarMovesPagesOnlyWhenAScrollEnds() {
        open(archiveReport(dir(), "R", numberedPages(8, 1)));
        QScrollBar* bar = frame_->pageControls().scrollBar();
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(pageLabel(), QStringLiteral("2 de 8"));
        bar->setSliderDown(true);
        bar->setValue(6);
        QCOMPARE(report().currentPage(), 2);
        bar->setSliderDown(false);
        QCOMPARE(report().currentPage(), 7);
        QCOMPARE(pageLabel(), QStringLiteral("7 de 8"));
    }

    // The cache file is overwritten behind the window's back. The test then expects text mode to
    // show those two lines rather than the report.
    void textModeRedrawsFromThePageCache() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(2, 3)));
        // What the cache holds is what text mode shows, whatever the report says.
        std::ofstream(window.pageCacheFile(), std::ios::binary) << "DO CACHE\r\nSEGUNDA\r\n";
        actions().modoTexto->trigger();
        QVERIFY(window.isTextMode());
        QVERIFY(window.textBox().isVisible());
        QVERIFY(!window.scrollBox().isVisible());
        const QStringList shown = window.textBox().toPlainText().split('\n');
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].trimmed(), QStringLiteral("DO CACHE"));
        // Each text-mode line is padded to 133 columns; 133 is the width used for report lines
        // throughout these tests.
        QCOMPARE(shown[0].size(), 133);
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 1: Coluna 1"));
        QTextCursor cursor = window.textBox().textCursor();
        cursor.setPosition(133 + 1 + 4);
        window.textBox().setTextCursor(cursor);
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 2: Coluna 5"));
        QVERIFY(readAll(window.pageTextFile()).startsWith("DO CACHE"));
        window.textBox().grab().save(QStringLiteral(VELLUMARK_TEST_OUTPUT "/text-mode.png"));
        actions().modoTexto->trigger();
        QVERIFY(!window.isTextMode());
        QVERIFY(frame_->statusLabel().text().isEmpty());
        // A page change reads the report again.
        actions().paginaProxima->trigger();
        QCOMPARE(lineText(0).substr(0, 16), std::string("PAGINA 2 LINHA 1"));
    }

    void textModeMarksTheFoundLineRedAndPutsTheCaretOnIt() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 5)));
        window.setFindMark(render::FindMark{2, 8, 5});
        actions().modoTexto->trigger();
        QTextCursor line(window.textBox().document()->findBlockByNumber(2));
        // QTextCursor::charFormat reports the format of the character before the cursor, so the
        // cursor is moved one character in to read the line's first character.
        line.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(line.charFormat().foreground().color(), QColor(Qt::red));
        QTextCursor other(window.textBox().document()->findBlockByNumber(1));
        other.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(other.charFormat().foreground().color(), QColor(Qt::black));
        // The caret stands where the occurrence starts, and the status bar says so.
        const QTextCursor caret = window.textBox().textCursor();
        QCOMPARE(caret.blockNumber(), 2);
        QCOMPARE(caret.positionInBlock(), 7);
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 3: Coluna 8"));
        // The mark is drawn once: the next drawing has none.
        window.redraw();
        QTextCursor again(window.textBox().document()->findBlockByNumber(2));
        again.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(again.charFormat().foreground().color(), QColor(Qt::black));
    }

    // The page limit lies between 513 and 514 lines. 513 lines are kept whole, while 514 are cut
    // to 512 and the frame shows one message.
    void pageLineLimit_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("message");
        QTest::newRow("513 lines") << 513 << 513 << false;
        QTest::newRow("514 lines") << 514 << 512 << true;
    }

    void pageLineLimit() {
        QFETCH(int, lines);
        QFETCH(int, shown);
        QFETCH(bool, message);
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, lines)));
        QCOMPARE(window.displayLines().lineCount(), shown);
        const std::vector<std::string> expected =
            message
                ? std::vector<
                      std::string>{"Página excedeu o limite de 500 linhas, descartando excesso..."}
                : std::vector<std::string>{};
        QCOMPARE(interaction_->messages, expected);
        // The drawn page carries one text item per kept line.
        QCOMPARE(static_cast<int>(window.shownPage().texts.size()), shown);
    }

    // The chosen colour (red C0, green E0, blue F0) is stored with red in the low byte as
    // 0xF0E0C0. It is written in decimal as 15786176 followed by \r\n.
    void bandColourAlternatesAndIsSavedInColorCfg() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 4)));
        interaction_->colourToChoose = QColor(0xC0, 0xE0, 0xF0);
        actions().corFundo->trigger();
        const std::uint32_t band = 0xF0E0C0;  // stored blue-green-red
        QCOMPARE(readAll(configDir() / "Color.Cfg"), QByteArray::number(band) + "\r\n");
        const auto& lines = window.displayLines().ArrPag;
        // Bands alternate from the first line, which is white: lines at odd indexes take the
        // chosen colour.
        QCOMPARE(lines[0].CorDeFundo, render::kWhite);
        QCOMPARE(lines[1].CorDeFundo, band);
        QCOMPARE(lines[2].CorDeFundo, render::kWhite);
        QCOMPARE(lines[3].CorDeFundo, band);
        // The drawn page carries the same bands.
        const QImage picture = window.shownPageImage();
        savePicture(picture, QStringLiteral("graphic-mode.png"));
        const auto& frames = window.shownPage().frames;
        // The test expects the second frame of the drawn page to be the band behind the second
        // line.
        QCOMPARE(frames[1].BrushColor, band);
        // A new window reads the colour back.
        TEditForm& second = open(archiveReport(dir(), "S", numberedPages(1, 2)));
        QCOMPARE(second.displayLines().ArrPag[1].CorDeFundo, band);
    }

    // Four records with carriage-control characters become six display lines. Each control column
    // turns into a leading blank, the inserted empty lines appear where the expected list shows
    // them, and every line is 133 columns wide.
    void carriageControlInserts133ColumnBlankLines() {
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        options.carriageControl = true;
        TEditForm& window =
            open(archiveReport(dir(), "CC", {{"1AAA", "0BBB", "-CCC", " DDD"}}, options));
        const std::vector<std::string> expected = {" AAA", "", " BBB", " CCC", "", " DDD"};
        QCOMPARE(window.displayLines().lineCount(), 6);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::string line = lineText(static_cast<int>(i));
            QCOMPARE(line.size(), std::size_t{133});
            // Trailing blanks are cut before comparing. An all-blank line gives npos from
            // find_last_not_of, and npos + 1 wraps to 0, so it compares as "".
            QCOMPARE(line.substr(0, line.find_last_not_of(' ') + 1), expected[i]);
        }
        // The inserted lines take part in the banding.
        QCOMPARE(window.displayLines().ArrPag[1].CorDeFundo,
                 window.displayLines().ArrPag[3].CorDeFundo);
    }

    // With the page-width scale ticked, zooming in keeps that tick and raises the zoom level to 1.
    // Zooming out then moves the tick to scales[1] at level 0 and to scales[2] at -1, and Normal
    // ticks the 100% scale at level 0.
    void zoomWithPageWidthTickedOnlyRaisesTheZoomLevel() {
        // Lines wider than the window, so the bitmap grows with the font.
        std::vector<PageLines> wide = {PageLines(5, std::string(400, 'W'))};
        TEditForm& window = open(archiveReport(dir(), "R", wide));
        frame_->mScreenWidthClick(actions().scales.front());
        // The bitmap is rebuilt after choosing page width, so that "before" measures the
        // page-width bitmap and not one left from opening.
        window.FastImageReload();
        const QSize before = window.pageBitmap().size();
        actions().zoomIn->trigger();
        QCOMPARE(actions().scaleGroup->checkedAction(), actions().scales.front());
        QCOMPARE(window.zoomLevel(), 1);
        QVERIFY(window.pageBitmap().width() > before.width());
        savePicture(window.pageBitmap(), QStringLiteral("bitmap-zoom-1.png"));
        actions().zoomOut->trigger();
        QCOMPARE(actions().scaleGroup->checkedAction(), actions().scales.at(1));
        QCOMPARE(window.zoomLevel(), 0);
        actions().zoomOut->trigger();
        QCOMPARE(actions().scaleGroup->checkedAction(), actions().scales.at(2));
        QCOMPARE(window.zoomLevel(), -1);
        actions().normal->trigger();
        QCOMPARE(actions().scaleGroup->checkedAction(), frame_->scale100());
        QCOMPARE(window.zoomLevel(), 0);
        // Back at the screen font; the height follows the view, which scroll bars change.
        QCOMPARE(window.pageBitmap().width(), before.width());
    }

    // Relative to the width at the starting scale, 200% doubles the drawn page and 50% halves it.
    // Page width then matches the viewport and reports scale 0.
    void scaleCommandsSizeThePageDisplay() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 5)));
        const int width = window.shownPage().widthPixels();
        frame_->mScreenWidthClick(actions().scales.at(2));  // 200 %
        QCOMPARE(window.shownPageImage().width(), 2 * width);
        frame_->mScreenWidthClick(actions().scales.at(6));  // 50 %
        QCOMPARE(window.shownPageImage().width(), width / 2);
        frame_->mScreenWidthClick(actions().scales.front());
        QCOMPARE(window.shownPageImage().width(), window.scrollBox().viewport()->width());
        QCOMPARE(window.scale(), 0);
    }

    // An empty Printer.Cfg is rewritten with the default printer font, and a missing Color.Cfg is
    // written as 16777215, which is 0xFFFFFF. Video.Cfg's three values are read into the screen
    // font.
    void settingsFilesAreCreatedAndRewritten() {
        std::filesystem::create_directories(configDir());
        std::ofstream(configDir() / "Printer.Cfg").close();  // size 0
        std::ofstream(configDir() / "Video.Cfg", std::ios::binary)
            << "Liberation Mono\r\n10\r\n\x01\r\n";
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 2)));
        QCOMPARE(readAll(configDir() / "Printer.Cfg"), bytes("Courier New\r\n8\r\n\0\r\n", 19));
        QCOMPARE(readAll(configDir() / "Color.Cfg"), QByteArray("16777215\r\n"));
        QCOMPARE(window.screenFont(), (render::FontSetting{"Liberation Mono", 10, 1}));

        QFont printer(QStringLiteral("Liberation Sans"));
        printer.setPointSize(11);
        printer.setItalic(true);
        interaction_->fontToChoose = printer;
        actions().fonteImpressao->trigger();
        // An italic 11-point font is written with the third value 2, in the same three-line layout
        // as the file read at the start.
        QCOMPARE(readAll(configDir() / "Printer.Cfg"),
                 QByteArray("Liberation Sans\r\n11\r\n\x02\r\n"));

        QFont screen(QStringLiteral("Liberation Mono"));
        screen.setPointSize(12);
        interaction_->fontToChoose = screen;
        actions().fonteVideo->trigger();
        // The font dialog is offered the current screen font, the 10 points read from Video.Cfg,
        // before the new one is chosen.
        QCOMPARE(interaction_->lastFont.pointSize(), 10);
        QCOMPARE(readAll(configDir() / "Video.Cfg"), bytes("Liberation Mono\r\n12\r\n\0\r\n", 24));
        // The new screen size reaches the drawn page at once, without reopening the report.
        QCOMPARE(window.shownPage().texts.front().Font.size, 12);
    }

    // Copying joins the display lines with \r\n and no trailing separator; one at the end would
    // give three parts from the split.
    void copyPageCopiesTheDisplayLines() {
        open(archiveReport(dir(), "R", numberedPages(1, 2)));
        actions().copiarPagina->trigger();
        const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(copied.size(), 2);
        QCOMPARE(copied[0].left(16), QStringLiteral("PAGINA 1 LINHA 1"));
        QCOMPARE(copied[1].left(16), QStringLiteral("PAGINA 1 LINHA 2"));
        QCOMPARE(copied[1].size(), 133);
    }

    // Closing the second window deletes its page cache and leaves the first active. Closing the
    // last one disables the report commands, empties the page label and collapses the page bar,
    // but leaves the scales enabled.
    void closingTheLastWindowDisablesItsCommandsButNotTheScales() {
        open(archiveReport(dir(), "A", numberedPages(2, 1)));
        TEditForm& second = open(archiveReport(dir(), "B", numberedPages(5, 1)));
        const std::filesystem::path cache = second.pageCacheFile();
        QVERIFY(std::filesystem::exists(cache));
        actions().fechar->trigger();
        QVERIFY(!std::filesystem::exists(cache));
        QCOMPARE(frame_->reports().size(), 1);
        QVERIFY(actions().fechar->isEnabled());
        actions().fechar->trigger();
        QCOMPARE(frame_->reports().size(), 0);
        QVERIFY(!actions().fechar->isEnabled());
        QVERIFY(!actions().paginaProxima->isEnabled());
        for (QAction* scale : actions().scales) QVERIFY(scale->isEnabled());
        QVERIFY(pageLabel().isEmpty());
        QCOMPARE(frame_->pageControls().scrollBar()->maximum(), 0);
    }

    void formOverlayShowsThePageOnItsFormAndTogglesOff() {
        const auto data = archiveReport(
            dir(), "FATURA", {{"CLIENTE UM", "RUA DOIS", "TOTAL 30,00", "SOBRA 1", "SOBRA 2"}});
        render::Page form;
        form.PaperSize = render::PaperKind::dfCustomPaper;
        form.customWidth = 600;
        form.customHeight = 300;
        render::Frame box;
        box.Left = 10;
        box.Top = 10;
        box.Width = 580;
        box.Height = 280;
        box.BrushColor = render::rgb(0xFF, 0xF4, 0xD0);
        form.frames.push_back(box);
        for (int n = 1; n <= 3; ++n)
            form.fields.push_back(formField(n, 40 + 20 * n, 40 * n, 300, 20, 10));
        QVERIFY(render::saveFormFile(form, dir() / "FATURA.dfb"));

        TEditForm& window = open(data);
        QVERIFY(window.isFormShown());
        QVERIFY(window.ComFormulrio1()->isVisible());
        QVERIFY(window.ComFormulrio2()->isEnabled());
        QCOMPARE(window.shownPage().widthPixels(), 600);
        const auto& texts = window.shownPage().texts;
        QCOMPARE(static_cast<int>(texts.size()), 3);
        QCOMPARE(texts[2].Left, 100);
        QCOMPARE(texts[2].Top, 120);
        QCOMPARE(texts[2].Text.substr(0, 11), std::string("TOTAL 30,00"));
        const std::vector<std::string> skipped = {
            "Linha 4 não tem um field correspondente. Pulando...",
            "Linha 5 não tem um field correspondente. Pulando..."};
        QCOMPARE(interaction_->messages, skipped);
        savePicture(window.shownPageImage(), QStringLiteral("form-overlay.png"));

        // Off: the plain drawn page; both commands show the same tick.
        window.ComFormulrio2()->trigger();
        QVERIFY(!window.ComFormulrio1()->isChecked());
        QVERIFY(!window.ComFormulrio2()->isChecked());
        QVERIFY(!window.isFormShown());
        QCOMPARE(static_cast<int>(window.shownPage().texts.size()), 5);
        // The form is read once per window: removing it changes nothing.
        std::filesystem::remove(dir() / "FATURA.dfb");
        window.ComFormulrio1()->trigger();
        QVERIFY(window.ComFormulrio2()->isChecked());
        QVERIFY(window.isFormShown());
        QCOMPARE(static_cast<int>(window.shownPage().texts.size()), 3);
    }

    // Each window keeps its own page. Activating the first window again brings back "2 de 4", with
    // a bar maximum of 3 and a value of 1 (page 2, 0-based).
    void activatingAWindowRestoresItsPagePosition() {
        open(archiveReport(dir(), "A", numberedPages(4, 1)));
        actions().paginaProxima->trigger();
        TEditForm& second = open(archiveReport(dir(), "B", numberedPages(9, 1)));
        QCOMPARE(pageLabel(), QStringLiteral("1 de 9"));
        QMdiSubWindow* first = frame_->mdiArea().subWindowList(QMdiArea::CreationOrder).front();
        frame_->mdiArea().setActiveSubWindow(first);
        QCOMPARE(pageLabel(), QStringLiteral("2 de 4"));
        QCOMPARE(frame_->pageControls().scrollBar()->maximum(), 3);
        QCOMPARE(frame_->pageControls().scrollBar()->value(), 1);
        frame_->mdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second.parentWidget()));
        QCOMPARE(pageLabel(), QStringLiteral("1 de 9"));
    }

    // The Janela menu is rebuilt each time it is about to show, with items named "&n TITLE". The
    // window in front is ticked even when another top-level window has the focus.
    void janelaMenuTicksTheWindowTheCommandsActOn() {
        open(archiveReport(dir(), "A", numberedPages(1, 1)));
        open(archiveReport(dir(), "B", numberedPages(1, 1)));
        QMenu& menu = *actions().janelaMenu;
        auto ticked = [&] {
            emit menu.aboutToShow();
            QStringList checked;
            for (QAction* item : menu.actions())
                if (item->isChecked()) checked.append(item->text());
            return checked;
        };
        // Whether the frame has the focus or another window has it, the window in front is
        // ticked, once.
        QCOMPARE(ticked(), QStringList{QStringLiteral("&2 B.DAT")});
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        // Activation under X is asynchronous, so the test waits until the other window is really
        // active.
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        QCOMPARE(ticked(), QStringList{QStringLiteral("&2 B.DAT")});
        frame_->activateWindow();
        QMdiSubWindow* first = frame_->mdiArea().subWindowList(QMdiArea::CreationOrder).front();
        const QList<QAction*> items = menu.actions();
        const auto firstItem = std::find_if(items.begin(), items.end(), [](QAction* item) {
            return item->text() == QStringLiteral("&1 A.DAT");
        });
        QVERIFY(firstItem != items.end());
        (*firstItem)->trigger();
        QCOMPARE(frame_->currentSubWindow(), first);
        QCOMPARE(ticked(), QStringList{QStringLiteral("&1 A.DAT")});
        // Showing the menu twice must give one tick, not two: the menu is rebuilt, not appended
        // to.
        QCOMPARE(ticked(), QStringList{QStringLiteral("&1 A.DAT")});  // rebuilt, not added
    }

    // 300 lines at 100% make the page taller than the view. One wheel notch of 120 moves 10
    // pixels, and a notch up at 0 stays at 0 because this report has a single page.
    void mouseWheelScrollsTenPixels() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 300)));
        frame_->mScreenWidthClick(frame_->scale100());
        QScrollBar* bar = window.scrollBox().verticalScrollBar();
        QVERIFY(bar->maximum() > 20);
        QWidget* viewport = window.scrollBox().viewport();
        const QPointF at(10, 10);
        auto wheel = [&](int delta) {
            // A negative vertical angle delta is a turn toward the reader, which scrolls down.
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
        bar->setValue(0);
        wheel(-120);
        QCOMPARE(bar->value(), 10);
        wheel(120);
        QCOMPARE(bar->value(), 0);
        wheel(120);
        QCOMPARE(bar->value(), 0);
    }

    // PgDn and PgUp scroll the page and turn it at its end and start, as the wheel does;
    // Ctrl+Home and Ctrl+End go to the first and last page, from the text box too.
    void pagingKeysAndTheWheelTurnPagesAtTheEdges() {
        // PgDn inside a page scrolls it. PgDn at the bottom opens the next page at its top, and
        // PgUp at the top opens the previous page at its bottom. The wheel then turns from the
        // bottom of page 1 to page 2.
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(3, 300)));
        frame_->mScreenWidthClick(frame_->scale100());
        QScrollBar* bar = window.scrollBox().verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QTest::keyClick(&window.scrollBox(), Qt::Key_PageDown);
        QCOMPARE(window.currentPage(), 1);
        QVERIFY(bar->value() > 0);
        bar->setValue(bar->maximum());
        QTest::keyClick(&window.scrollBox(), Qt::Key_PageDown);
        QCOMPARE(window.currentPage(), 2);
        QCOMPARE(pageLabel(), QStringLiteral("2 de 3"));
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(&window.scrollBox(), Qt::Key_PageUp);
        QCOMPARE(window.currentPage(), 1);
        QCOMPARE(bar->value(), bar->maximum());

        QWidget* viewport = window.scrollBox().viewport();
        const QPointF at(10, 10);
        QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        QCOMPARE(window.currentPage(), 2);

        QCOMPARE(actions().paginaUltima->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_End));
        QCOMPARE(actions().paginaPrimeira->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Home));
        actions().paginaUltima->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("3 de 3"));
        actions().paginaPrimeira->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("1 de 3"));

        // In text mode, the box must not accept the Ctrl+Home and Ctrl+End shortcut overrides, so
        // that the frame's first-page and last-page shortcuts still fire.
        window.setTextMode(true);
        for (Qt::Key key : {Qt::Key_Home, Qt::Key_End}) {
            QKeyEvent override(QEvent::ShortcutOverride, key, Qt::ControlModifier);
            // The event starts ignored, so only the text box itself could mark it accepted.
            override.ignore();
            QApplication::sendEvent(&window.textBox(), &override);
            QVERIFY(!override.isAccepted());
        }
        QScrollBar* textBar = window.textBox().verticalScrollBar();
        // At the bottom of the text box, PgDn turns to the next page just as it does in graphic
        // mode.
        textBar->setValue(textBar->maximum());
        QTest::keyClick(&window.textBox(), Qt::Key_PageDown);
        QCOMPARE(window.currentPage(), 2);
        QCOMPARE(pageLabel(), QStringLiteral("2 de 3"));
    }

    // Sair hides the frame, closes every report, and deletes both the page cache and the session's
    // query file.
    void sairClosesEveryWindowAndErasesTheWorkFiles() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(2, 1)));
        const std::filesystem::path cache = window.pageCacheFile();
        const std::optional<std::filesystem::path> queries = frame_->storeSession()->queryFile();
        QVERIFY(queries && std::filesystem::exists(*queries));
        actions().sair->trigger();
        QVERIFY(!frame_->isVisible());
        QCOMPARE(frame_->reports().size(), 0);
        QVERIFY(!std::filesystem::exists(cache));
        QVERIFY(!std::filesystem::exists(*queries));
    }

    // A window without a frame reports through signals. pageShown carries the 1-based page,
    // positions().pages.position is 0-based (2 for page 3), and caretMoved carries the 1-based
    // line and column.
    void windowStandsOnItsOwnAndReportsBySignals() {
        TEditForm& window = openAlone(archiveReport(dir(), "R", numberedPages(4, 3)), {});
        QSignalSpy shown(&window, &TEditForm::pageShown);
        QSignalSpy caret(&window, &TEditForm::caretMoved);
        QSignalSpy mode(&window, &TEditForm::textModeChanged);
        QCOMPARE(window.positions().pages.label, QStringLiteral("1 de 4"));
        QCOMPARE(window.positions().hits.label, QStringLiteral("1 de 1"));
        window.showPage(3);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().front().toInt(), 3);
        QCOMPARE(window.positions().pages.position, 2);
        QCOMPARE(window.positions().pages.label, QStringLiteral("3 de 4"));
        QCOMPARE(window.displayLines().ArrPag[0].LinhaRel.substr(0, 16), "PAGINA 3 LINHA 1");
        window.setTextMode(true);
        QCOMPARE(mode.size(), 1);
        QVERIFY(mode.front().front().toBool());
        QTextCursor cursor = window.textBox().textCursor();
        cursor.setPosition(133 + 1 + 2);
        window.textBox().setTextCursor(cursor);
        QVERIFY(!caret.isEmpty());
        QCOMPARE(caret.back(), (QList<QVariant>{2, 3}));
        QSignalSpy closing(&window, &TEditForm::closing);
        window.close();
        QCOMPARE(closing.size(), 1);
    }

    void bitmapAndGraphicModeDrawTheSamePage() {
        TEditForm& window = open(archiveReport(
            dir(), "R", {{"CLIENTE   0001  VALOR  10,00", "CLIENTE   0002  VALOR  20,00"}}));
        // The one entry {11, 4} lines up with the four digits starting at column 11 of both lines.
        // The test expects the hit to be framed in yellow.
        render::FieldPositionTable fields{};
        fields[1] = {11, 4};
        window.setSearchMarks({{'A', 2}}, fields);
        window.showPage(1, true);
        frame_->mScreenWidthClick(frame_->scale100());
        window.FastImageReload();
        const QImage graphic = window.shownPageImage();
        const QImage bitmap = window.pageBitmap();
        savePicture(graphic, QStringLiteral("same-page-graphic.png"));
        savePicture(bitmap, QStringLiteral("same-page-bitmap.png"));
        // The hit's field is framed in yellow in both.
        const auto& frames = window.shownPage().frames;
        QVERIFY(std::any_of(frames.begin(), frames.end(), [](const render::Frame& frame) {
            return frame.BrushColor == render::kYellow;
        }));
        QCOMPARE(bitmap.size(), graphic.size());
        // The zoom bitmap and the graphic page must match pixel for pixel, not only in size.
        QVERIFY(bitmap == graphic);
    }

    void copyPageCopiesOverprintsAsShownAndMasked() {
        TEditForm& window =
            openAlone(archiveReport(dir(), "R", {{"AAAA 1111\rBBBB 2222", "SALARIO 9999"}}),
                      hideColumnsOfLine2());
        window.copyPage();
        const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(copied.size(), 2);
        QCOMPARE(copied[0].trimmed(), QStringLiteral("BBBB 2222"));
        QCOMPARE(copied[1].trimmed(), QStringLiteral("SALARIO ****"));
    }

    void blankedFieldsAreTintedAndNamedInEveryMode() {
        TEditForm& window =
            openAlone(archiveReport(dir(), "R", {{"NOME JOSE DA SILVA", "SALARIO 9999 MENSAL"}}),
                      salaryRuleOfLine2());
        const QString hint = QStringLiteral("Campo bloqueado para o seu usuário");
        const QRgb tint = toQColor(render::kBlankedTint).rgb();
        auto askTip = [](QWidget& widget, QPoint at) {
            QHelpEvent event(QEvent::ToolTip, at, widget.mapToGlobal(at));
            QApplication::sendEvent(&widget, &event);
            return QToolTip::text();
        };

        // Graphic mode: the blanked columns are tinted where the text is blank, and only there.
        auto* display = window.pageCanvas().findChild<PageView*>();
        QVERIFY(display);
        const auto& frames = window.shownPage().frames;
        const auto field = std::find_if(frames.begin(), frames.end(), [](const render::Frame& f) {
            return f.BrushColor == render::kBlankedTint;
        });
        QVERIFY(field != frames.end());
        const QImage page = window.shownPageImage();
        // The centre of the tinted frame. lineAbove moves up by one frame height plus two pixels,
        // onto the first line, where there is neither tint nor tooltip.
        const QPoint inside(field->Left + field->Width / 2, field->Top + field->Height / 2);
        const QPoint lineAbove = inside - QPoint(0, field->Height + 2);
        QCOMPARE(page.pixel(inside), tint);
        QVERIFY(page.pixel(lineAbove) != tint);
        QCOMPARE(askTip(*display, lineAbove), QString());
        QCOMPARE(askTip(*display, inside), hint);
        // Hides the tooltip so that later checks read a fresh text and not the one still showing.
        QToolTip::hideText();

        // Zoomed, the page bitmap carries the tint too.
        window.zoomBy(2);
        const QImage zoomed = window.pageBitmap();
        bool tinted = false;
        for (int y = 0; y < zoomed.height() && !tinted; ++y)
            for (int x = 0; x < zoomed.width() && !tinted; ++x) tinted = zoomed.pixel(x, y) == tint;
        QVERIFY(tinted);
        // The zoom is reset so that the text-mode checks below run at the normal size.
        window.resetZoom();

        // Text mode: the same columns take the tint and say the same.
        window.setTextMode(true);
        QTextEdit& box = window.textBox();
        const QTextBlock salaryLine = box.document()->findBlockByNumber(1);
        QTextCursor at(salaryLine);
        // charFormat reads the character before the cursor. Block position 10 therefore reads
        // column 10, inside the blanked 9 to 12, and position 3 reads column 3 of "SALARIO".
        at.setPosition(salaryLine.position() + 10);  // after column 10
        QCOMPARE(at.charFormat().background().color().rgb(), tint);
        at.setPosition(salaryLine.position() + 3);
        QVERIFY(at.charFormat().background().color().rgb() != tint);
        at.setPosition(salaryLine.position() + 9);
        const QRect caret = box.cursorRect(at);
        // The caret rectangle at column 10's position, nudged two pixels right, lies over a
        // blanked column, so the viewport's tooltip names it.
        QCOMPARE(askTip(*box.viewport(), caret.center() + QPoint(2, 0)), hint);

        // What leaves the window holds blanks, never the value.
        window.copyPage();
        const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        // value(1) returns an empty string when the copy has a single line, so a short copy fails
        // the comparison instead of crashing.
        QCOMPARE(copied.value(1).trimmed(), QStringLiteral("SALARIO      MENSAL"));
    }

    void blankedFieldsAreTintedAndNamedOnTheDesignedForm() {
        render::Page form;
        form.PaperSize = render::PaperKind::dfCustomPaper;
        form.customWidth = 600;
        form.customHeight = 200;
        // Field n sits at (50n, 60n), 24 pixels high: the first at (50, 60) and the second, which
        // takes the salary line, at (100, 120).
        for (int n = 1; n <= 2; ++n)
            form.fields.push_back(formField(n, 50 * n, 60 * n, 400, 24, 14));
        QVERIFY(render::saveFormFile(form, dir() / "FOLHA.dfb"));
        TEditForm& window = openAlone(
            archiveReport(dir(), "FOLHA", {{"NOME JOSE DA SILVA", "SALARIO 9999 MENSAL"}}),
            salaryRuleOfLine2());
        QVERIFY(window.isFormShown());
        const QRgb tint = toQColor(render::kBlankedTint).rgb();

        // The tint lies on the second field's line, over columns 9 to 12 and nowhere else.
        const auto& frames = window.shownPage().frames;
        QCOMPARE(std::count_if(
                     frames.begin(), frames.end(),
                     [](const render::Frame& f) { return f.BrushColor == render::kBlankedTint; }),
                 1);
        const auto field = std::find_if(frames.begin(), frames.end(), [](const render::Frame& f) {
            return f.BrushColor == render::kBlankedTint;
        });
        QCOMPARE(field->Top, 120);
        QVERIFY(field->Left > 100 && field->Width > 0);
        const QImage page = window.shownPageImage();
        savePicture(page, QStringLiteral("form-blanked.png"));
        const QPoint inside(field->Left + field->Width / 2, field->Top + field->Height / 2);
        // x = 102 lies on the start of "SALARIO" in the second field, and y = 72 lies inside the
        // first field's line; neither may be tinted.
        const QPoint salaryWord(100 + 2, inside.y());
        const QPoint firstLine(inside.x(), 60 + 12);
        QCOMPARE(page.pixel(inside), tint);
        QVERIFY(page.pixel(salaryWord) != tint);
        QVERIFY(page.pixel(firstLine) != tint);

        auto* display = window.pageCanvas().findChild<PageView*>();
        QVERIFY(display);
        auto askTip = [display](QPoint at) {
            QHelpEvent event(QEvent::ToolTip, at, display->mapToGlobal(at));
            QApplication::sendEvent(display, &event);
            return QToolTip::text();
        };
        // The view may be scaled, so page coordinates are multiplied by its scale before asking
        // for a tooltip.
        const double scale = display->scale();
        QCOMPARE(askTip((QPointF(firstLine) * scale).toPoint()), QString());
        QCOMPARE(askTip((QPointF(inside) * scale).toPoint()),
                 QStringLiteral("Campo bloqueado para o seu usuário"));
        QToolTip::hideText();

        // The text placed on the form is blank there, as everywhere else.
        const auto& texts = window.shownPage().texts;
        QCOMPARE(static_cast<int>(texts.size()), 2);
        // The text placed on the form has the same four blanks as the plain page.
        QCOMPARE(texts[1].Text.substr(0, 19), std::string("SALARIO      MENSAL"));
    }

    // Masked data is visited through page turns, text mode, zoom and copy. Afterwards no file in
    // the session's work folder, the page text file included, may hold the clear value.
    void maskedUserLeavesNoClearTextInTheWorkFolder() {
        std::vector<PageLines> pages;
        for (int p = 1; p <= 3; ++p)
            pages.push_back({"PAGINA " + std::to_string(p), "SALARIO 9999"});
        TEditForm& window = openAlone(archiveReport(dir(), "R", pages), hideSalaries());
        window.showPage(2);
        window.showPage(3);
        window.setTextMode(true);
        window.setTextMode(false);
        window.zoomBy(1);
        window.copyPage();
        QVERIFY(!QApplication::clipboard()->text().contains(QStringLiteral("9999")));
        // The page text file is there, masked; nothing in the folder holds the value.
        QVERIFY(readAll(window.pageTextFile()).contains("SALARIO ****"));
        QCOMPARE(filesHolding(session_->workDirectory(), "9999"), QStringList());
        QCOMPARE(window.displayLines().ArrPag[1].LinhaRel.substr(0, 12), "SALARIO ****");
    }

    // FIFOs stand where the control files, Video.Cfg and the form file would be. The frame must
    // come up with no info menu and no remote address, and the report must still open with one
    // message each for the settings file and the form.
    void filesThatAreNotRegularFilesDoNotHangTheViewer() {
        // Control files beside the program.
        makeFifo(dir() / "COMANDO.DAT");
        makeFifo(dir() / "URLREMOTE.DAT");
        makeFrame(dir());
        QVERIFY(!actions().infoMenu->isVisible());
        QVERIFY(frame_->controlFiles().remote.url.empty());
        // A settings file and a designed form.
        std::filesystem::create_directories(configDir());
        makeFifo(configDir() / "Video.Cfg");
        const auto data = archiveReport(dir(), "FORM", numberedPages(1, 2));
        makeFifo(dir() / "FORM.dfb");
        open(data);
        QCOMPARE(frame_->reports().size(), 1);
        QCOMPARE(interaction_->messages.size(), std::size_t{2});
        QVERIFY(interaction_->messages[0].starts_with("Não foi possível ler"));
        QVERIFY(interaction_->messages[1].starts_with("Não foi possível abrir o formulário"));
    }

    // The same file is written twice, and the password is taken only when the file's mode is 0600.
    // At 0644 the address and user are still read but the password stays empty.
    void remotePasswordIsUsedOnlyFromAFileOnlyItsOwnerReads() {
        const auto file = dir() / "URLREMOTE.DAT";
        for (const auto& [permissions, password] :
             {std::pair{std::filesystem::perms(0600), "segredo"},
              {std::filesystem::perms(0644), ""}}) {
            // trunc rewrites the file for each case, so the second pass cannot see the first
            // pass's contents.
            std::ofstream(file, std::ios::trunc)
                << "https://arquivo/servico?wsdl\r\nANA/segredo\r\n";
            std::filesystem::permissions(file, permissions);
            const ControlFiles files = readControlFiles(dir());
            QCOMPARE(files.remote.url, std::string("https://arquivo/servico?wsdl"));
            QCOMPARE(files.remote.user.value_or(""), std::string("ANA"));
            QCOMPARE(files.remote.password.value_or(""), std::string(password));
        }
    }

    void toolBarShowsIconsAndThePageRowAtTheDefaultSize() {
        frame_.reset();
        // A new frame, not resized, opens at kDefaultFrameSize cut down to the available screen.
        frame_ = std::make_unique<TFrameForm>(*interaction_, std::filesystem::path());
        const QSize available = QGuiApplication::primaryScreen()->availableSize();
        QCOMPARE(frame_->size(), kDefaultFrameSize.boundedTo(available));
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        const FrameActions& a = actions();
        for (QAction* button : {a.toolTemplate, a.toolEspecial, a.toolScript, a.toolAnotacaoGrafica,
                                a.toolAnotacaoTexto, a.toolZoomIn, a.toolZoomOut, a.toolNormal}) {
            // Each tool-bar command needs an icon that draws at 24 pixels and a text of more than
            // three characters.
            QVERIFY2(!button->icon().pixmap(24, 24).isNull(), qPrintable(button->toolTip()));
            QVERIFY(button->text().size() > 3);
        }
        // The program's own icons draw where the desktop has no icon theme.
        const QStringList fallbacks = QDir(QStringLiteral(":/icons")).entryList();
        QVERIFY(fallbacks.size() >= 8);
        for (const QString& name : fallbacks) {
            QVERIFY2(!QIcon(QStringLiteral(":/icons/") + name).pixmap(24, 24).isNull(),
                     qPrintable(name));
        }
        // Every row of the tool bar lies inside the frame.
        for (QWidget* row : {static_cast<QWidget*>(&frame_->pageControls()),
                             static_cast<QWidget*>(frame_->pageControls().goButton()),
                             static_cast<QWidget*>(frame_->pageControls().positionLabel())}) {
            QVERIFY(row->isVisible());
            // Each page-row widget's rectangle, mapped into frame coordinates, must lie wholly
            // inside the frame.
            const QRect inFrame(row->mapTo(frame_.get(), QPoint(0, 0)), row->size());
            QVERIFY(frame_->rect().contains(inFrame));
        }
        savePicture(frame_->grab().toImage(), QStringLiteral("frame-default-size.png"));
    }

    void frameRemembersItsLastSize() {
        frame_->resize(700, 500);
        actions().sair->trigger();
        // Sair writes the frame's width and height, each followed by \r\n, and the next frame
        // opens at that size.
        QCOMPARE(readAll(configDir() / "Frame.Cfg"), QByteArray("700\r\n500\r\n"));
        frame_.reset();
        frame_ = std::make_unique<TFrameForm>(*interaction_, std::filesystem::path());
        QCOMPARE(frame_->size(), QSize(700, 500));
        struct Case {
            const char* bytes;
            std::optional<QSize> size;
        };
        // parseFrameSize accepts a width and a height. A missing height, a 10 by 10 size or a
        // non-numeric width each give no size.
        for (const Case& c : {Case{"900\r\n650\r\n", QSize(900, 650)}, Case{"900\r\n", {}},
                              Case{"10\r\n10\r\n", {}}, Case{"abc\r\n600\r\n", {}}}) {
            QCOMPARE(parseFrameSize(c.bytes), c.size);
        }
    }

    void helpOpensTheHelpPages() {
        // Run from the build folder, as this test is: the source tree's pages.
        makeFrame(QCoreApplication::applicationDirPath().toStdString());
        actions().help->trigger();
        // Help is expected to open exactly one page, and that page is index.html.
        QCOMPARE(interaction_->opened.size(), 1);
        QVERIFY(interaction_->opened.front().endsWith(QStringLiteral("index.html")));
    }
};

}  // namespace vellumark::gui

// QTEST_MAIN runs the private slots in the order they are declared, with init before and cleanup
// after each test.
QTEST_MAIN(vellumark::gui::ViewerTest)
#include "viewer_test.moc"
