#include "gui/annotations/drawing_overlay.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vellumark::gui {

namespace {

constexpr auto kNotXor = QPainter::RasterOp_NotSourceXorDestination;

}  // namespace

DrawingOverlay::DrawingOverlay() {
    TrataImage2(1, 1);
}

void DrawingOverlay::TrataImage2(int width, int height) {
    // RGB32: the raster operations of the rubber band need a picture without alpha.
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(Qt::white);
    format_ = {};
}

void DrawingOverlay::setHeight(int height) {
    if (height == image_.height()) return;
    QImage resized(image_.width(), height, QImage::Format_RGB32);
    resized.fill(Qt::white);
    QPainter(&resized).drawImage(0, 0, image_);
    image_ = std::move(resized);
}

void DrawingOverlay::load(const annotations::Bitmap& bitmap) {
    format_ = bitmap.format;
    image_ = QImage(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) line[x] = 0xFF000000u | bitmap.at(x, y);
    }
}

annotations::Bitmap DrawingOverlay::toBitmap() const {
    annotations::Bitmap bitmap = annotations::Bitmap::white(image_.width(), image_.height());
    bitmap.format = format_;
    for (int y = 0; y < bitmap.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < bitmap.width; ++x) bitmap.at(x, y) = line[x] & 0xFFFFFFu;
    }
    return bitmap;
}

void DrawingOverlay::DrawShape(QPoint TopLeft, QPoint BottomRight, QPainter::CompositionMode mode) {
    QPainter painter(&image_);
    painter.setCompositionMode(mode);
    painter.setPen(pen);
    painter.setBrush(brush);
    // The same corners in either order give the same shape.
    const QRect box(
        QPoint(std::min(TopLeft.x(), BottomRight.x()), std::min(TopLeft.y(), BottomRight.y())),
        QPoint(std::max(TopLeft.x(), BottomRight.x()), std::max(TopLeft.y(), BottomRight.y())));
    switch (DrawingTool) {
        case TDrawingTool::dtFree:
        case TDrawingTool::dtLine:
            painter.drawLine(TopLeft, BottomRight);
            break;
        case TDrawingTool::dtRectangle:
            painter.drawRect(box);
            break;
        case TDrawingTool::dtEllipse:
            painter.drawEllipse(box);
            break;
        case TDrawingTool::dtRoundRect: {
            // The corner ellipse is half the dragged width and height; radii are half that.
            const int cornerWidth = std::abs((TopLeft.x() - BottomRight.x()) / 2);
            const int cornerHeight = std::abs((TopLeft.y() - BottomRight.y()) / 2);
            painter.drawRoundedRect(box, cornerWidth / 2.0, cornerHeight / 2.0);
            break;
        }
    }
}

void DrawingOverlay::mouseDown(QPoint point) {
    Drawing = FezAnotacoesGraficas;
    Origin = MovePt = point;
    rubberBandShown_ = false;
}

void DrawingOverlay::mouseMove(QPoint point) {
    if (!Drawing) return;
    if (DrawingTool == TDrawingTool::dtFree) {
        DrawShape(Origin, point, QPainter::CompositionMode_SourceOver);
        Origin = point;
        return;
    }
    // Only a band that was drawn is erased: a dot from Origin to Origin would stay behind.
    if (rubberBandShown_) DrawShape(Origin, MovePt, kNotXor);
    MovePt = point;
    DrawShape(Origin, MovePt, kNotXor);
    rubberBandShown_ = true;
}

void DrawingOverlay::mouseUp(QPoint point) {
    if (!Drawing) return;
    if (DrawingTool != TDrawingTool::dtFree) {
        // The last rubber band goes first, so a moved button-up point leaves no trace of it.
        if (rubberBandShown_) DrawShape(Origin, MovePt, kNotXor);
        DrawShape(Origin, point, QPainter::CompositionMode_SourceOver);
    }
    Drawing = false;
}

}  // namespace vellumark::gui
