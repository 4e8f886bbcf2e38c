/*
 * Shows the DrawingOverlay's picture as a translucent widget over the page and forwards mouse
 * presses, moves and releases to it. The colour of the picture's bottom-left pixel is treated as
 * see-through, and refresh has to be called whenever the picture changes size.
 */
#include "gui/annotations/overlay_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vellumark::gui {

OverlayWidget::OverlayWidget(DrawingOverlay& overlay, QWidget* parent)
    : QWidget(parent), overlay_(overlay) {
    setObjectName(QStringLiteral("Image2"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::CrossCursor);
    refresh();
}

void OverlayWidget::refresh() {
    // The widget takes the picture's size, so after TrataImage2, setHeight or load the caller
    // calls refresh to match.
    resize(overlay_.image().size());
    update();
}

void OverlayWidget::paintEvent(QPaintEvent* event) {
    const QImage& picture = overlay_.image();
    // Only the exposed part is converted: a page-sized picture is millions of pixels.
    const QRect area = event->rect() & picture.rect();
    if (area.isEmpty()) return;
    // The bottom-left pixel, forced opaque, sets the see-through colour: on a white overlay every
    // white pixel becomes transparent and only the strokes cover the page.
    const QRgb transparent = picture.pixel(0, picture.height() - 1) | 0xFF000000u;
    QImage shown = picture.copy(area).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if ((line[x] | 0xFF000000u) == transparent) line[x] = 0;
        }
    }
    QPainter painter(this);
    painter.drawImage(area.topLeft(), shown);
}

void OverlayWidget::mousePressEvent(QMouseEvent* event) {
    // Presses always go through; mouseDown decides from FezAnotacoesGraficas whether a gesture
    // starts.
    overlay_.mouseDown(event->position().toPoint());
}

void OverlayWidget::mouseMoveEvent(QMouseEvent* event) {
    // Moves with no gesture under way are dropped without a repaint.
    if (!overlay_.Drawing) return;
    overlay_.mouseMove(event->position().toPoint());
    update();
}

void OverlayWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!overlay_.Drawing) return;
    overlay_.mouseUp(event->position().toPoint());
    update();
}

}  // namespace vellumark::gui
