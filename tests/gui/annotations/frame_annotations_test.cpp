// The annotation commands of the real frame over a SQLite catalogue and reports made by the
// archiver: the indicators, the drawing over the page image, the zoom refusal and the offers
// to save before leaving a page or closing its window.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "core/annotations/annotation_messages.h"
#include "core/annotations/page_check.h"
#include "core/annotations/report_key.h"
#include "core/annotations/stored_drawing.h"
#include "core/common/user_name.h"
#include "gui/annotations/anota_form.h"
#include "gui/annotations/overlay_widget.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/report_annotations.h"
#include "tests/gui/catalog/catalogue_fixture.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;
using annotations::kDrawingSaved;
using annotations::kNoteSaved;
using annotations::kSaveDrawingsQuestion;
using annotations::kSaveNotesQuestion;

// Records every yes/no question in the inherited messages list and gives the one preset answer, so
// a test sets answerYes before the step that will ask; the tests read the saved and refusal
// notices from the same list, in the order they came.
class AnsweringInteraction : public ScriptedInteraction {
  public:
    bool askYesNo(const std::string& question) override {
        // The question is recorded before the answer is returned, so an order check sees it ahead
        // of any notice that the answer causes.
        messages.push_back(question);
        return answerYes;
    }
    // Starts false, so a test that never sets it answers no to every question; the zoom test
    // depends on this to have its stroke thrown away.
    bool answerYes = false;
};

// Sends a single key press carrying the whole string as its text, with no key code and no release;
// the plain text edit inserts that text as if it were typed.
void type(QWidget& widget, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
}

// The left button is the button that changes in all three events, but the held buttons drop to
// none on release, as they would with a real mouse; the global position is mapped from the widget
// so both positions agree.
void mouse(QWidget& widget, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// A free-hand stroke from `from` to `to` on the overlay.
void stroke(QWidget& overlay, QPoint from, QPoint to) {
    // Press, one move and release, so the stroke is the straight segment from `from` to `to`. For
    // example, (10,10) to (60,10) passes over (30,10), the pixel the drawing test checks.
    mouse(overlay, QEvent::MouseButtonPress, from);
    mouse(overlay, QEvent::MouseMove, to);
    mouse(overlay, QEvent::MouseButtonRelease, to);
}

}  // namespace

// Each test opens the archived report in a fresh frame. other_ is a second repository over the
// same catalogue, opened with "OUTRO". It plants another user's annotations and reads back what
// the frame saved.
class FrameAnnotationsTest : public QObject {
    Q_OBJECT

  private:
    // Made once for the whole case; init wipes only the config and data folders inside it.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<AnsweringInteraction> ui_;
    std::unique_ptr<TFrameForm> frame_;
    std::unique_ptr<catalog::DatabaseConnection> connection_;
    // The tests read the frame's saved work through this repository, so a note or drawing the
    // frame saves publicly must be visible to it.
    std::unique_ptr<annotations::AnnotationRepository> other_;
    std::string user_;
    fs::path report_;

    fs::path homeDir() const { return home_->path().toStdString(); }
    // Must match the folder that makeCatalogue fills. The first test opens this SQLite file
    // directly to drop a table behind the frame's back.
    fs::path catalogueFile() const { return homeDir() / "data" / "vellumark" / "catalogo.db"; }
    const FrameActions& actions() const { return frame_->actions(); }
    // qFatal stops the whole run rather than failing one test, since there is no reference to
    // return when no report window is active.
    TEditForm& report() const {
        TEditForm* active = frame_->activeReport();
        if (!active) qFatal("no report window");
        return *active;
    }
    // Dereferenced unchecked: every report window opened by the frame is taken to carry its
    // annotations.
    ReportAnnotations& annotated() const { return *ReportAnnotations::of(report()); }
    OverlayWidget& image2() const { return annotated().Image2(); }
    // Pairs the report key of the open document with a page number counted from 1. For example,
    // starting on page 1 and stepping forward twice gives currentPage() of 3.
    annotations::PageKey page(int number) const {
        return {annotations::reportKeyOf(report().document()), number};
    }
    // Counts exact matches over every message since the frame started, not only since the last
    // clear.
    std::size_t count(const std::string& message) const {
        return static_cast<std::size_t>(
            std::count(ui_->messages.begin(), ui_->messages.end(), message));
    }
    // Masks off the alpha byte so that comparisons against 0xFFFFFF (white) and 0x000000 (black)
    // ignore transparency.
    QRgb overlayPixel(int x, int y) const {
        return annotated().overlay().image().pixel(x, y) & 0xFFFFFF;
    }
    TEditForm& open() {
        // Scripts the file dialog to return the archived report before abrir is triggered;
        // report() then fails fatally if no window came of it.
        ui_->filesToChoose = {QString::fromStdString(report_.string())};
        actions().abrir->trigger();
        return report();
    }

