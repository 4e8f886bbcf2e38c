#pragma once
// The drawing overlay on screen (`Image2`): its picture laid over the page image with the
// transparent colour left out, so the page shows through, and the mouse gestures made on it
// passed to the overlay's drawing protocol.
#include <QWidget>

#include "gui/annotations/drawing_overlay.h"

namespace vellumark::gui {

class OverlayWidget : public QWidget {
    Q_OBJECT
  public:
    // `overlay` must outlive the widget.
    OverlayWidget(DrawingOverlay& overlay, QWidget* parent);

    // Takes the size of the overlay's picture and paints it again.
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    DrawingOverlay& overlay_;
};

}  // namespace vellumark::gui
