// The viewer driven through its real frame, actions and widgets.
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
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest>
#include <fstream>
#include <memory>

#include "core/render/form_file.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/page_view.h"
#include "gui/viewer/position_controls.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

// Bytes of a file, in a type the test log prints in full.
QByteArray readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return QByteArray::fromStdString(
        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

QByteArray bytes(const char* data, qsizetype size) {
    return QByteArray(data, size);
}

QString text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

void savePicture(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(VELLUMARK_TEST_OUTPUT));
    QVERIFY(image.save(QStringLiteral(VELLUMARK_TEST_OUTPUT "/") + name));
}

}  // namespace

class ViewerTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<ScriptedInteraction> interaction_;
    std::unique_ptr<TFrameForm> frame_;

    std::filesystem::path dir() const { return folder_->path().toStdString(); }
    std::filesystem::path configDir() const {
        return std::filesystem::path(home_->path().toStdString()) / "config" / "vellumark";
    }
    const FrameActions& actions() const { return frame_->actions(); }
    TEditForm& report() const {
        TEditForm* active = frame_->activeReport();
        if (!active) qFatal("no report window");
        return *active;
    }
    QString pageLabel() const { return frame_->pageControls().positionLabel()->text(); }
    std::string lineText(int index) const {
        return report().displayLines().ArrPag[static_cast<std::size_t>(index)].LinhaRel;
    }
    void makeFrame(const std::filesystem::path& programDirectory = {}) {
        frame_.reset();
        interaction_ = std::make_unique<ScriptedInteraction>();
        frame_ = std::make_unique<TFrameForm>(*interaction_, programDirectory);
        frame_->resize(1000, 700);
        frame_->show();
    }
    TEditForm& open(const std::filesystem::path& data) {
        interaction_->filesToChoose = {text(data)};
        actions().abrir->trigger();
        return report();
    }
    void typePage(const QString& value) {
        QLineEdit* edit = frame_->pageControls().edit();
        edit->clear();
        QTest::keyClicks(edit, value);
        frame_->pageControls().goButton()->click();
    }

  private slots:
    void initTestCase() {
        home_ = std::make_unique<QTemporaryDir>();
        const QByteArray home = home_->path().toUtf8();
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("TEMP", home);
    }

    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(folder_->path());
        std::filesystem::remove_all(configDir());
        makeFrame();
    }

    void cleanup() {
        frame_.reset();
        interaction_.reset();
    }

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
        QVERIFY(!a.abrirRemoto->isEnabled());
        QVERIFY(a.abrirRemoto->toolTip().contains(QStringLiteral("não disponível")));
        QCOMPARE(a.scales.size(), 7);
        QVERIFY(a.scales.front()->isChecked());
        QVERIFY(!a.scales.front()->isEnabled());
    }

    void infoMenuShowsOnlyWithComandoDat() {
        QVERIFY(!actions().infoMenu->isVisible());
        std::ofstream(dir() / "COMANDO.DAT") << "X\r\n";
        makeFrame(dir());
        QVERIFY(actions().infoMenu->isVisible());
        actions().sobre->trigger();
        QCOMPARE(interaction_->modalTitles, QStringList{QStringLiteral("Vellumark")});
    }

    void openChoosesDatFilesAndOpensThemLastToFirst() {
        const auto a = archiveReport(dir(), "A", numberedPages(10, 3));
        const auto b = archiveReport(dir(), "B", numberedPages(3, 3));
        const auto c = archiveReport(dir(), "C", numberedPages(1, 3));
        interaction_->filesToChoose = {text(a), text(b), text(c)};
        actions().abrir->trigger();
        QVERIFY(interaction_->lastFilter.startsWith(QStringLiteral("Arquivos Vellumark (*.dat")));
        QStringList titles;
        for (QMdiSubWindow* window : frame_->mdiArea().subWindowList(QMdiArea::CreationOrder)) {
            titles.append(window->windowTitle());
        }
        QCOMPARE(titles, (QStringList{"C.DAT", "B.DAT", "A.DAT"}));
        QCOMPARE(pageLabel(), QStringLiteral("1 de 10"));
        QCOMPARE(frame_->pageControls().scrollBar()->maximum(), 9);
        QCOMPARE(frame_->searchControls().positionLabel()->text(), QStringLiteral("1 de 1"));
        QVERIFY(actions().fechar->isEnabled());
        QVERIFY(actions().scales.front()->isEnabled());
        QVERIFY(interaction_->messages.empty());
    }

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

    void pagingStopsAtBothEnds() {
        open(archiveReport(dir(), "R", numberedPages(3, 2)));
        QCOMPARE(lineText(0).substr(0, 16), std::string("PAGINA 1 LINHA 1"));
        actions().paginaAnterior->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("1 de 3"));
        actions().paginaProxima->trigger();
        actions().paginaProxima->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("3 de 3"));
        QCOMPARE(report().PaginaAtu, 3);
        actions().paginaProxima->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("3 de 3"));
        QCOMPARE(lineText(1).substr(0, 16), std::string("PAGINA 3 LINHA 2"));
        actions().paginaAnterior->trigger();
        QCOMPARE(pageLabel(), QStringLiteral("2 de 3"));
    }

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

    void pageScrollBarMovesPagesOnlyWhenAScrollEnds() {
        open(archiveReport(dir(), "R", numberedPages(8, 1)));
        QScrollBar* bar = frame_->pageControls().scrollBar();
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(pageLabel(), QStringLiteral("2 de 8"));
        bar->setSliderDown(true);
        bar->setValue(6);
        QCOMPARE(report().PaginaAtu, 2);
        bar->setSliderDown(false);
        QCOMPARE(report().PaginaAtu, 7);
        QCOMPARE(pageLabel(), QStringLiteral("7 de 8"));
    }

    void textModeRedrawsFromThePageCache() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(2, 3)));
        // What the cache holds is what text mode shows, whatever the report says.
        std::ofstream(window.pageCacheFile(), std::ios::binary) << "DO CACHE\r\nSEGUNDA\r\n";
        actions().modoTexto->trigger();
        QVERIFY(window.isTextMode());
        QVERIFY(window.memo().isVisible());
        QVERIFY(!window.scrollBox().isVisible());
        const QStringList shown = window.memo().toPlainText().split('\n');
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].trimmed(), QStringLiteral("DO CACHE"));
        QCOMPARE(shown[0].size(), 133);
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 1: Coluna 1"));
        QTextCursor cursor = window.memo().textCursor();
        cursor.setPosition(133 + 1 + 4);
        window.memo().setTextCursor(cursor);
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 2: Coluna 5"));
        QVERIFY(readAll(window.pageTextFile()).startsWith("DO CACHE"));
        window.memo().grab().save(QStringLiteral(VELLUMARK_TEST_OUTPUT "/text-mode.png"));
        actions().modoTexto->trigger();
        QVERIFY(!window.isTextMode());
        QVERIFY(frame_->statusLabel().text().isEmpty());
        // A page change reads the report again.
        actions().paginaProxima->trigger();
        QCOMPARE(lineText(0).substr(0, 16), std::string("PAGINA 2 LINHA 1"));
    }

    void textModeMarksTheFoundLineRedAndPutsTheCaretOnIt() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 5)));
        window.findMark = render::FindMark{2, 1, 6};
        actions().modoTexto->trigger();
        QVERIFY(!window.findMark);
        QTextCursor line(window.memo().document()->findBlockByNumber(2));
        line.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(line.charFormat().foreground().color(), QColor(Qt::red));
        QTextCursor other(window.memo().document()->findBlockByNumber(1));
        other.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(other.charFormat().foreground().color(), QColor(Qt::black));
        // 1 + three lines of 133 characters, line breaks not counted.
        QCOMPARE(window.memo().textCursor().position(), 1 + 3 * 133);
        QCOMPARE(frame_->statusLabel().text(), QStringLiteral("Linha 3: Coluna 133"));
    }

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
        QCOMPARE(static_cast<int>(window.pageDisplay().page().texts.size()), shown);
    }

    void bandColourAlternatesAndIsSavedInColorCfg() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 4)));
        interaction_->colourToChoose = QColor(0xC0, 0xE0, 0xF0);
        actions().corFundo->trigger();
        const std::uint32_t band = 0xF0E0C0;  // stored blue-green-red
        QCOMPARE(readAll(configDir() / "Color.Cfg"), QByteArray::number(band) + "\r\n");
        const auto& lines = window.displayLines().ArrPag;
        QCOMPARE(lines[0].CorDeFundo, render::kWhite);
        QCOMPARE(lines[1].CorDeFundo, band);
        QCOMPARE(lines[2].CorDeFundo, render::kWhite);
        QCOMPARE(lines[3].CorDeFundo, band);
        // The drawn page carries the same bands.
        const QImage picture = window.pageDisplay().renderImage();
        savePicture(picture, QStringLiteral("graphic-mode.png"));
        const auto& frames = window.pageDisplay().page().frames;
        QCOMPARE(frames[1].BrushColor, band);
        // A new window reads the colour back.
        TEditForm& second = open(archiveReport(dir(), "S", numberedPages(1, 2)));
        QCOMPARE(second.displayLines().ArrPag[1].CorDeFundo, band);
    }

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
            QCOMPARE(line.substr(0, line.find_last_not_of(' ') + 1), expected[i]);
        }
        // The inserted lines take part in the banding.
        QCOMPARE(window.displayLines().ArrPag[1].CorDeFundo,
                 window.displayLines().ArrPag[3].CorDeFundo);
    }

    void zoomWithPageWidthTickedOnlyRaisesTheZoomLevel() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 5)));
        frame_->mScreenWidthClick(actions().scales.front());
        window.FastImageReload();
        const QSize before = window.image1().pixmap().size();
        actions().zoomIn->trigger();
        QCOMPARE(actions().scaleGroup->checkedAction(), actions().scales.front());
        QCOMPARE(window.ZoomLevel, 1);
        QVERIFY(window.image1().pixmap().width() > before.width());
        savePicture(window.image1().pixmap().toImage(), QStringLiteral("bitmap-zoom-1.png"));
        actions().zoomOut->trigger();
        QCOMPARE(actions().scaleGroup->checkedAction(), actions().scales.at(1));
        QCOMPARE(window.ZoomLevel, 0);
        actions().zoomOut->trigger();
        QCOMPARE(actions().scaleGroup->checkedAction(), actions().scales.at(2));
        QCOMPARE(window.ZoomLevel, -1);
        actions().normal->trigger();
        QCOMPARE(actions().scaleGroup->checkedAction(), frame_->scale100());
        QCOMPARE(window.ZoomLevel, 0);
        QCOMPARE(window.image1().pixmap().size(), before);
    }

    void scaleCommandsSizeThePageDisplay() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 5)));
        const int width = window.pageDisplay().page().widthPixels();
        frame_->mScreenWidthClick(actions().scales.at(2));  // 200 %
        QCOMPARE(window.pageDisplay().width(), 2 * width);
        frame_->mScreenWidthClick(actions().scales.at(6));  // 50 %
        QCOMPARE(window.pageDisplay().width(), width / 2);
        frame_->mScreenWidthClick(actions().scales.front());
        QCOMPARE(window.pageDisplay().width(), window.scrollBox().viewport()->width());
        QCOMPARE(window.LastScale, actions().scales.front());
    }

    void settingsFilesAreCreatedAndRewritten() {
        std::filesystem::create_directories(configDir());
        std::ofstream(configDir() / "Printer.Cfg").close();  // size 0
        std::ofstream(configDir() / "Video.Cfg", std::ios::binary)
            << "Liberation Mono\r\n10\r\n\x01\r\n";
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 2)));
        QCOMPARE(readAll(configDir() / "Printer.Cfg"), bytes("Courier New\r\n8\r\n\0\r\n", 19));
        QCOMPARE(readAll(configDir() / "Color.Cfg"), QByteArray("16777215\r\n"));
        QCOMPARE(window.Video, (render::FontSetting{"Liberation Mono", 10, 1}));

        QFont printer(QStringLiteral("Liberation Sans"));
        printer.setPointSize(11);
        printer.setItalic(true);
        interaction_->fontToChoose = printer;
        actions().fonteImpressao->trigger();
        QCOMPARE(readAll(configDir() / "Printer.Cfg"),
                 QByteArray("Liberation Sans\r\n11\r\n\x02\r\n"));

        QFont screen(QStringLiteral("Liberation Mono"));
        screen.setPointSize(12);
        interaction_->fontToChoose = screen;
        actions().fonteVideo->trigger();
        QCOMPARE(interaction_->lastFont.pointSize(), 10);
        QCOMPARE(readAll(configDir() / "Video.Cfg"), bytes("Liberation Mono\r\n12\r\n\0\r\n", 24));
        QCOMPARE(window.pageDisplay().page().texts.front().Font.size, 12);
    }

    void copyPageGoesThroughFieldBlocking() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 2)));
        window.blocker = [](const std::string& line, int number) {
            return number == 2 ? line.substr(0, 7) + std::string(line.size() - 7, '*') : line;
        };
        actions().copiarPagina->trigger();
        const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(copied.size(), 2);
        QCOMPARE(copied[0].left(16), QStringLiteral("PAGINA 1 LINHA 1"));
        QCOMPARE(copied[1].left(9), QStringLiteral("PAGINA **"));
        QVERIFY(!copied[1].contains(QStringLiteral("LINHA")));
    }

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
        for (int n = 1; n <= 3; ++n) {
            render::Field field;
            field.Name = "Field" + std::to_string(n);
            field.Left = 40 + 20 * n;
            field.Top = 40 * n;
            field.Width = 300;
            field.Height = 20;
            field.Font = render::makeFont("Courier New", 10);
            form.fields.push_back(field);
        }
        QVERIFY(render::saveFormFile(form, dir() / "FATURA.dfb"));

        TEditForm& window = open(data);
        QVERIFY(window.Mascara);
        QVERIFY(window.ComFormulrio1->isVisible());
        QVERIFY(window.ComFormulrio2->isEnabled());
        QCOMPARE(window.pageDisplay().page().widthPixels(), 600);
        const auto& texts = window.pageDisplay().page().texts;
        QCOMPARE(static_cast<int>(texts.size()), 3);
        QCOMPARE(texts[2].Left, 100);
        QCOMPARE(texts[2].Top, 120);
        QCOMPARE(texts[2].Text.substr(0, 11), std::string("TOTAL 30,00"));
        const std::vector<std::string> skipped = {
            "Linha 4 não tem um field correspondente. Pulando...",
            "Linha 5 não tem um field correspondente. Pulando..."};
        QCOMPARE(interaction_->messages, skipped);
        savePicture(window.pageDisplay().renderImage(), QStringLiteral("form-overlay.png"));

        // Off: the plain drawn page; both commands show the same tick.
        window.ComFormulrio2->trigger();
        QVERIFY(!window.ComFormulrio1->isChecked());
        QVERIFY(!window.ComFormulrio2->isChecked());
        QVERIFY(!window.Mascara);
        QCOMPARE(static_cast<int>(window.pageDisplay().page().texts.size()), 5);
        window.ComFormulrio1->trigger();
        QVERIFY(window.ComFormulrio2->isChecked());
        QVERIFY(window.Mascara);
        QCOMPARE(static_cast<int>(window.pageDisplay().page().texts.size()), 3);
    }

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

    void mouseWheelScrollsTenPixels() {
        TEditForm& window = open(archiveReport(dir(), "R", numberedPages(1, 300)));
        frame_->mScreenWidthClick(frame_->scale100());
        QScrollBar* bar = window.scrollBox().verticalScrollBar();
        QVERIFY(bar->maximum() > 20);
        QWidget* viewport = window.scrollBox().viewport();
        const QPointF at(10, 10);
        auto wheel = [&](int delta) {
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

    void helpOpensTheHelpPages() {
        actions().help->trigger();
        QCOMPARE(interaction_->opened.size(), 1);
        QVERIFY(interaction_->opened.front().endsWith(QStringLiteral("index.html")));
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::ViewerTest)
#include "viewer_test.moc"
