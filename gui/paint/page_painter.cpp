/*
 * Paints a page-model page with QPainter in a fixed order: a white background, then frames, lines,
 * logos, fields and text objects, so each later kind draws over the earlier ones. Colours, fonts
 * and CP1252 text go through the Qt conversions. renderPage wraps paintPage around an image of the
 * scaled page size.
 */
#include "gui/paint/page_painter.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "core/render/page_model.h"
#include "gui/paint/qt_conversions.h"

namespace vellumark::gui {
namespace {

// Maps each pen pattern to a Qt style, and psClear draws no outline. A value outside the enum
// leaves the switch and gets a solid line.
Qt::PenStyle toPenStyle(render::PenPattern pattern) {
    switch (pattern) {
        case render::PenPattern::psSolid:
            return Qt::SolidLine;
        case render::PenPattern::psDash:
            return Qt::DashLine;
        case render::PenPattern::psDot:
            return Qt::DotLine;
        case render::PenPattern::psDashDot:
            return Qt::DashDotLine;
        case render::PenPattern::psDashDotDot:
            return Qt::DashDotDotLine;
        case render::PenPattern::psClear:
            return Qt::NoPen;
    }
    return Qt::SolidLine;
}

void paintFrame(QPainter& painter, const render::Frame& frame) {
    QPen pen(toQColor(frame.PenColor), frame.PenWidth, toPenStyle(frame.PenStyle));
    painter.setPen(pen);
    // Only bsSolid fills the shape; every other brush style leaves it hollow.
    painter.setBrush(frame.BrushStyle == render::BrushFill::bsSolid
                         ? QBrush(toQColor(frame.BrushColor))
                         : QBrush(Qt::NoBrush));
    const QRectF rect(frame.Left, frame.Top, frame.Width, frame.Height);
    // A frame type outside the three shapes draws nothing, but the pen and brush set above stay on
    // the painter.
    switch (frame.FrameType) {
        case render::FrameShape::dfSquare:
            painter.drawRect(rect);
            break;
        case render::FrameShape::dfRound:
            painter.drawRoundedRect(rect, frame.Corner, frame.Corner);
            break;
        case render::FrameShape::dfEllipse:
            painter.drawEllipse(rect);
            break;
    }
}

void paintText(QPainter& painter, const QRectF& rect, bool autoSize, const render::FontSpec& font,
               const std::string& text) {
    painter.setFont(toQFont(font));
    painter.setPen(toQColor(font.colour));
    const QString shown = fromCp1252(text);
    // Auto-sized text is not clipped, and its baseline sits one ascent below the top of the box.
    // Fixed-size text is clipped to its box by the painter's clip rectangle, and save/restore
    // keeps that clip from reaching later items.
    if (autoSize) {
        painter.drawText(rect.topLeft() + QPointF(0, painter.fontMetrics().ascent()), shown);
    } else {
        painter.save();
        painter.setClipRect(rect);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, shown);
        painter.restore();
    }
}

}  // namespace

QFont toQFont(const render::FontSpec& font) {
    QFont qfont(fromCp1252(font.name));
    qfont.setStyleHint(QFont::TypeWriter);
    // A non-zero height is used as a pixel size, with its sign dropped, so -13 and 13 both give 13
    // pixels. Only when the height is zero does the point size count, and it is 8 when not
    // positive.
    if (font.height != 0) {
        qfont.setPixelSize(std::abs(font.height));
    } else {
        qfont.setPointSize(font.size > 0 ? font.size : 8);
    }
    qfont.setBold(font.style & render::fsBold);
    qfont.setItalic(font.style & render::fsItalic);
    qfont.setUnderline(font.style & render::fsUnderline);
    qfont.setStrikeOut(font.style & render::fsStrikeOut);
    return qfont;
}

void paintPage(QPainter& painter, const render::Page& page, double scale) {
    painter.save();
    // The scale covers everything drawn below, and the restore at the end takes it off again,
    // leaving the caller's painter as it was.
    painter.scale(scale, scale);
    painter.fillRect(QRectF(0, 0, page.widthPixels(), page.heightPixels()), Qt::white);
    for (const render::Frame& frame : page.frames) paintFrame(painter, frame);
    for (const render::Line& line : page.lines) {
        painter.setPen(QPen(toQColor(line.PenColor), line.PenWidth, toPenStyle(line.PenStyle)));
        painter.drawLine(line.X1, line.Y1, line.X2, line.Y2);
    }
    for (const render::Logo& logo : page.logos) {
        // A logo is skipped when it has no picture or when its buffer is not exactly
        // width×height×4 bytes. For example, a 10×5 picture needs 200 bytes. The QImage is built
        // on that buffer without copying it and is drawn before the buffer can go away.
        if (!logo.Picture ||
            logo.Picture->rgba.size() !=
                static_cast<std::size_t>(logo.Picture->width) * logo.Picture->height * 4) {
            continue;
        }
        QImage image(reinterpret_cast<const uchar*>(logo.Picture->rgba.data()), logo.Picture->width,
                     logo.Picture->height, static_cast<qsizetype>(logo.Picture->width) * 4,
                     QImage::Format_RGBA8888);
        painter.drawImage(QRectF(logo.Left, logo.Top, logo.Width, logo.Height), image);
    }
    for (const render::Field& field : page.fields) {
        // Invisible fields and fields with no data are skipped; text objects are skipped only when
        // they are invisible.
        if (!field.Visible || field.Data.empty()) continue;
        paintText(painter, QRectF(field.Left, field.Top, field.Width, field.Height), field.AutoSize,
                  field.Font, field.Data);
    }
    for (const render::TextObject& text : page.texts) {
        if (!text.Visible) continue;
        paintText(painter, QRectF(text.Left, text.Top, text.Width, text.Height), text.AutoSize,
                  text.Font, text.Text);
    }
    painter.restore();
}

QImage renderPage(const render::Page& page, double scale) {
    // Each side is rounded, so an 800×600 page at scale 0.5 gives a 400×300 image. expandedTo
    // keeps an empty page or a tiny scale at a 1×1 image, which is still valid.
    const QSize size(static_cast<int>(std::lround(page.widthPixels() * scale)),
                     static_cast<int>(std::lround(page.heightPixels() * scale)));
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, scale);
    return image;
}

}  // namespace vellumark::gui
