// The drawing window over a real SQLite catalogue: its tools, pens and brushes on the overlay,
// saving, browsing and deleting stored drawings, and a database that goes away.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "core/annotations/annotation_messages.h"
#include "core/annotations/page_check.h"
#include "core/annotations/stored_drawing.h"
#include "core/catalog/schema.h"
#include "core/common/private_directory.h"
#include "gui/annotations/anota_form.h"
#include "tests/gui/annotations/annotation_catalogue.h"
#include "tests/gui/dialog_control.h"

namespace vellumark::gui {

namespace {

// Report key and page 3, used both for the form's page and for reading rows back from the
// database.
const annotations::PageKey kPage{{"VENDAS", "VENDAS01.DAT"}, 3};

// A catalogue with the annotation tables, the window over an overlay, and a report window
// stand-in that re-renders the page as the viewer does: a fresh overlay, then the page check.
struct Fixture : AnnotationCatalogue {
    // setPage runs before the connect. Each save or delete asks for a re-render, which the lambda
    // runs at once, so counter and overlay are current by the time click() returns.
    Fixture() {
        form.setPage(kPage);
        QObject::connect(&form, &TAnotaForm::pageRenderRequested, [this] { render(); });
    }

    void render() {
        // Re-rendering starts from a fresh 1x1 overlay with drawing mode off, then loads the first
        // stored drawing, if any, and hands every drawing to the form for its counter and scroll
        // bar.
        overlay.TrataImage2(1, 1);
        overlay.FezAnotacoesGraficas = false;
        annotations::PageCheck check = annotations::checkPage(me, kPage);
        if (check.firstDrawing) overlay.load(*check.firstDrawing);
        form.loadDrawings(std::move(check.drawings));
    }
    // Starts drawing on a white overlay of 40 x 30, as the frame's button does.
    void startDrawing() {
        // Drawing mode must be on, or mouse gestures leave the overlay untouched.
        overlay.TrataImage2(40, 30);
        overlay.FezAnotacoesGraficas = true;
    }
    // One press, move and release. With the default free tool this draws a single segment from
    // `from` to `to`.
    void line(QPoint from, QPoint to) {
        overlay.mouseDown(from);
        overlay.mouseMove(to);
        overlay.mouseUp(to);
    }
    // Reads what MARIA can see on kPage straight from the repository, independent of what the form
    // shows.
    std::vector<annotations::StoredDrawing> rows() {
        return me.visibleDrawings(kPage.report, kPage.page).value();
    }
    QString counter() const { return control<QLabel>(form, "Label1")->text(); }

    // Members are built in declaration order, so the repository, interaction, overlay and chosen
    // colour all exist before the form takes them.
    annotations::AnnotationRepository me{connection, "MARIA"};
    AnsweringInteraction ui;
    DrawingOverlay overlay;
    std::optional<QColor> colourToChoose;
    // The colour chooser returns whatever colourToChoose holds. An empty optional behaves like a
    // cancelled dialog.
    TAnotaForm form{me, ui, overlay, [this](const QColor&) { return colourToChoose; }};
};

// Masking drops the alpha byte, so results compare as plain RGB, e.g. 0x000000 for black.
QRgb pixel(const DrawingOverlay& overlay, int x, int y) {
    return overlay.image().pixel(x, y) & 0xFFFFFF;
}

}  // namespace

class AnotaFormTest : public QObject {
    Q_OBJECT
  private slots:
    void startsAsTheWindowIsDesigned() {
        Fixture f;
        QCOMPARE(f.form.windowTitle(), QStringLiteral("Anotações"));
        QCOMPARE(f.counter(), QStringLiteral("0 de 0"));
        // Defaults on opening: free tool, solid pen, clear brush, public, and width 1.
        QVERIFY(control<QToolButton>(f.form, "FreeButton")->isChecked());
        QVERIFY(control<QToolButton>(f.form, "SolidPen")->isChecked());
        QVERIFY(control<QToolButton>(f.form, "ClearBrush")->isChecked());
        QVERIFY(control<QRadioButton>(f.form, "PublicaRadioButton")->isChecked());
        QCOMPARE(control<QSpinBox>(f.form, "PenWidth")->value(), 1);
        QCOMPARE(control<QPushButton>(f.form, "OcultarButton")->text(), QStringLiteral("O&cultar"));
        QCOMPARE(f.form.findChild<QWidget*>(QStringLiteral("PenBar"))->toolTip(),
                 QStringLiteral("Tipo do Lápis"));
    }