  private slots:
    void initTestCase() {
        home_ = vellumark::gui::usePrivateHome();
        auto user = common::currentUserCode();
        // Fails the whole case when no user code is found, since the catalogue is made for that
        // user.
        QVERIFY(user);
        user_ = *user;
    }

    void init() {
        // Wiping and rebuilding gives each test a new catalogue and a newly archived report,
        // "AUDITORIA" from numberedPages(3, 6). The connection, repository and frame are built
        // afterwards, so they see the new files.
        fs::remove_all(homeDir() / "config");
        fs::remove_all(homeDir() / "data");
        makeCatalogue(homeDir() / "config" / "vellumark", homeDir() / "data" / "vellumark", user_);
        report_ = archiveReport(homeDir() / "data", "AUDITORIA", numberedPages(3, 6));
        connection_ = std::make_unique<catalog::DatabaseConnection>(
            catalog::kCatalogueDataLink, catalog::DataLinkFolders::standard(fs::path()));
        other_ = std::make_unique<annotations::AnnotationRepository>(*connection_, "OUTRO");
        ui_ = std::make_unique<AnsweringInteraction>();
        frame_ = std::make_unique<TFrameForm>(*ui_, fs::path());
        frame_->resize(1000, 700);
        frame_->show();
    }

    void cleanup() {
        // Each object is destroyed before the one it was built from: the frame before the
        // interaction it was given, and the repository before its connection.
        frame_.reset();
        ui_.reset();
        other_.reset();
        connection_.reset();
    }

    void indicatorsFollowThePageAndDamagedDrawingsAreNamedOnce() {
        open();
        // Page 1 gets a public drawing and another user's private note. Page 2 gets a public note.
        // Page 3 gets drawing bytes that cannot be decompressed.
        QVERIFY(other_
                    ->addDrawing(page(1), true,
                                 *annotations::compressDrawing(annotations::Bitmap::white(8, 8)))
                    .ok());
        QVERIFY(other_->addNote(page(1), false, "privada de outro").ok());
        QVERIFY(other_->addNote(page(2), true, "conferir o total").ok());
        // addDrawing stores any bytes; the id it returns is matched against the notice further
        // down.
        const auto damaged = other_->addDrawing(page(3), true, "não é zlib");
        QVERIFY(damaged.ok());
        // Needed because the annotations were added after page 1 was first shown.
        report().redraw();
        QVERIFY(actions().indicadorGrafica->isVisible());
        QVERIFY(!actions().indicadorTexto->isVisible());  // another user's private note

        actions().paginaProxima->trigger();
        QVERIFY(!actions().indicadorGrafica->isVisible());
        QVERIFY(actions().indicadorTexto->isVisible());
        // The note window opens modally, so its title is found through modalTitles.
        actions().indicadorTexto->trigger();
        QCOMPARE(ui_->modalTitles.last(), QStringLiteral("Anotações de Texto"));
        QCOMPARE(control<QPlainTextEdit>(annotated().AnotaTextoForm(), "Memo1")->toPlainText(),
                 QStringLiteral("conferir o total"));

        // The damaged drawing is left out and named once, however often its page is shown.
        actions().paginaProxima->trigger();
        // From page 2 the frame goes forward to 3, back to 2 and forward to 3 again, so page 3 is
        // shown twice while the notice is expected once.
        actions().paginaAnterior->trigger();
        actions().paginaProxima->trigger();
        QCOMPARE(report().currentPage(), 3);
        QVERIFY(!actions().indicadorGrafica->isVisible());
        // The prefix holds the drawing id and a trailing space, so a longer id that starts with
        // the same digits does not match.
        const std::string named = "A anotação gráfica " + std::to_string(*damaged) + " ";
        QCOMPARE(std::count_if(ui_->messages.begin(), ui_->messages.end(),
                               [&](const std::string& m) { return m.starts_with(named); }),
                 1);

        // The database goes away: the indicators stay hidden and nothing breaks.
        {
            // The session lives in its own block, so it is closed before the frame reads the
            // catalogue again.
            soci::session sql(*soci::factory_sqlite3(), "db=\"" + catalogueFile().string() + "\"");
            sql << "DROP TABLE COMENTARIOSBIN";
        }
        // Page 1 had a visible drawing before the table was dropped; both indicators must now stay
        // hidden rather than fail.
        actions().paginaAnterior->trigger();
        actions().paginaAnterior->trigger();
        QCOMPARE(report().currentPage(), 1);
        QVERIFY(!actions().indicadorGrafica->isVisible());
        QVERIFY(!actions().indicadorTexto->isVisible());
    }

