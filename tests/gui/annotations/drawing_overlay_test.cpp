// The drawing overlay: each tool with a known pen on a white overlay, the not-xor rubber band
// leaving no trace, and the overlay's pixels through the stored-drawing codec.
#include <QtTest>

#include "core/annotations/stored_drawing.h"
#include "gui/annotations/drawing_overlay.h"

namespace vellumark::gui {

namespace {

// Opaque values as image().pixel returns them, alpha included.
constexpr QRgb kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// A 50 x 40 white overlay in drawing mode with the chosen tool. Pen and brush keep their defaults,
// which the shapes below expect to be black and clear.
DrawingOverlay whiteOverlay(TDrawingTool tool) {
    DrawingOverlay overlay;
    overlay.TrataImage2(50, 40);
    overlay.DrawingTool = tool;
    overlay.FezAnotacoesGraficas = true;
    return overlay;
}

// Counts pixels that are exactly opaque black; coloured or partly blended pixels are not counted.
int blackPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == kBlack ? 1 : 0;
    }
    return count;
}

}  // namespace

class DrawingOverlayTest : public QObject {
    Q_OBJECT
  private slots:
    void eachToolDrawsWithTheKnownPen() {
        DrawingOverlay line = whiteOverlay(TDrawingTool::dtLine);
        line.DrawShape({5, 5}, {40, 5}, QPainter::CompositionMode_SourceOver);
        // As a line drawn up to a point, it stops before that point.
        QCOMPARE(line.image().pixel(5, 5), kBlack);
        // From x 5 up to x 39 is 35 pixels, all on row 5.
        QCOMPARE(line.image().pixel(39, 5), kBlack);
        QCOMPARE(line.image().pixel(40, 5), kWhite);
        QCOMPARE(blackPixels(line.image()), 35);

        DrawingOverlay rectangle = whiteOverlay(TDrawingTool::dtRectangle);
        rectangle.DrawShape({10, 10}, {30, 20}, QPainter::CompositionMode_SourceOver);
        QCOMPARE(rectangle.image().pixel(10, 10), kBlack);
        QCOMPARE(rectangle.image().pixel(20, 10), kBlack);
        QCOMPARE(rectangle.image().pixel(20, 15), kWhite);  // clear brush: inside stays white
        DrawingOverlay backwards = whiteOverlay(TDrawingTool::dtRectangle);
        // Corners given in reverse order give the same rectangle, so the two points are normalised
        // before drawing.
        backwards.DrawShape({30, 20}, {10, 10}, QPainter::CompositionMode_SourceOver);
        QCOMPARE(backwards.image(), rectangle.image());

        DrawingOverlay filled = whiteOverlay(TDrawingTool::dtRectangle);
        // A solid brush fills the inside that the clear brush left white.
        filled.brush = QBrush(Qt::red, Qt::SolidPattern);
        filled.DrawShape({10, 10}, {30, 20}, QPainter::CompositionMode_SourceOver);
        QCOMPARE(filled.image().pixel(20, 15), QColor(Qt::red).rgb());

        DrawingOverlay ellipse = whiteOverlay(TDrawingTool::dtEllipse);
        ellipse.DrawShape({10, 10}, {30, 20}, QPainter::CompositionMode_SourceOver);
        // The ellipse sits inside the box from (10,10) to (30,20) and touches none of its corners.
        QCOMPARE(ellipse.image().pixel(10, 10), kWhite);  // the box's corner is outside
        QVERIFY(blackPixels(ellipse.image()) > 30);
        QCOMPARE(ellipse.image().pixel(20, 15), kWhite);

        DrawingOverlay rounded = whiteOverlay(TDrawingTool::dtRoundRect);
        rounded.DrawShape({10, 10}, {30, 20}, QPainter::CompositionMode_SourceOver);
        QCOMPARE(rounded.image().pixel(10, 10), kWhite);  // the corner is rounded off
        QCOMPARE(rounded.image().pixel(20, 10), kBlack);
        // Rounded corners leave fewer outline pixels than the plain rectangle.
        QVERIFY(blackPixels(rounded.image()) < blackPixels(rectangle.image()));
    }

    void aNewHeightKeepsTheTopOfThePicture() {
        for (const int height : {60, 20}) {
            DrawingOverlay overlay = whiteOverlay(TDrawingTool::dtLine);
            // Each one-pixel line marks only its start point, since the end is left out: one dot
            // at y 5 and one at y 35.
            overlay.DrawShape({5, 5}, {6, 5}, QPainter::CompositionMode_SourceOver);
            overlay.DrawShape({5, 35}, {6, 35}, QPainter::CompositionMode_SourceOver);
            // Height 60 keeps both dots and adds white rows. Height 20 cuts off the dot at y 35,
            // leaving one.
            overlay.setHeight(height);
            QCOMPARE(overlay.image().size(), QSize(50, height));
            QCOMPARE(overlay.image().pixel(5, 5), kBlack);
            // Rows added below are white; rows cut off take their drawing with them.
            QCOMPARE(blackPixels(overlay.image()), height > 35 ? 2 : 1);
        }
    }

