#include "core/export/document_outputs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/common/cp1252.h"
#include "core/common/module_loader.h"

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
    auto open = common::moduleFunction<OpenSheetWriter>(kSheetModule, kOpenSheetWriterEntry);
    if (!open) return open.error();
    std::unique_ptr<SheetWriter> sheet;
    (*open)(SheetOptions{.path = path,
                         .workDirectory = workDirectory.string(),
                         .sheetName = std::string(kSpreadsheetSheetName),
                         .fontName = common::cp1252ToUtf8(font.name),
                         .fontSize = font.size},
            sheet);
    if (!sheet) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Arquivo " + path.string() + " não pode ser criado.");
    }
    return std::unique_ptr<SpreadsheetOutput>(
        new SpreadsheetOutput(path, std::move(sheet), rowLimit));
}

common::Status SpreadsheetOutput::failure(const std::string& reason) const {
    return common::makeError(common::ErrorCode::kIo, incompleteFileMessage(path_, reason));
}

common::Status SpreadsheetOutput::writeCell(long row, const RowCell& cell, int shift) {
    if (cell.value.empty()) return common::Ok{};
    const auto sheetRow = static_cast<std::uint32_t>(row - 1);
    const auto sheetColumn = static_cast<std::uint16_t>(cell.column + shift - 1);
    std::optional<std::string> error;
    // A "C" value of digits and points stays text, as the template asks; any other value
    // that reads as a number is one, as the sheet reads what is typed into it.
    std::optional<double> number;
    if (cell.type != kTextCell && !(cell.type == 'C' && digitsAndPoints(cell.value))) {
        number = numberIn(cell.value);
    }
    if (number) {
        error = sheet_->writeNumber(sheetRow, sheetColumn, *number);
    } else {
        utf8_.clear();
        common::appendCp1252AsUtf8(utf8_, cell.value);
        error = sheet_->writeString(sheetRow, sheetColumn, utf8_.c_str());
    }
    if (error) return failure(*error);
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
    const std::unique_ptr<SheetWriter> sheet = std::move(sheet_);
    if (!sheet) return common::Ok{};  // finished already
    if (std::optional<std::string> error = sheet->close()) return failure(*error);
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
