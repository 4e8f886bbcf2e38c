#pragma once
// Paints a page of the page model with QPainter, at `scale` times its pixel size. The screen
// paints through it; a printer can paint the same page on its own device.
#include <QFont>

class QPainter;

namespace vellumark::render {
struct FontSpec;
struct Page;
}  // namespace vellumark::render

namespace vellumark::gui {

void paintPage(QPainter& painter, const render::Page& page, double scale);

// The Qt font of a page-model font; its pixel size is the model's character height.
QFont toQFont(const render::FontSpec& font);

}  // namespace vellumark::gui
