#pragma once
// What printing needs of a printer: text jobs written line by line in the print font, and
// printer documents whose pages are drawn. The Qt printer implements it; so can a PDF file or
// a test. Every call may fail with the printer's own message.
#include <string_view>

#include "core/annotations/bitmap.h"
#include "core/common/result.h"
#include "core/render/page_model.h"

namespace vellumark::print {

class PrintDevice {
  public:
    virtual ~PrintDevice() = default;

    // A text job is one printer document. Lines start at the left edge of the printable area
    // and follow one another at the font's height; a new sheet starts when the next line does
    // not fit. Lines are Windows-1252 and never wrapped.
    virtual common::Status beginTextJob() = 0;
    virtual common::Status printTextLine(std::string_view line, bool bold) = 0;
    virtual common::Status endTextJob() = 0;

    // A printer document of drawn pages; it starts on its first page.
    virtual common::Status beginDocument() = 0;
    virtual common::Status newPage() = 0;
    // The page of the open document being drawn, from 1.
    virtual int pageNumber() const = 0;
    virtual common::Status endDocument() = 0;

    // Draws on the current page of the open document: the page model as the window shows it,
    // or the page as an image with the drawing `overlay` (when given) combined into it,
    // stretched over the printable area.
    virtual common::Status drawPage(const render::Page& page) = 0;
    virtual common::Status drawPageImage(const render::Page& page,
                                         const annotations::Bitmap* overlay) = 0;

    // Drops whatever job or document is open after a failure; nothing more reaches the
    // printer.
    virtual void abort() = 0;
};

}  // namespace vellumark::print
