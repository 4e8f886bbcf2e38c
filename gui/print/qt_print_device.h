#pragma once
// The print device over a QPrinter: text jobs in the print font, the page model painted at the
// printer's resolution, page images stretched over the printable area. Each document is a job
// of its own on a printer; into a PDF file every document of the run is appended, each from a
// new sheet, and the file is written when the run finishes.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <vector>

#include "core/print/print_device.h"

namespace vellumark::gui {

// The page image a print shows: the page painted at its size with the drawing over it, whose
// transparent colour lets the page through, as the window shows them.
QImage pageImageWithDrawing(const render::Page& page, const annotations::Bitmap* overlay);

class QtPrintDevice final : public print::PrintDevice {
  public:
    // `printer` is set up by the caller (queue or PDF file, paper) and outlives the device;
    // `printFont` is the font of text jobs ("Printer.Cfg").
    QtPrintDevice(QPrinter& printer, QFont printFont);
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

    // Ends the PDF file of the run (nothing for a printer).
    common::Status finish();
    // The sheets of every document closed so far, in order.
    const std::vector<int>& documentSheets() const { return documentSheets_; }

  private:
    bool toPdf() const;
    common::Status startDocument();
    common::Status closeDocument();
    common::Status startSheet();
    common::Status printerError(const QString& what) const;

    QPrinter& printer_;
    QFont printFont_;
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
};

}  // namespace vellumark::gui
