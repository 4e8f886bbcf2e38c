#pragma once
// The drawing overlay a report window keeps over its page image: a white picture the user
// draws on with the current tool, pen and brush. Shapes follow the mouse as a not-xor rubber
// band, which drawing a second time erases, and are drawn for good on button up.
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>

#include "core/annotations/bitmap.h"

namespace vellumark::gui {

enum class TDrawingTool { dtFree, dtLine, dtRectangle, dtEllipse, dtRoundRect };

class DrawingOverlay {
  public:
    DrawingOverlay();

    // A white picture of `width` x `height` (`TrataImage2`).
    void TrataImage2(int width, int height);
    // Keeps the top of the picture; rows added below are white, so the page shows through.
    void setHeight(int height);
    void load(const annotations::Bitmap& bitmap);
    annotations::Bitmap toBitmap() const;
    const QImage& image() const { return image_; }

    // One shape of the current tool between two corners, with `mode` as the pen's drawing
    // mode (source over for copy, RasterOp_NotSourceXorDestination for the rubber band).
    void DrawShape(QPoint TopLeft, QPoint BottomRight, QPainter::CompositionMode mode);

    // The mouse protocol; gestures draw only while `FezAnotacoesGraficas` is set.
    void mouseDown(QPoint point);
    void mouseMove(QPoint point);
    void mouseUp(QPoint point);

    QPen pen{Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin};
    QBrush brush{Qt::white, Qt::NoBrush};
    TDrawingTool DrawingTool = TDrawingTool::dtFree;
    bool FezAnotacoesGraficas = false;
    bool Drawing = false;

  private:
    QImage image_;
    // The pixel format of the drawing loaded, which a save keeps; a new overlay has the
    // default.
    annotations::PixelFormat format_;
    QPoint Origin;
    QPoint MovePt;
    bool rubberBandShown_ = false;
};

}  // namespace vellumark::gui