    void drawingOverThePageImageIsSavedWithTheTypedNoteBeforeLeaving() {
        TEditForm& window = open();
        // Opens the drawing window (AnotaForm) and turns drawing mode on for the current page.
        actions().toolAnotacaoGrafica->trigger();
        QVERIFY(annotated().AnotaForm().isVisible());
        // Closed with "&Ok", the mode stays on and the page still takes strokes.
        control<QPushButton>(annotated().AnotaForm(), "OkButton")->click();
        QVERIFY(!annotated().AnotaForm().isVisible());
        // The page image in place of the page display, with a white overlay of its size on top.
        QVERIFY(!image2().isHidden());
        QVERIFY(image2().parentWidget() == &window.pageCanvas());
        // The overlay takes the exact size of the page bitmap, so overlay pixel coordinates are
        // page pixel coordinates.
        QCOMPARE(image2().size(), window.pageBitmap().size());
        QVERIFY(image2().width() > 100);
        // The untouched overlay is white; the stroke below turns this same pixel black.
        QCOMPARE(overlayPixel(30, 10), 0xFFFFFFu);

        stroke(image2(), {10, 10}, {60, 10});
        QCOMPARE(overlayPixel(30, 10), 0x000000u);
        type(*control<QPlainTextEdit>(annotated().AnotaTextoForm(), "Memo1"),
             QStringLiteral("visto na auditoria"));

        // Saving the drawing shows the page again, which empties the memo; the note is saved
        // all the same.
        ui_->answerYes = true;
        // With answerYes set, leaving the page asks about the drawing and saves it, then asks
        // about the note and saves it. That gives four messages, the last four in the list.
        actions().paginaProxima->trigger();
        const std::vector<std::string> asked(ui_->messages.end() - 4, ui_->messages.end());
        QCOMPARE(asked, (std::vector<std::string>{kSaveDrawingsQuestion, kDrawingSaved,
                                                  kSaveNotesQuestion, kNoteSaved}));
        QCOMPARE(report().currentPage(), 2);
        QVERIFY(image2().isHidden());
        // Reads page 1 through the other repository; one stored drawing is expected, not the
        // drawing window's blank state.
        const auto drawings = other_->visibleDrawings(page(1).report, 1).value();
        QCOMPARE(drawings.size(), std::size_t{1});
        const annotations::Bitmap stored =
            annotations::decodeStoredDrawing(drawings.front().bytes).value();
        // The decoded bitmap keeps the stroke at the same coordinates as the overlay.
        QCOMPARE(stored.at(30, 10), 0x000000u);
        const auto notes = other_->visibleNotes(page(1).report, 1).value();
        QCOMPARE(notes.size(), std::size_t{1});
        QCOMPARE(notes.front().text, std::string("visto na auditoria"));

        // Back on the page: the indicator shows the drawing over the page image, then opens
        // the window; "O&cultar" hides it again.
        actions().paginaAnterior->trigger();
        QVERIFY(actions().indicadorGrafica->isVisible());
        QVERIFY(actions().indicadorTexto->isVisible());
        // The first trigger only shows the stored drawing; the second opens the window, which the
        // test checks is still closed in between.
        actions().indicadorGrafica->trigger();
        QVERIFY(!image2().isHidden());
        QCOMPARE(overlayPixel(30, 10), 0x000000u);
        QVERIFY(!annotated().AnotaForm().isVisible());
        actions().indicadorGrafica->trigger();
        QVERIFY(annotated().AnotaForm().isVisible());
        // "OcultarButton" hides both the overlay and the window in one click.
        control<QPushButton>(annotated().AnotaForm(), "OcultarButton")->click();
        QVERIFY(image2().isHidden());
        QVERIFY(!annotated().AnotaForm().isVisible());
    }

