#include "core/export/document_outputs.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/common/cp1252.h"

namespace vellumark::exporting {
namespace {

constexpr std::string_view kPeriodHeading = "Período";

// Calls `write` with each line of the page that goes out, until one fails.
template <class Write>
common::Status forEachKeptLine(const render::PageText& page, bool removeBlankLines, Write write) {
    for (std::size_t i = 0; i < page.lineCount(); ++i) {
        const std::string_view line = page.line(i);
        if (removeBlankLines && isBlankLine(line)) continue;
        if (auto written = write(line); !written) return written;
    }
    return common::Ok{};
}

// Only digits and points: the value the template keeps as text.
bool digitsAndPoints(const std::string& value) {
    return !value.empty() && value.find_first_not_of(".0123456789") == std::string::npos;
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

common::Result<PageWritten> WordOutput::writePage(const render::PageText& page,
                                                  bool removeBlankLines) {
    if (!firstPage_) writer_.breakPage();
    firstPage_ = false;
    auto added = forEachKeptLine(page, removeBlankLines, [this](std::string_view line) {
        return writer_.addParagraph(line);
    });
    if (!added) return added.error();
    if (auto ended = writer_.addParagraph(""); !ended) return ended.error();
    return PageWritten{};
}

common::Status WordOutput::beginPeriod(const std::string& name) {
    // A period after the first starts on a page of its own, its pages following the heading.
    if (!firstPage_) writer_.breakPage();
    firstPage_ = true;
    return writer_.addParagraph(common::utf8ToCp1252(std::string(kPeriodHeading)) + ": " + name);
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

common::Status SpreadsheetOutput::writeCell(long row, const RowCell& cell, int shift) {
    if (cell.value.empty()) return common::Ok{};
    const auto sheetRow = static_cast<lxw_row_t>(row - 1);
    const auto sheetColumn = static_cast<lxw_col_t>(cell.column + shift - 1);
    lxw_error error = LXW_NO_ERROR;
    // A "C" value of digits and points stays text, as the template asks; any other value
    // that reads as a number is one, as the sheet reads what is typed into it.
    std::optional<double> number;
    if (cell.type != kTextCell && !(cell.type == 'C' && digitsAndPoints(cell.value))) {
        number = numberIn(cell.value);
    }
    if (number) {
        error = worksheet_write_number(sheet_, sheetRow, sheetColumn, *number, format_);
    } else {
        utf8_.clear();
        common::appendCp1252AsUtf8(utf8_, cell.value);
        error = worksheet_write_string(sheet_, sheetRow, sheetColumn, utf8_.c_str(), format_);
    }
    if (error != LXW_NO_ERROR) return failure(error);
    return common::Ok{};
}

common::Status SpreadsheetOutput::writeRow(const ExportRow& row) {
    // Rows past the sheet are lost quietly, as only whole pages check the limit.
    if (nextRow_ <= rowLimit_) {
        const int shift = period_ ? 1 : 0;
        // Rows without cells (refused fields, blank lines) stay empty.
        if (period_ && (row.header || !row.cells.empty())) {
            const std::string& first =
                row.header ? common::utf8ToCp1252(std::string(kPeriodHeading)) : *period_;
            if (auto written = writeCell(nextRow_, RowCell{1, first, kTextCell}, 0); !written)
                return written;
        }
        for (const RowCell& cell : row.cells) {
            if (auto written = writeCell(nextRow_, cell, shift); !written) return written;
        }
    }
    ++nextRow_;
    return common::Ok{};
}

common::Result<PageWritten> SpreadsheetOutput::writePage(const render::PageText& page,
                                                         bool removeBlankLines) {
    bool full = false;
    auto written = forEachKeptLine(page, removeBlankLines, [&](std::string_view line) {
        if (full) return common::Status{common::Ok{}};
        lineRow_.cells[0].value.assign(line);
        auto status = writeRow(lineRow_);
        // The sheet is full once its last row is written, whatever follows.
        full = nextRow_ > rowLimit_;
        return status;
    });
    if (!written) return written.error();
    return PageWritten{full};
}

common::Status SpreadsheetOutput::beginPeriod(const std::string& name) {
    period_ = name;
    return common::Ok{};
}

common::Status SpreadsheetOutput::finish() {
    lxw_workbook* workbook = std::exchange(workbook_, nullptr);
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) return failure(error);
    return common::Ok{};
}

common::Status PdfOutput::writeDrawnPage(const render::PageDisplayLines& lines) {
    std::optional<render::FindMark> noMark;
    const render::GraphicPage drawn = render::buildGraphicPage(lines, input_, noMark);
    writer_.setMaxPages(writer_.MaxPages() + 1);
    writer_.AddDFPage(drawn.page);
    pagePending_ = true;
    return common::Ok{};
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