    // Each control writes straight into the overlay's pen, brush or tool. The cancelled pen colour
    // click leaves the red chosen before it.
    void buttonsSetTheOverlaysPenBrushAndTool() {
        Fixture f;
        control<QToolButton>(f.form, "DashDotPen")->click();
        control<QToolButton>(f.form, "DiagCrossBrush")->click();
        control<QToolButton>(f.form, "EllipseButton")->click();
        control<QSpinBox>(f.form, "PenWidth")->setValue(4);
        f.colourToChoose = QColor(Qt::red);
        control<QPushButton>(f.form, "PenColor")->click();
        f.colourToChoose = QColor(Qt::blue);
        control<QPushButton>(f.form, "BrushColor")->click();
        f.colourToChoose.reset();  // cancelled: the colour stays
        control<QPushButton>(f.form, "PenColor")->click();
        QCOMPARE(f.overlay.pen.style(), Qt::DashDotLine);
        QCOMPARE(f.overlay.pen.width(), 4);
        QCOMPARE(f.overlay.pen.color(), QColor(Qt::red));
        QCOMPARE(f.overlay.brush.style(), Qt::DiagCrossPattern);
        QCOMPARE(f.overlay.brush.color(), QColor(Qt::blue));
        QCOMPARE(f.overlay.DrawingTool, TDrawingTool::dtEllipse);
    }

    void sairPutsBackTheStylesAndTheToolItShows() {
        Fixture f;
        control<QToolButton>(f.form, "RectangleButton")->click();
        control<QToolButton>(f.form, "DotPen")->click();
        control<QSpinBox>(f.form, "PenWidth")->setValue(3);
        // SaveStyles records pen style, width, brush style and tool. The changes after it are what
        // Sair must undo.
        f.form.SaveStyles();
        control<QToolButton>(f.form, "LineButton")->click();
        control<QToolButton>(f.form, "ClearPen")->click();
        control<QToolButton>(f.form, "SolidBrush")->click();
        control<QSpinBox>(f.form, "PenWidth")->setValue(9);
        f.colourToChoose = QColor(Qt::green);
        control<QPushButton>(f.form, "PenColor")->click();

        control<QPushButton>(f.form, "SairBut")->click();
        // Sair closes the window as Rejected and restores both the recorded styles and the buttons
        // that show them.
        QCOMPARE(f.form.result(), int(QDialog::Rejected));
        QCOMPARE(f.overlay.pen.style(), Qt::DotLine);
        QCOMPARE(f.overlay.pen.width(), 3);
        QCOMPARE(control<QSpinBox>(f.form, "PenWidth")->value(), 3);
        QCOMPARE(f.overlay.brush.style(), Qt::NoBrush);
        QVERIFY(control<QToolButton>(f.form, "DotPen")->isChecked());
        QVERIFY(control<QToolButton>(f.form, "ClearBrush")->isChecked());
        QVERIFY(control<QToolButton>(f.form, "RectangleButton")->isChecked());
        QCOMPARE(f.overlay.DrawingTool, TDrawingTool::dtRectangle);
        QCOMPARE(f.overlay.pen.color(), QColor(Qt::green));  // colours are not put back
    }

    void savingBrowsingAndDeletingKeepCounterAndOverlayTogether() {
        Fixture f;
        QSignalSpy shown(&f.form, &TAnotaForm::overlayShowRequested);
        f.render();
        // With no drawings on the page, deleting only reports an error.
        control<QPushButton>(f.form, "ExcluirButton")->click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kDrawingDeleteError});
        f.ui.messages.clear();