    void thePageTakesStrokesWhileThePaletteIsOpen() {
        open();
        TAnotaForm& palette = annotated().AnotaForm();
        // Found by object name in the status bar and dereferenced unchecked; its text is empty
        // until drawing mode starts.
        const QLabel& status =
            *frame_->statusBar()->findChild<QLabel*>(QStringLiteral("DrawingStatus"));
        QCOMPARE(status.text(), QString());
        actions().toolAnotacaoGrafica->trigger();
        QVERIFY(palette.isVisible());
        // Non-modal and a tool window, so mouse input still reaches the page while the palette
        // stays open.
        QVERIFY(!palette.isModal());
        QVERIFY(palette.windowFlags().testFlag(Qt::Tool));
        QVERIFY(palette.findChild<QLabel*>(QStringLiteral("HowToDraw"))
                    ->text()
                    .contains(QStringLiteral("arraste o mouse sobre a página")));
        QVERIFY(status.text().startsWith(QStringLiteral("Anotação gráfica: Livre")));
        // Switching to the line tool changes the status text from "Livre" to "Linha".
        control<QToolButton>(palette, "LineButton")->click();
        QVERIFY(status.text().startsWith(QStringLiteral("Anotação gráfica: Linha")));

        // Real mouse events on the page, the palette open all the while.
        QTest::mousePress(&image2(), Qt::LeftButton, {}, {10, 20});
        // With the line tool, the segment runs from the press at (10,20) to the release at
        // (80,20), so (45,20) is black whatever the moves between.
        QTest::mouseMove(&image2(), {50, 20});
        QTest::mouseMove(&image2(), {80, 20});
        QTest::mouseRelease(&image2(), Qt::LeftButton, {}, {80, 20});
        QVERIFY(palette.isVisible());
        QCOMPARE(overlayPixel(45, 20), 0x000000u);
        // Saving from the palette asks nothing; the last message is only the saved notice.
        control<QPushButton>(palette, "SalvarButton")->click();
        QCOMPARE(ui_->messages.back(), std::string(kDrawingSaved));
        auto stored = other_->visibleDrawings(page(1).report, 1).value();
        QCOMPARE(stored.size(), std::size_t{1});
        QCOMPARE(annotations::decodeStoredDrawing(stored.front().bytes).value().at(45, 20),
                 0x000000u);

        // Saving drew the page again; the palette is still open, so it still takes strokes.
        QVERIFY(palette.isVisible());
        QVERIFY(!status.text().isEmpty());
        // Drawn at y=40, apart from the saved line, to show that the page still takes strokes
        // after the redraw.
        stroke(image2(), {10, 40}, {80, 40});
        QCOMPARE(overlayPixel(45, 40), 0x000000u);

        // Paging with the palette open asks about pages drawn on only.
        ui_->messages.clear();
        // Only the drawing question comes, since no note was typed. answerYes is false, so the
        // drawing is not saved. The overlay stays up on page 2 because the palette is open.
        actions().paginaProxima->trigger();
        QCOMPARE(ui_->messages, std::vector<std::string>{kSaveDrawingsQuestion});
        QVERIFY(!image2().isHidden());
        QVERIFY(!status.text().isEmpty());
        // Page 2 was not drawn on, so moving from it asks nothing and the list stays at one
        // message.
        actions().paginaProxima->trigger();
        QCOMPARE(ui_->messages.size(), std::size_t{1});

        // Closed, the palette leaves the mode on until the page changes; then the line goes.
        control<QPushButton>(palette, "OkButton")->click();
        QVERIFY(!status.text().isEmpty());
        actions().paginaAnterior->trigger();
        QCOMPARE(status.text(), QString());
        QVERIFY(image2().isHidden());
    }

