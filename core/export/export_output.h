#pragma once
// One output of an export: the engine hands it rows (template header, template rows, hit
// lines) and whole pages as stored; each target writes them its own way. Texts are
// Windows-1252.
#include <string>
#include <vector>

#include "core/common/result.h"
#include "core/export/template_rows.h"
#include "core/render/display_lines.h"
#include "core/render/page_text.h"

namespace vellumark::exporting {

// Why a whole page stopped short: the spreadsheet ran out of rows.
struct PageWritten {
    bool rowLimitReached = false;
};

class ExportOutput {
  public:
    virtual ~ExportOutput() = default;

    // Spreadsheet outputs take the cells of rows; the others take their text.
    virtual bool wantsCells() const { return false; }
    // One row: a text target writes its text and CR LF.
    virtual common::Status writeRow(const ExportRow& row) = 0;
    // A whole page without a template: the page text, masked.
    virtual common::Result<PageWritten> writePage(const render::PageText& page,
                                                  bool removeBlankLines) = 0;
    // A whole page as the window draws it (the PDF target): its masked display lines.
    virtual common::Status writeDrawnPage(const render::PageDisplayLines&) { return common::Ok{}; }
    // The rows that follow come from the period `name` (Windows-1252) of a special-search run.
    virtual common::Status beginPeriod(const std::string& /*name*/) { return common::Ok{}; }
    // Completes the output; nothing is complete before this returns Ok.
    virtual common::Status finish() = 0;
};

}  // namespace vellumark::exporting
