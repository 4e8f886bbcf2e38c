#pragma once
// The print device over a QPrinter: text jobs in the print font, the page model painted at the
// printer's resolution, the page image likewise with its drawing scaled over it. Each document
// is a job of its own on a printer; into a PDF file every document of the run is appended, each
// from a new sheet. The PDF file is created new (never through a link, an existing file only
// when replacing is allowed), every write is checked, and a file left incomplete by a failure
// or an abort is removed.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <optional>
#include <vector>

#include "core/print/print_device.h"

class QPagedPaintDevice;
class QPdfWriter;

namespace vellumark::gui {

class PdfFileDevice;

// The drawing as a layer over the page: its transparent colour (the bottom-left pixel's) lets
// the page through, every other pixel covers it, as the window shows them.
QImage drawingLayer(const annotations::Bitmap& drawing);

class QtPrintDevice final : public print::PrintDevice {
  public:
    // `printer` is set up by the caller (queue or PDF file, paper) and outlives the device;
    // `printFont` is the font of text jobs ("Printer.Cfg"). A PDF file already there is
    // replaced only with `replacePdf`.
    QtPrintDevice(QPrinter& printer, const QFont& printFont, bool replacePdf);
    ~QtPrintDevice() override;

    common::Status beginTextJob() override;
    common::Status printTextLine(std::string_view line, bool bold) override;
    common::Status endTextJob() override;
    common::Status beginDocument() override;
    common::Status newPage() override;
    int pageNumber() const override { return pageInDocument_; }
    common::Status endDocument() override;
    common::Status drawPage(const render::Page& page) override;
    common::Status drawPageImage(const render::Page& page,
                                 const annotations::Bitmap* overlay) override;
    void abort() override;

    // Writes the PDF file of the run whole (nothing for a printer); a failure removes it.
    common::Status finish();
    // The sheets of every document closed so far, in order; none once the PDF file was removed.
    const std::vector<int>& documentSheets() const { return documentSheets_; }

  private:
    bool toPdf() const;
    QPagedPaintDevice& target();
    QRectF printableArea();
    double pageScale(const render::Page& page);
    common::Status beginPainting();
    common::Status pdfWritten();
    void removePdf();
    common::Status startDocument();
    common::Status closeDocument();
    common::Status startSheet();
    common::Status printerError(const QString& what) const;

    QPrinter& printer_;
    QFont printFont_;
    const bool replacePdf_;
    std::unique_ptr<PdfFileDevice> pdfFile_;
    std::unique_ptr<QPdfWriter> pdfWriter_;
    std::unique_ptr<QPainter> painter_;
    bool documentOpen_ = false;
    int pageInDocument_ = 0;
    double lineTop_ = 0;  // where the next text line starts on the sheet
    // The print font on this printer, plain and bold, and its measures; set per document.
    QFont plainFont_;
    QFont boldFont_;
    double ascent_ = 0;
    double lineHeight_ = 0;
    double lineSpacing_ = 0;
    std::vector<int> documentSheets_;
    std::optional<common::Error> lostPdf_;  // why the PDF file of this run was removed
};

}  // namespace vellumark::gui
