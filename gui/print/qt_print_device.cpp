/*
 * Prints over one QPainter on the caller's QPrinter. startDocument opens a document and
 * closeDocument closes it. For a printer, each document begins and ends its own painter, and so
 * its own job. For a PDF file, the painter stays active between documents, so each new document
 * goes on the next sheet and finish ends the file. startSheet counts the sheets of the open
 * document. closeDocument appends that count to documentSheets_.
 */
#include "gui/print/qt_print_device.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>

#include "gui/print/page_painter.h"
#include "gui/print/qt_conversions.h"

namespace vellumark::gui {
namespace {

// The resolution the page model is drawn at; its ratio to the printer's gives the scale, e.g. a
// 600 dpi printer draws at 6.25.
constexpr double kModelPixelsPerInch = 96.0;

common::Error printFailure(const QString& message) {
    return common::makeError(common::ErrorCode::kIo, message.toStdString());
}

}  // namespace

// Renders the page at scale 1, then makes opaque every overlay pixel whose RGB differs from the
// transparent colour. An overlay with no size, or whose pixel count is not width × height, is
// ignored. Only the overlap of the two sizes is copied.
QImage pageImageWithDrawing(const render::Page& page, const annotations::Bitmap* overlay) {
    QImage image = renderPage(page, 1.0);
    if (overlay == nullptr || overlay->width <= 0 || overlay->height <= 0 ||
        overlay->pixels.size() !=
            static_cast<std::size_t>(overlay->width) * static_cast<std::size_t>(overlay->height)) {
        return image;
    }
    // Alpha bits are masked off on both sides, so only RGB is compared.
    const annotations::Rgb transparent = overlay->transparentColour() & 0xFFFFFF;
    const int width = std::min(image.width(), overlay->width);
    const int height = std::min(image.height(), overlay->height);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const annotations::Rgb pixel = overlay->at(x, y) & 0xFFFFFF;
            if (pixel != transparent) line[x] = 0xFF000000u | pixel;
        }
    }
    return image;
}

QtPrintDevice::QtPrintDevice(QPrinter& printer, QFont printFont)
    : printer_(printer), printFont_(std::move(printFont)) {}

// Ends a painter still active at destruction, e.g. when finish or abort was never called.
QtPrintDevice::~QtPrintDevice() {
    if (painter_ && painter_->isActive()) painter_->end();
}

bool QtPrintDevice::toPdf() const {
    return printer_.outputFormat() == QPrinter::PdfFormat;
}

common::Status QtPrintDevice::printerError(const QString& what) const {
    const QString where = toPdf() ? printer_.outputFileName() : printer_.printerName();
    return printFailure(what + QStringLiteral(" (") + where + QStringLiteral(")"));
}

// An active painter means a PDF run is continuing, so only a new sheet is needed; otherwise a
// fresh painter begins on the printer.
common::Status QtPrintDevice::startDocument() {
    if (documentOpen_) return printerError(QStringLiteral("Documento já aberto na impressora"));
    if (painter_ && painter_->isActive()) {
        // A PDF run appends the document from a new sheet.
        if (!printer_.newPage())
            return printerError(QStringLiteral("A impressora recusou a página"));
    } else {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) {
            // A painter that failed to begin is dropped, so the next document tries afresh.
            painter_.reset();
            return printerError(toPdf() ? QStringLiteral("Não foi possível criar o arquivo PDF")
                                        : QStringLiteral("A impressora não aceitou o trabalho"));
        }
    }
    documentOpen_ = true;
    pageInDocument_ = 1;
    lineTop_ = 0;
    // The font is resolved for the painter's device, so its ascent, height and spacing are in
    // device pixels, the same units as pageRect(DevicePixel).
    plainFont_ = QFont(printFont_, painter_->device());
    boldFont_ = plainFont_;
    boldFont_.setBold(true);
    const QFontMetricsF metrics(plainFont_, painter_->device());
    ascent_ = metrics.ascent();
    lineHeight_ = metrics.height();
    lineSpacing_ = metrics.lineSpacing();
    return common::Ok{};
}

