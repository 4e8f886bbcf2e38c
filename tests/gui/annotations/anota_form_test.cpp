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

namespace vellumark::gui {

namespace {

const annotations::PageKey kPage{{"VENDAS", "VENDAS01.DAT"}, 3};

// A catalogue with the annotation tables, the window over an overlay, and a report window
// stand-in that re-renders the page as the viewer does: a fresh overlay, then the page check.
struct Fixture : AnnotationCatalogue {
    Fixture() {
        form.setPage(kPage);
        QObject::connect(&form, &TAnotaForm::pageRenderRequested, [this] { render(); });
    }

    void render() {
        overlay.TrataImage2(1, 1);
        overlay.FezAnotacoesGraficas = false;
        annotations::PageCheck check = annotations::checkPage(me, kPage);
        if (check.firstDrawing) overlay.load(*check.firstDrawing);
        form.loadDrawings(std::move(check.drawings));
    }
    // Starts drawing on a white overlay of 40 x 30, as the frame's button does.
    void startDrawing() {
        overlay.TrataImage2(40, 30);
        overlay.FezAnotacoesGraficas = true;
    }
    void line(QPoint from, QPoint to) {
        overlay.mouseDown(from);
        overlay.mouseMove(to);
        overlay.mouseUp(to);
    }
    std::vector<annotations::StoredDrawing> rows() {
        return me.visibleDrawings(kPage.report, kPage.page).value();
    }
    QString counter() const { return form.Label1().text(); }

    annotations::AnnotationRepository me{connection, "MARIA"};
    AnsweringInteraction ui;
    DrawingOverlay overlay;
    std::optional<QColor> colourToChoose;
    TAnotaForm form{me, ui, overlay, [this](const QColor&) { return colourToChoose; }};
};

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
        QVERIFY(f.form.toolButton(TDrawingTool::dtFree).isChecked());
        QVERIFY(f.form.penStyleButton(Qt::SolidLine).isChecked());
        QVERIFY(f.form.brushStyleButton(Qt::NoBrush).isChecked());
        QVERIFY(f.form.PublicaRadioButton().isChecked());
        QCOMPARE(f.form.PenWidth().value(), 1);
        QCOMPARE(f.form.OcultarButton().text(), QStringLiteral("O&cultar"));
        QCOMPARE(f.form.findChild<QWidget*>(QStringLiteral("PenBar"))->toolTip(),
                 QStringLiteral("Tipo do Lápis"));
    }

    void buttonsSetTheOverlaysPenBrushAndTool() {
        Fixture f;
        f.form.penStyleButton(Qt::DashDotLine).click();
        f.form.brushStyleButton(Qt::DiagCrossPattern).click();
        f.form.toolButton(TDrawingTool::dtEllipse).click();
        f.form.PenWidth().setValue(4);
        f.colourToChoose = QColor(Qt::red);
        f.form.PenColor().click();
        f.colourToChoose = QColor(Qt::blue);
        f.form.BrushColor().click();
        f.colourToChoose.reset();  // cancelled: the colour stays
        f.form.PenColor().click();
        QCOMPARE(f.overlay.pen.style(), Qt::DashDotLine);
        QCOMPARE(f.overlay.pen.width(), 4);
        QCOMPARE(f.overlay.pen.color(), QColor(Qt::red));
        QCOMPARE(f.overlay.brush.style(), Qt::DiagCrossPattern);
        QCOMPARE(f.overlay.brush.color(), QColor(Qt::blue));
        QCOMPARE(f.overlay.DrawingTool, TDrawingTool::dtEllipse);
    }

