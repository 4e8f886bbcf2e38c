#pragma once
// Paints a page of the page model with QPainter, at `scale` times its pixel size. The screen
// paints through it; a printer can paint the same page on its own device.
#include <QFont>
#include <QImage>

class QPainter;

namespace vellumark::render {
struct FontSpec;
struct Page;
}  // namespace vellumark::render

namespace vellumark::gui {

void paintPage(QPainter& painter, const render::Page& page, double scale);
// The page painted on a white image of its size at `scale` (at least 1 by 1 pixel).
QImage renderPage(const render::Page& page, double scale);

// The Qt font of a page-model font; its pixel size is the model's character height.
QFont toQFont(const render::FontSpec& font);

}  // namespace vellumark::gui
