#include "core/export/document_outputs.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/common/cp1252.h"

namespace vellumark::exporting {
namespace {

std::vector<std::string> keptLines(const render::PageDisplayLines& lines, bool removeBlankLines) {
    std::vector<std::string> kept = pageLines(lines);
    if (removeBlankLines) std::erase_if(kept, [](const std::string& l) { return isBlankLine(l); });
    return kept;
}

// A converted "N", "D" or "F" value that is a plain decimal number.
std::optional<double> numberIn(const std::string& value) {
    if (value.empty() || value.find_first_not_of("+-.0123456789") != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end != value.c_str() + value.size() || errno != 0 || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

common::Status WordOutput::writeRow(const ExportRow& row) {
    return writer_.addParagraph(row.text);
}

common::Result<PageWritten> WordOutput::writePage(const render::PageDisplayLines& lines,
                                                  bool removeBlankLines) {
    if (!firstPage_) writer_.breakPage();
    firstPage_ = false;
    for (const std::string& line : keptLines(lines, removeBlankLines)) {
        if (auto added = writer_.addParagraph(line); !added) return added.error();
    }
    if (auto added = writer_.addParagraph(""); !added) return added.error();
    return PageWritten{};
}

common::Result<std::unique_ptr<SpreadsheetOutput>> SpreadsheetOutput::create(
    const std::filesystem::path& path, const std::filesystem::path& workDirectory,
    const render::FontSpec& font, long rowLimit) {
    std::unique_ptr<SpreadsheetOutput> output(
        new SpreadsheetOutput(path, workDirectory.string(), rowLimit));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = output->tmpdir_.data();
    options.use_zip64 = LXW_TRUE;
    output->workbook_ = workbook_new_opt(path.c_str(), &options);
    if (output->workbook_ == nullptr) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Arquivo " + path.string() + " não pode ser criado.");
    }
    output->sheet_ =
        workbook_add_worksheet(output->workbook_, std::string(kSpreadsheetSheetName).c_str());
    output->format_ = workbook_add_format(output->workbook_);
    if (output->sheet_ == nullptr || output->format_ == nullptr) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Arquivo " + path.string() + " não pode ser criado.");
    }
    format_set_font_name(output->format_, common::cp1252ToUtf8(font.name).c_str());
    format_set_font_size(output->format_, font.size);
    return output;
}

SpreadsheetOutput::~SpreadsheetOutput() {
    // An export that stopped leaves no workbook behind.
    if (workbook_ != nullptr) lxw_workbook_free(workbook_);
}

common::Status SpreadsheetOutput::failure(int error) const {
    return common::makeError(
        common::ErrorCode::kIo,
        incompleteFileMessage(path_, lxw_strerror(static_cast<lxw_error>(error))));
}

common::Status SpreadsheetOutput::writeCell(long row, const RowCell& cell) {
    if (cell.value.empty()) return common::Ok{};
    const auto sheetRow = static_cast<lxw_row_t>(row - 1);
    const auto sheetColumn = static_cast<lxw_col_t>(cell.column - 1);
    lxw_error error = LXW_NO_ERROR;
    std::optional<double> number;
    if (cell.type != 'C') number = numberIn(cell.value);
    if (number) {
        error = worksheet_write_number(sheet_, sheetRow, sheetColumn, *number, format_);
    } else {
        error = worksheet_write_string(sheet_, sheetRow, sheetColumn,
                                       common::cp1252ToUtf8(cell.value).c_str(), format_);
    }
    if (error != LXW_NO_ERROR) return failure(error);
    return common::Ok{};
}

common::Status SpreadsheetOutput::writeRow(const ExportRow& row) {
    // Rows past the sheet are lost quietly, as only whole pages check the limit.
    if (nextRow_ <= rowLimit_) {
        for (const RowCell& cell : row.cells) {
            if (auto written = writeCell(nextRow_, cell); !written) return written;
        }
    }
    ++nextRow_;
    return common::Ok{};
}

common::Result<PageWritten> SpreadsheetOutput::writePage(const render::PageDisplayLines& lines,
                                                         bool removeBlankLines) {
    for (const std::string& line : keptLines(lines, removeBlankLines)) {
        if (nextRow_ > rowLimit_) return PageWritten{true};
        if (auto written = writeCell(nextRow_, RowCell{1, line, 'C'}); !written) {
            return written.error();
        }
        ++nextRow_;
    }
    return PageWritten{};
}

common::Status SpreadsheetOutput::finish() {
    lxw_workbook* workbook = std::exchange(workbook_, nullptr);
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) return failure(error);
    return common::Ok{};
}

common::Result<PageWritten> PdfOutput::writePage(const render::PageDisplayLines& lines,
                                                 bool /*removeBlankLines*/) {
    std::optional<render::FindMark> noMark;
    const render::GraphicPage drawn = render::buildGraphicPage(lines, input_, noMark);
    writer_.setMaxPages(writer_.MaxPages() + 1);
    writer_.AddDFPage(drawn.page);
    pagePending_ = true;
    return PageWritten{};
}

common::Status PdfOutput::finish() {
    if (!pagePending_) return common::Ok{};
    auto saved = writer_.SaveToFile(path_);
    if (!saved) {
        return common::makeError(common::ErrorCode::kIo,
                                 incompleteFileMessage(path_, saved.error().message));
    }
    return common::Ok{};
}

}  // namespace vellumark::exporting
