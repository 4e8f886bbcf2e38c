#pragma once
// The word-processor, spreadsheet and PDF targets of an export.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/export/docx_writer.h"
#include "core/export/export_output.h"
#include "core/export/pdf_converter.h"
#include "core/export/sheet_writer.h"
#include "core/render/graphic_page.h"

namespace vellumark::exporting {

// Rows a spreadsheet holds.
inline constexpr long kMaxSpreadsheetRows = 1048576;
inline constexpr std::string_view kSpreadsheetSheetName = "DADOS Vellumark";
inline constexpr std::string_view kSpreadsheetLimitMessage =
    "Relatório é maior que a capacidade do Excel. Abortando a operação. O relatório será "
    "exibido até o limite de 1.048.576 linhas suportado pelo Excel.";

// Rows and lines become paragraphs; a whole page its lines as stored (blank ones dropped on
// request) and one empty paragraph, each page after the first starting on a new page. A
// special-search run puts a heading paragraph "Período: NAME" before each period's rows.
class WordOutput : public ExportOutput {
  public:
    explicit WordOutput(DocxWriter writer) : writer_(std::move(writer)) {}
    common::Status writeRow(const ExportRow& row) override;
    common::Result<PageWritten> writePage(const render::PageText& page,
                                          bool removeBlankLines) override;
    common::Status beginPeriod(const std::string& name) override;
    common::Status finish() override { return writer_.finish(); }

  private:
    DocxWriter writer_;
    bool firstPage_ = true;
};

// One sheet, "DADOS Vellumark", written row by row in constant memory; every cell in the
// given font; a whole page one line as stored per row, as text. In a special-search run the
// first column names the period of each row ("Período" over a template header) and the
// rows' own cells move one column right. Without finish() no file is written.
class SpreadsheetOutput : public ExportOutput {
  public:
    // `rowLimit` is the sheet's capacity (tests pass a small one).
    static common::Result<std::unique_ptr<SpreadsheetOutput>> create(
        const std::filesystem::path& path, const std::filesystem::path& workDirectory,
        const render::FontSpec& font, long rowLimit = kMaxSpreadsheetRows);

    bool wantsCells() const override { return true; }
    common::Status writeRow(const ExportRow& row) override;
    common::Result<PageWritten> writePage(const render::PageText& page,
                                          bool removeBlankLines) override;
    common::Status beginPeriod(const std::string& name) override;
    common::Status finish() override;

  private:
    SpreadsheetOutput(std::filesystem::path path, std::unique_ptr<SheetWriter> sheet, long rowLimit)
        : path_(std::move(path)), sheet_(std::move(sheet)), rowLimit_(rowLimit) {}
    // `cell` lands `shift` columns right of its own.
    common::Status writeCell(long row, const RowCell& cell, int shift);
    common::Status failure(const std::string& reason) const;

    std::filesystem::path path_;
    std::unique_ptr<SheetWriter> sheet_;  // null once finished
    long rowLimit_;
    long nextRow_ = 1;  // from 1, as the sheet counts
    std::optional<std::string> period_;
    // Reused from line to line and cell to cell: a page's rows allocate nothing of their own.
    ExportRow lineRow_{{}, {RowCell{1, {}, kTextCell}}};
    std::string utf8_;
};

// Each page laid out as graphic mode draws it and handed to the PDF writer; the document is
// saved by finish() when at least one page was given.
class PdfOutput : public ExportOutput {
  public:
    PdfOutput(std::filesystem::path path, render::GraphicPageInput input)
        : path_(std::move(path)), input_(std::move(input)), writer_(metrics_) {}
    common::Status writeRow(const ExportRow&) override { return common::Ok{}; }
    common::Result<PageWritten> writePage(const render::PageText&, bool) override {
        return PageWritten{};
    }
    common::Status writeDrawnPage(const render::PageDisplayLines& lines) override;
    common::Status finish() override;

  private:
    std::filesystem::path path_;
    render::GraphicPageInput input_;
    render::FixedPitchFontMetrics metrics_;
    TDF6toPDFConverter writer_;
    bool pagePending_ = false;
};

}  // namespace vellumark::exporting