    void freeHandIsAChainOfShortLines() {
        DrawingOverlay free = whiteOverlay(TDrawingTool::dtFree);
        free.mouseDown({5, 5});
        free.mouseMove({15, 5});
        free.mouseMove({15, 15});
        free.mouseUp({15, 15});
        QCOMPARE(free.image().pixel(10, 5), kBlack);
        QCOMPARE(free.image().pixel(15, 10), kBlack);
        // Ten pixels from x 5 to 14 on row 5, then ten from y 5 to 14 on column 15, give 20.
        QCOMPARE(blackPixels(free.image()), 20);
        // Without graphic annotation mode a gesture draws nothing.
        DrawingOverlay off = whiteOverlay(TDrawingTool::dtFree);
        // With drawing mode off, a gesture draws nothing.
        off.FezAnotacoesGraficas = false;
        off.mouseDown({5, 5});
        off.mouseMove({15, 5});
        QCOMPARE(blackPixels(off.image()), 0);
    }

    void rubberBandLeavesNoTrace() {
        for (TDrawingTool tool : {TDrawingTool::dtLine, TDrawingTool::dtRectangle,
                                  TDrawingTool::dtEllipse, TDrawingTool::dtRoundRect}) {
            // Every move is drawn with not-xor and undone by the next one, so only the shape from
            // the press to the release remains. Colour, width and a patterned brush would show any
            // trace left behind.
            DrawingOverlay gesture = whiteOverlay(tool);
            gesture.pen.setColor(Qt::blue);
            gesture.pen.setWidth(3);
            gesture.brush = QBrush(Qt::green, Qt::DiagCrossPattern);
            gesture.mouseDown({10, 10});
            for (QPoint p : {QPoint(45, 35), QPoint(20, 30), QPoint(30, 12), QPoint(25, 25)}) {
                gesture.mouseMove(p);
            }
            gesture.mouseUp({28, 22});  // not where the last move ended
            DrawingOverlay expected = whiteOverlay(tool);
            expected.pen = gesture.pen;
            expected.brush = gesture.brush;
            // Drawn once from the press point to the release point, the shape the gesture must
            // match.
            expected.DrawShape({10, 10}, {28, 22}, QPainter::CompositionMode_SourceOver);
            QVERIFY2(gesture.image() == expected.image(),
                     qPrintable(QStringLiteral("tool %1").arg(static_cast<int>(tool))));
        }
    }

    void overlayPixelsSurviveTheStoredDrawing() {
        DrawingOverlay overlay = whiteOverlay(TDrawingTool::dtEllipse);
        overlay.pen.setColor(QColor(0x12, 0x34, 0x56));
        // An uncommon pen colour checks that colours, not just black and white, survive
        // compressing, decoding and loading.
        overlay.DrawShape({3, 3}, {40, 30}, QPainter::CompositionMode_SourceOver);
        auto stored = annotations::compressDrawing(overlay.toBitmap());
        QVERIFY(stored.ok());
        auto back = annotations::decodeStoredDrawing(*stored);
        QVERIFY(back.ok());
        DrawingOverlay loaded;
        loaded.load(*back);
        QCOMPARE(loaded.image(), overlay.image());
    }

    void aLoadedDrawingIsSavedAtItsDepthAndANewOverlayAtTheDefault() {
        annotations::Bitmap indexed = annotations::Bitmap::white(20, 10);
        indexed.format.bitsPerPixel = 4;
        indexed.format.palette = {0xFFFFFF, 0x000000, 0xFF0000};
        DrawingOverlay overlay;
        // A 4-bit drawing with a three-colour palette, passed through the codec once and then
        // loaded.
        overlay.load(*annotations::decodeStoredDrawing(*annotations::compressDrawing(indexed)));
        overlay.FezAnotacoesGraficas = true;
        // Red is in the loaded palette, so the red stroke can be stored at 4 bits without changing
        // colour.
        overlay.pen.setColor(Qt::red);
        overlay.mouseDown({2, 2});
        overlay.mouseMove({15, 2});
        overlay.mouseUp({15, 2});
        auto saved =
            annotations::decodeStoredDrawing(*annotations::compressDrawing(overlay.toBitmap()));
        QVERIFY(saved.ok());
        QCOMPARE(saved->format.bitsPerPixel, std::uint16_t{4});
        QCOMPARE(saved->format.palette, indexed.format.palette);
        // Column 8 lies on the stroke from x 2 to x 14 on row 2.
        QCOMPARE(saved->at(8, 2), annotations::Rgb{0xFF0000});
        // TrataImage2 starts a fresh overlay that drops the loaded depth and saves at 24 bits.
        overlay.TrataImage2(20, 10);
        QCOMPARE(overlay.toBitmap().format.bitsPerPixel, std::uint16_t{24});
    }
};

}  // namespace vellumark::gui

// QTEST_MAIN provides main, creating the application and running each private slot in turn.
QTEST_MAIN(vellumark::gui::DrawingOverlayTest)
#include "drawing_overlay_test.moc"