    void zoomRefusesDrawingAndAnsweringNoDiscardsIt() {
        open();
        // Drawing is refused while zoomed: the refusal notice comes and the palette stays closed.
        actions().zoomIn->trigger();
        actions().toolAnotacaoGrafica->trigger();
        QCOMPARE(ui_->messages.back(), std::string(annotations::kZoomRefusal));
        QVERIFY(!annotated().AnotaForm().isVisible());

        // Back at normal size the mode starts. Zooming hides the overlay and returning to normal
        // shows it again, so the mode itself survives the zoom.
        actions().normal->trigger();
        actions().toolAnotacaoGrafica->trigger();
        QVERIFY(!image2().isHidden());
        actions().zoomIn->trigger();
        QVERIFY(image2().isHidden());
        actions().normal->trigger();
        QVERIFY(!image2().isHidden());

        stroke(image2(), {5, 5}, {40, 5});
        ui_->messages.clear();
        // The question is answered no by default, so page 1 keeps no drawing and its indicator
        // stays hidden.
        actions().paginaProxima->trigger();
        QCOMPARE(ui_->messages, std::vector<std::string>{kSaveDrawingsQuestion});
        QVERIFY(other_->visibleDrawings(page(1).report, 1).value().empty());
        actions().paginaAnterior->trigger();
        QVERIFY(!actions().indicadorGrafica->isVisible());
    }

    void aZoomedRedrawSizesAFreshOverlayToTheBitmapItDrew() {
        open();
        // Before any drawing the overlay is a 1x1 placeholder.
        QCOMPARE(annotated().overlay().image().size(), QSize(1, 1));
        actions().zoomIn->trigger();
        const QSize zoomed = report().pageBitmap().size();
        QVERIFY(zoomed.width() > 100);
        // The zoomed redraw replaces the overlay with a white one of the zoomed bitmap's size. The
        // bottom-right pixel is checked to show it covers the whole bitmap. It stays hidden
        // because drawing mode is off.
        QCOMPARE(annotated().overlay().image().size(), zoomed);
        QCOMPARE(image2().size(), zoomed);
        QCOMPARE(overlayPixel(zoomed.width() - 1, zoomed.height() - 1), 0xFFFFFFu);
        QVERIFY(image2().isHidden());
    }

    void aStoredDrawingShownTakesThePageImageHeight() {
        // Shorter than the page image: the drawing stays on top and white rows below let the
        // page show through.
        open();
        // A 40x8 drawing with one black pixel at (3,5), shorter than any page image the test
        // accepts.
        annotations::Bitmap drawing = annotations::Bitmap::white(40, 8);
        drawing.at(3, 5) = 0x000000u;
        QVERIFY(other_->addDrawing(page(1), true, *annotations::compressDrawing(drawing)).ok());
        report().redraw();
        // Loaded by the redraw at its stored size of 40x8, before it is shown.
        QCOMPARE(annotated().overlay().image().size(), QSize(40, 8));
        actions().indicadorGrafica->trigger();
        const int height = report().pageBitmap().height();
        QVERIFY(height > 8);
        // Once shown, the height grows to the page bitmap's height and the width stays 40. The
        // stored pixel keeps its place and the added bottom rows are white.
        QCOMPARE(annotated().overlay().image().size(), QSize(40, height));
        QCOMPARE(image2().size(), QSize(40, height));
        QCOMPARE(overlayPixel(3, 5), 0x000000u);
        QCOMPARE(overlayPixel(0, height - 1), 0xFFFFFFu);
    }

    void closingTheWindowOffersToSaveTheTypedNote() {
        open();
        actions().toolAnotacaoTexto->trigger();
        QCOMPARE(ui_->modalTitles.last(), QStringLiteral("Anotações de Texto"));
        // Captured now, because page() needs an active report and there is none after the window
        // closes.
        const annotations::PageKey first = page(1);
        type(*control<QPlainTextEdit>(annotated().AnotaTextoForm(), "Memo1"),
             QStringLiteral("fechar sem perder"));
        ui_->answerYes = true;
        // Closing the only report window asks once about the typed note and saves it once, then
        // leaves the frame with no reports.
        actions().fechar->trigger();
        QVERIFY(frame_->reports().isEmpty());
        QCOMPARE(count(kSaveNotesQuestion), std::size_t{1});
        QCOMPARE(count(kNoteSaved), std::size_t{1});
        QCOMPARE(other_->visibleNotes(first.report, 1).value().size(), std::size_t{1});
    }
};

}  // namespace vellumark::gui

// Builds the application and runs every private slot as a test; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(vellumark::gui::FrameAnnotationsTest)
#include "frame_annotations_test.moc"
