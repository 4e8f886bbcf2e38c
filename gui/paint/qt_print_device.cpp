/*
 * Prints report pages and plain text lines on a QPrinter, or, when the printer is set to PDF,
 * writes them through QPdfWriter into a file of the program's own, laid out as the printer is.
 * Each document runs startDocument, then its sheets and pages, then closeDocument, and finish ends
 * the run. On a printer each document is its own painter session. In PDF mode the painter stays
 * active across documents, so they all append to one file. A write failure, kept by PdfFileDevice,
 * removes the file and is stored in lostPdf_, so every later document fails with it too.
 */
#include "gui/paint/qt_print_device.h"

#include <QFile>
#include <QFontMetricsF>
#include <QIODevice>
#include <QImage>
#include <QPdfWriter>
#include <algorithm>
#include <optional>

#include "core/common/output_path.h"
#include "core/common/version.h"
#include "core/export/output_file.h"
#include "gui/paint/page_painter.h"
#include "gui/paint/qt_conversions.h"

namespace vellumark::gui {
namespace {

// The page model's pixel density. A 600 dpi printer gives pageScale a starting scale of 6.25.
constexpr double kModelPixelsPerInch = 96.0;

common::Error printFailure(const QString& message) {
    return common::makeError(common::ErrorCode::kIo, message.toStdString());
}

}  // namespace

// The PDF file as Qt's writer sees it: every write goes through the export's output file,
// whose first failure is kept, since the writer does not look at what its writes return.
class PdfFileDevice final : public QIODevice {
  public:
    // The device opens itself write-only as it is built, so the writer can write at once.
    explicit PdfFileDevice(exporting::OutputFile file) : file_(std::move(file)) {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    // The first failure of a write, or of the final close.
    common::Status status() const { return failure_ ? common::Status(*failure_) : common::Ok{}; }
    // A failure on close is kept only when no write failed before it, so status() always reports
    // the first failure.
    common::Status closeFile() {
        if (auto closed = file_.close(); !closed && !failure_) failure_ = closed.error();
        return status();
    }
    const std::filesystem::path& path() const { return file_.path(); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // Once a write has failed, every later write fails too without touching the file.
        if (failure_) return -1;
        if (auto written = file_.write(std::string_view(data, static_cast<std::size_t>(size)));
            !written) {
            failure_ = written.error();
            return -1;
        }
        return size;
    }

  private:
    exporting::OutputFile file_;
    std::optional<common::Error> failure_;
};

// Turns the drawing into an ARGB layer. Pixels equal to the transparent colour become fully
// transparent and all others fully opaque. A non-positive size, or a pixel count other than
// width×height, gives a null image, and the overlay is then left out.
QImage drawingLayer(const annotations::Bitmap& drawing) {
    if (drawing.width <= 0 || drawing.height <= 0 ||
        drawing.pixels.size() !=
            static_cast<std::size_t>(drawing.width) * static_cast<std::size_t>(drawing.height)) {
        return {};
    }
    QImage layer(drawing.width, drawing.height, QImage::Format_ARGB32);
    // Only the RGB bytes are compared: the top byte is masked off here and on every pixel.
    const annotations::Rgb transparent = drawing.transparentColour() & 0xFFFFFF;
    for (int y = 0; y < drawing.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < drawing.width; ++x) {
            const annotations::Rgb pixel = drawing.at(x, y) & 0xFFFFFF;
            // For example, the pixel 0x123456 becomes 0xFF123456 when it is not the transparent
            // colour.
            line[x] = pixel == transparent ? 0u : 0xFF000000u | pixel;
        }
    }
    return layer;
}

QtPrintDevice::QtPrintDevice(QPrinter& printer, const QFont& printFont, bool replacePdf)
    : printer_(printer), printFont_(printFont), replacePdf_(replacePdf) {
    // A PDF printed from here names the program that made it, as the exported ones do.
    printer_.setCreator(QString::fromUtf8(common::kProductAndVersion));
}

QtPrintDevice::~QtPrintDevice() {
    // Ends a painting that is still active, for instance when a run is left without finish.
    if (painter_ && painter_->isActive()) painter_->end();
}

bool QtPrintDevice::toPdf() const {
    return printer_.outputFormat() == QPrinter::PdfFormat;
}

// The writer while a PDF file is open, and the printer otherwise.
QPagedPaintDevice& QtPrintDevice::target() {
    if (pdfWriter_) return *pdfWriter_;
    return printer_;
}

QRectF QtPrintDevice::printableArea() {
    if (pdfWriter_) return pdfWriter_->pageLayout().paintRectPixels(pdfWriter_->resolution());
    return printer_.pageRect(QPrinter::DevicePixel);
}

// At the printer's resolution, made smaller only when the page would not fit the sheet.
double QtPrintDevice::pageScale(const render::Page& page) {
    const QRectF area = printableArea();
    // Example: a 600 dpi printer, a page 816 pixels wide and an area 4800 pixels wide give
    // min(6.25, 4800/816) ≈ 5.88.
    double scale = printer_.resolution() / kModelPixelsPerInch;
    if (page.widthPixels() > 0) scale = std::min(scale, area.width() / page.widthPixels());
    if (page.heightPixels() > 0) scale = std::min(scale, area.height() / page.heightPixels());
    return scale;
}

common::Status QtPrintDevice::printerError(const QString& what) const {
    const QString where = toPdf() ? printer_.outputFileName() : printer_.printerName();
    return printFailure(what + QStringLiteral(" (") + where + QStringLiteral(")"));
}

// A PDF file goes through Qt's PDF writer into a file of ours, laid out as the printer is.
common::Status QtPrintDevice::beginPainting() {
    painter_ = std::make_unique<QPainter>();
    // On a real printer the painter begins on the printer itself, and no file is involved.
    if (!toPdf()) {
        if (painter_->begin(&printer_)) return common::Ok{};
        painter_.reset();
        return printerError(QStringLiteral("A impressora não aceitou o trabalho"));
    }
    const std::filesystem::path path = QFile::encodeName(printer_.outputFileName()).toStdString();
    // If this step fails, its status is returned as it is and no file is opened.
    if (auto way = common::makeWayForOutput(path, replacePdf_); !way) {
        painter_.reset();
        return way;
    }
    auto file = exporting::OutputFile::open(path, exporting::OpenMode::kCreate);
    if (!file) {
        painter_.reset();
        return file.error();
    }
    pdfFile_ = std::make_unique<PdfFileDevice>(std::move(file).value());
    // The title, creator, resolution and layout are copied from the printer so the file matches
    // what was chosen for it.
    pdfWriter_ = std::make_unique<QPdfWriter>(pdfFile_.get());
    pdfWriter_->setTitle(printer_.docName());
    pdfWriter_->setCreator(printer_.creator());
    pdfWriter_->setResolution(printer_.resolution());
    pdfWriter_->setPageLayout(printer_.pageLayout());
    // pdfWritten also catches a write failure that happened while the painter began.
    if (painter_->begin(pdfWriter_.get())) return pdfWritten();
    painter_.reset();
    // Deletes the file just created and records the interruption in lostPdf_.
    removePdf();
    return printerError(QStringLiteral("Não foi possível criar o arquivo PDF"));
}

// The PDF file's first write failure; the file is then removed, and the run's later
// documents fail alike rather than start a file without the pages before them.
common::Status QtPrintDevice::pdfWritten() {
    if (!pdfFile_) return common::Ok{};
    common::Status written = pdfFile_->status();
    if (!written) {
        lostPdf_ = written.error();
        // abort ends the painter and calls removePdf. The failure stored just above keeps
        // removePdf's general message from replacing it.
        abort();
    }
    return written;
}

void QtPrintDevice::removePdf() {
    if (!pdfFile_) return;
    // The general message is used only when no more specific failure was stored first.
    if (!lostPdf_) {
        lostPdf_ = printFailure(QStringLiteral("A impressão foi interrompida e o arquivo ") +
                                printer_.outputFileName() + QStringLiteral(" foi removido"));
    }
    const std::filesystem::path path = pdfFile_->path();
    // The close result is ignored because the file is deleted anyway. A failed removal is not
    // reported either.
    static_cast<void>(pdfFile_->closeFile());
    pdfWriter_.reset();
    pdfFile_.reset();
    documentSheets_.clear();  // they went with the file
    // Only what this device created and could not finish.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

common::Status QtPrintDevice::startDocument() {
    if (documentOpen_) return printerError(QStringLiteral("Documento já aberto na impressora"));
    // On a printer, closeDocument resets the painter, so an active painter here means a PDF run
    // moving on to its next document.
    if (painter_ && painter_->isActive()) {
        // A PDF run appends the document from a new sheet.
        if (!target().newPage())
            return printerError(QStringLiteral("A impressora recusou a página"));
        if (auto written = pdfWritten(); !written) return written;
    } else if (lostPdf_) {
        return *lostPdf_;
    } else if (auto begun = beginPainting(); !begun) {
        return begun;
    }
    documentOpen_ = true;
    pageInDocument_ = 1;
    lineTop_ = 0;
    // The font is tied to the device, so the metrics below come in device pixels. The ascent
    // places the baseline, the height decides whether a line fits, and the line spacing advances
    // to the next line.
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
    documentOpen_ = false;
    // The sheet count of the document just closed, kept for the run.
    documentSheets_.push_back(pageInDocument_);
    // In PDF mode the painter stays active for the next document, and only the writes are checked.
    if (toPdf()) return pdfWritten();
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
    // The printer's error state is checked only on a real printer; a PDF's failure shows in
    // pdfWritten below.
    if (!target().newPage() || (!toPdf() && printer_.printerState() == QPrinter::Error)) {
        return printerError(QStringLiteral("A impressora recusou a página"));
    }
    if (auto written = pdfWritten(); !written) return written;
    ++pageInDocument_;
    lineTop_ = 0;
    return common::Ok{};
}

common::Status QtPrintDevice::beginTextJob() {
    return startDocument();
}

common::Status QtPrintDevice::printTextLine(std::string_view line, bool bold) {
    if (!documentOpen_)
        return printerError(QStringLiteral("Nenhum documento aberto na impressora"));
    const double height = printableArea().height();
    // A sheet holds at least one line, however large the font.
    if (lineTop_ > 0 && lineTop_ + lineHeight_ > height) {
        if (auto sheet = startSheet(); !sheet) return sheet;
    }
    // An empty line draws nothing but still takes its line spacing.
    if (!line.empty()) {
        painter_->setFont(bold ? boldFont_ : plainFont_);
        painter_->setPen(Qt::black);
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
    // Drawn at the same scale drawPageImage uses, so both print the same page at the same size.
    paintPage(*painter_, page, pageScale(page));
    return common::Ok{};
}

// The page is drawn at the printer's resolution as in graphic mode, not a screen-sized picture
// stretched over the sheet; the drawing, screen pixels by nature, is scaled over it alike.
common::Status QtPrintDevice::drawPageImage(const render::Page& page,
                                            const annotations::Bitmap* overlay) {
    if (!documentOpen_)
        return printerError(QStringLiteral("Nenhum documento aberto na impressora"));
    const double scale = pageScale(page);
    paintPage(*painter_, page, scale);
    // With no overlay, or one drawingLayer rejects, only the page is printed.
    const QImage layer = overlay != nullptr ? drawingLayer(*overlay) : QImage();
    if (layer.isNull()) return common::Ok{};
    painter_->save();
    painter_->scale(scale, scale);
    // The clip keeps a drawing larger than the page from spilling past the page's scaled area.
    painter_->setClipRect(QRectF(0, 0, page.widthPixels(), page.heightPixels()));
    painter_->drawImage(QPointF(0, 0), layer);
    painter_->restore();
    return common::Ok{};
}

void QtPrintDevice::abort() {
    documentOpen_ = false;
    if (painter_) {
        // Only a real printer's job is aborted; in PDF mode removePdf below deletes the unfinished
        // file.
        if (!toPdf()) printer_.abort();
        if (painter_->isActive()) painter_->end();
        painter_.reset();
    }
    removePdf();
}

common::Status QtPrintDevice::finish() {
    // A document left open is closed first, and its failure stops the finish.
    if (documentOpen_) {
        if (auto closed = closeDocument(); !closed) return closed;
    }
    // With no painter there is nothing left to end, as after an abort or a failed begin.
    if (!painter_) return common::Ok{};
    const bool ended = painter_->end();
    painter_.reset();
    if (pdfFile_) {
        common::Status written = pdfFile_->closeFile();
        // The file may close cleanly while the painter failed to end; that still counts as a
        // failure, and the file is removed.
        if (written && !ended) {
            written = printerError(QStringLiteral("Não foi possível gravar o arquivo PDF"));
        }
        if (!written) {
            lostPdf_ = written.error();
            removePdf();
            return written;
        }
        pdfWriter_.reset();
        pdfFile_.reset();
        return common::Ok{};
    }
    if (!ended) return printerError(QStringLiteral("Não foi possível gravar o arquivo PDF"));
    return common::Ok{};
}

}  // namespace vellumark::gui
