/*
 * A widget that paints one page model at a scale and sizes itself to the scaled page, so a scroll
 * area around it can scroll it. setPage and setScale each store their input, resize through
 * resizeToPage and schedule a repaint. paintEvent and renderImage hand the same page and scale to
 * the shared page painter.
 */
#include "gui/viewer/page_view.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "gui/paint/page_painter.h"

namespace vellumark::gui {

PageView::PageView(QWidget* parent) : QWidget(parent) {
    // This holds because paintEvent fills its whole rectangle white before painting the page.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(0, 0);
}

void PageView::setPage(render::Page page) {
    page_ = std::move(page);
    resizeToPage();
    update();
}

void PageView::setScale(ScaleMode mode, int percent, QSize viewport) {
    // Clamped to 1 so an empty page cannot divide by zero in the fit modes.
    const int width = std::max(1, page_.widthPixels());
    const int height = std::max(1, page_.heightPixels());
    switch (mode) {
        case ScaleMode::kFitWidth:
            scale_ = static_cast<double>(viewport.width()) / width;
            break;
        case ScaleMode::kFitHeight:
            scale_ = static_cast<double>(viewport.height()) / height;
            break;
        case ScaleMode::kPercent:
            scale_ = percent / 100.0;
            break;
    }
    // Fit width with an 800 viewport and a 400 page gives 2.0. A zero or negative result, or NaN
    // (which fails every comparison), falls back to 1.0.
    if (!(scale_ > 0)) scale_ = 1.0;
    resizeToPage();
    update();
}

void PageView::resizeToPage() {
    resize(static_cast<int>(std::lround(page_.widthPixels() * scale_)),
           static_cast<int>(std::lround(page_.heightPixels() * scale_)));
}

QImage PageView::renderImage() const {
    return renderPage(page_, scale_);
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    paintPage(painter, page_, scale_);
}

}  // namespace vellumark::gui
