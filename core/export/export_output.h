#pragma once
// One output of an export: the engine hands it rows (template header, template rows, hit
// lines) and whole pages; each target writes them its own way. Texts are Windows-1252.
#include <string>
#include <vector>

#include "core/common/result.h"
#include "core/export/template_rows.h"
#include "core/render/display_lines.h"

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
    // A whole page without a template. `lines` are the page's masked display lines.
    virtual common::Result<PageWritten> writePage(const render::PageDisplayLines& lines,
                                                  bool removeBlankLines) = 0;
    // Completes the output; nothing is complete before this returns Ok.
    virtual common::Status finish() = 0;
};

// The display lines of a page, in order.
std::vector<std::string> pageLines(const render::PageDisplayLines& lines);

}  // namespace vellumark::exporting