common::Status QtPrintDevice::closeDocument() {
    if (!documentOpen_)
        return printerError(QStringLiteral("Nenhum documento aberto na impressora"));
    // The sheet count is recorded before the printer job is ended, so a job that fails to end
    // still has its sheets listed.
    documentOpen_ = false;
    documentSheets_.push_back(pageInDocument_);
    // For a PDF file the painter stays active, so the next document appends to the same file.
    if (toPdf()) return common::Ok{};
    const bool ended = painter_->end();
    painter_.reset();
    if (!ended || printer_.printerState() == QPrinter::Error) {
        return printerError(QStringLiteral("A impressora não concluiu o trabalho"));
    }
    return common::Ok{};
}

common::Status QtPrintDevice::startSheet() {
    if (!documentOpen_)
        return printerError(QStringLiteral("Nenhum documento aberto na impressora"));
    // A refused page or a printer in error state fails here, leaving the page count and lineTop_
    // unchanged.
    if (!printer_.newPage() || printer_.printerState() == QPrinter::Error) {
        return printerError(QStringLiteral("A impressora recusou a página"));
    }
    ++pageInDocument_;
    lineTop_ = 0;
    return common::Ok{};
}

// Text jobs and page documents share the same open, sheet and close steps.
common::Status QtPrintDevice::beginTextJob() {
    return startDocument();
}

common::Status QtPrintDevice::printTextLine(std::string_view line, bool bold) {
    if (!documentOpen_)
        return printerError(QStringLiteral("Nenhum documento aberto na impressora"));
    const double height = printer_.pageRect(QPrinter::DevicePixel).height();
    // A sheet holds at least one line, however large the font.
    if (lineTop_ > 0 && lineTop_ + lineHeight_ > height) {
        if (auto sheet = startSheet(); !sheet) return sheet;
    }
    if (!line.empty()) {
        painter_->setFont(bold ? boldFont_ : plainFont_);
        painter_->setPen(Qt::black);
        // The baseline is the line's top plus the ascent. An empty line draws nothing but still
        // advances lineTop_.
        painter_->drawText(QPointF(0, lineTop_ + ascent_), fromCp1252(line));
    }
    lineTop_ += lineSpacing_;
    return common::Ok{};
}

common::Status QtPrintDevice::endTextJob() {
    return closeDocument();
}

common::Status QtPrintDevice::beginDocument() {
    return startDocument();
}

common::Status QtPrintDevice::newPage() {
    return startSheet();
}

common::Status QtPrintDevice::endDocument() {
    return closeDocument();
}

common::Status QtPrintDevice::drawPage(const render::Page& page) {
    if (!documentOpen_)
        return printerError(QStringLiteral("Nenhum documento aberto na impressora"));
    const QRectF area = printer_.pageRect(QPrinter::DevicePixel);
    // At the printer's resolution, made smaller only when the page would not fit the sheet.
    double scale = printer_.resolution() / kModelPixelsPerInch;
    if (page.widthPixels() > 0) scale = std::min(scale, area.width() / page.widthPixels());
    if (page.heightPixels() > 0) scale = std::min(scale, area.height() / page.heightPixels());
    paintPage(*painter_, page, scale);
    return common::Ok{};
}

common::Status QtPrintDevice::drawPageImage(const render::Page& page,
                                            const annotations::Bitmap* overlay) {
    if (!documentOpen_)
        return printerError(QStringLiteral("Nenhum documento aberto na impressora"));
    const QRectF area = printer_.pageRect(QPrinter::DevicePixel);
    // The image is stretched to the printable area's full width and height, whatever its
    // proportions.
    painter_->drawImage(QRectF(0, 0, area.width(), area.height()),
                        pageImageWithDrawing(page, overlay));
    return common::Ok{};
}

void QtPrintDevice::abort() {
    // The open document is dropped without adding its sheets to documentSheets_.
    documentOpen_ = false;
    if (!painter_) return;
    // Only a printer job is aborted; a PDF run just ends its painter.
    if (!toPdf()) printer_.abort();
    if (painter_->isActive()) painter_->end();
    painter_.reset();
}

// Closes any open document first, which also records its sheets. For a printer, closeDocument has
// already dropped the painter, so only a PDF run reaches the final end.
common::Status QtPrintDevice::finish() {
    if (documentOpen_) {
        if (auto closed = closeDocument(); !closed) return closed;
    }
    if (!painter_) return common::Ok{};
    const bool ended = painter_->end();
    painter_.reset();
    if (!ended) return printerError(QStringLiteral("Não foi possível gravar o arquivo PDF"));
    return common::Ok{};
}

}  // namespace vellumark::gui