    void sairPutsBackTheStylesAndTheToolItShows() {
        Fixture f;
        f.form.toolButton(TDrawingTool::dtRectangle).click();
        f.form.penStyleButton(Qt::DotLine).click();
        f.form.PenWidth().setValue(3);
        f.form.SaveStyles();
        f.form.toolButton(TDrawingTool::dtLine).click();
        f.form.penStyleButton(Qt::NoPen).click();
        f.form.brushStyleButton(Qt::SolidPattern).click();
        f.form.PenWidth().setValue(9);
        f.colourToChoose = QColor(Qt::green);
        f.form.PenColor().click();

        f.form.SairBut().click();
        QCOMPARE(f.form.result(), int(QDialog::Rejected));
        QCOMPARE(f.overlay.pen.style(), Qt::DotLine);
        QCOMPARE(f.overlay.pen.width(), 3);
        QCOMPARE(f.form.PenWidth().value(), 3);
        QCOMPARE(f.overlay.brush.style(), Qt::NoBrush);
        QVERIFY(f.form.penStyleButton(Qt::DotLine).isChecked());
        QVERIFY(f.form.brushStyleButton(Qt::NoBrush).isChecked());
        QVERIFY(f.form.toolButton(TDrawingTool::dtRectangle).isChecked());
        QCOMPARE(f.overlay.DrawingTool, TDrawingTool::dtRectangle);
        QCOMPARE(f.overlay.pen.color(), QColor(Qt::green));  // colours are not put back
    }

    void savingBrowsingAndDeletingKeepCounterAndOverlayTogether() {
        Fixture f;
        QSignalSpy shown(&f.form, &TAnotaForm::overlayShowRequested);
        f.render();
        f.form.ExcluirButton().click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kDrawingDeleteError});
        f.ui.messages.clear();

        f.startDrawing();
        f.line({2, 5}, {20, 5});
        f.form.PrivadaRadioButton().setChecked(true);
        f.form.SalvarButton().click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kDrawingSaved});
        QCOMPARE(f.counter(), QStringLiteral("1 de 1"));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(pixel(f.overlay, 10, 5), 0x000000u);
        QVERIFY(f.form.PrivadaRadioButton().isChecked());
        QCOMPARE(f.rows().size(), std::size_t{1});
        QCOMPARE(f.rows().front().flag, std::string("F"));

        // Saving what is shown, unchanged, stores nothing.
        f.form.SalvarButton().click();
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QCOMPARE(f.rows().size(), std::size_t{1});

        // Drawing over the stored drawing and saving keeps both.
        f.overlay.FezAnotacoesGraficas = true;
        f.line({2, 20}, {20, 20});
        f.form.PublicaRadioButton().setChecked(true);
        f.form.SalvarButton().click();
        QCOMPARE(f.counter(), QStringLiteral("2 de 2"));
        QCOMPARE(pixel(f.overlay, 10, 20), 0x000000u);
        QCOMPARE(f.rows().size(), std::size_t{2});

        f.form.ScrollBar1().triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(f.counter(), QStringLiteral("1 de 2"));
        QCOMPARE(pixel(f.overlay, 10, 20), 0xFFFFFFu);  // the first drawing has one line only
        QVERIFY(f.form.PrivadaRadioButton().isChecked());
        f.form.ScrollBar1().setValue(2);
        QCOMPARE(f.counter(), QStringLiteral("2 de 2"));
        QVERIFY(f.form.PublicaRadioButton().isChecked());

        // Deleting the second leaves the first shown.
        shown.clear();
        f.form.ExcluirButton().click();
        QCOMPARE(f.ui.messages.back(), std::string(annotations::kDrawingDeleted));
        QCOMPARE(f.counter(), QStringLiteral("1 de 1"));
        QCOMPARE(shown.count(), 1);
        const auto left = f.rows();
        QCOMPARE(left.size(), std::size_t{1});
        QCOMPARE(left.front().flag, std::string("F"));
        f.form.ExcluirButton().click();
        QCOMPARE(f.counter(), QStringLiteral("0 de 0"));
        QCOMPARE(shown.count(), 1);  // nothing left to show
    }

    void databaseGoneSaysTheDrawingWasNotSaved() {
        Fixture f;
        f.render();
        {
            soci::session other(*soci::factory_sqlite3(),
                                "db=\"" + f.databaseFile().string() + "\"");
            other << "DROP TABLE COMENTARIOSBIN";
        }
        QSignalSpy rendered(&f.form, &TAnotaForm::pageRenderRequested);
        f.startDrawing();
        f.line({1, 1}, {30, 1});
        f.form.SalvarButton().click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kDrawingSaveError});
        QCOMPARE(rendered.count(), 0);
        QCOMPARE(pixel(f.overlay, 10, 1), 0x000000u);  // the drawing is still there to retry
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::AnotaFormTest)
#include "anota_form_test.moc"