        f.startDrawing();
        f.line({2, 5}, {20, 5});
        control<QRadioButton>(f.form, "PrivadaRadioButton")->setChecked(true);
        // Saving stores the drawing as private and reports success. The re-render then reloads it
        // into the overlay (the black pixel at 10,5), and the form asks once for the overlay to be
        // shown.
        control<QPushButton>(f.form, "SalvarButton")->click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kDrawingSaved});
        QCOMPARE(f.counter(), QStringLiteral("1 de 1"));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(pixel(f.overlay, 10, 5), 0x000000u);
        QVERIFY(control<QRadioButton>(f.form, "PrivadaRadioButton")->isChecked());
        QCOMPARE(f.rows().size(), std::size_t{1});
        // "F" marks the private choice made just before saving.
        QCOMPARE(f.rows().front().flag, std::string("F"));

        // Saving what is shown, unchanged, stores nothing.
        control<QPushButton>(f.form, "SalvarButton")->click();
        // Still only the earlier message, so the unchanged save neither stored nor reported
        // anything.
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QCOMPARE(f.rows().size(), std::size_t{1});

        // Drawing over the stored drawing and saving keeps both.
        f.overlay.FezAnotacoesGraficas = true;
        // The second line goes over the loaded first drawing, and saving stores the whole overlay
        // as a new public row. Both rows remain, giving "2 de 2".
        f.line({2, 20}, {20, 20});
        control<QRadioButton>(f.form, "PublicaRadioButton")->setChecked(true);
        control<QPushButton>(f.form, "SalvarButton")->click();
        QCOMPARE(f.counter(), QStringLiteral("2 de 2"));
        QCOMPARE(pixel(f.overlay, 10, 20), 0x000000u);
        QCOMPARE(f.rows().size(), std::size_t{2});

        control<QScrollBar>(f.form, "ScrollBar1")
            ->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(f.counter(), QStringLiteral("1 de 2"));
        // Stepping back to the first drawing reloads the overlay, so the later line at y 20 is
        // gone and the private choice returns.
        QCOMPARE(pixel(f.overlay, 10, 20), 0xFFFFFFu);  // the first drawing has one line only
        QVERIFY(control<QRadioButton>(f.form, "PrivadaRadioButton")->isChecked());
        // Setting the scroll bar to 2 shows the second drawing and its public choice.
        control<QScrollBar>(f.form, "ScrollBar1")->setValue(2);
        QCOMPARE(f.counter(), QStringLiteral("2 de 2"));
        QVERIFY(control<QRadioButton>(f.form, "PublicaRadioButton")->isChecked());

        // Deleting the second leaves the first shown.
        shown.clear();
        // Deleting the drawing shown removes the public row. The remaining private one is shown,
        // with one more show request.
        control<QPushButton>(f.form, "ExcluirButton")->click();
        QCOMPARE(f.ui.messages.back(), std::string(annotations::kDrawingDeleted));
        QCOMPARE(f.counter(), QStringLiteral("1 de 1"));
        QCOMPARE(shown.count(), 1);
        const auto left = f.rows();
        QCOMPARE(left.size(), std::size_t{1});
        QCOMPARE(left.front().flag, std::string("F"));
        control<QPushButton>(f.form, "ExcluirButton")->click();
        QCOMPARE(f.counter(), QStringLiteral("0 de 0"));
        // After the last delete the counter reads "0 de 0" and no show is requested, so the count
        // stays at 1.
        QCOMPARE(shown.count(), 1);  // nothing left to show
    }

    void databaseGoneSaysTheDrawingWasNotSaved() {
        Fixture f;
        f.render();
        {
            soci::session other(*soci::factory_sqlite3(),
                                "db=\"" + f.databaseFile().string() + "\"");
            // A separate session drops the drawings table while the fixture's connection stays
            // open.
            other << "DROP TABLE COMENTARIOSBIN";
        }
        // The spy starts after the first render, so it counts only re-renders asked for by the
        // save.
        QSignalSpy rendered(&f.form, &TAnotaForm::pageRenderRequested);
        f.startDrawing();
        f.line({1, 1}, {30, 1});
        control<QPushButton>(f.form, "SalvarButton")->click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kDrawingSaveError});
        // A failed save asks for no re-render, which would have replaced the overlay with a blank
        // one.
        QCOMPARE(rendered.count(), 0);
        QCOMPARE(pixel(f.overlay, 10, 1), 0x000000u);  // the drawing is still there to retry
    }
};

}  // namespace vellumark::gui

// QTEST_MAIN provides main, creating the application and running each private slot in turn.
QTEST_MAIN(vellumark::gui::AnotaFormTest)
#include "anota_form_test.moc"
