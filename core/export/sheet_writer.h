#pragma once
// What the spreadsheet output asks of the sheet module, which holds libxlsxwriter (and the
// zip and crypto libraries it brings) and is loaded the first time a spreadsheet is written.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vellumark::exporting {

// One workbook with one sheet, written row by row in constant memory. Each call gives the
// library's reason when it fails; a writer destroyed before `close` leaves no workbook.
class SheetWriter {
  public:
    virtual ~SheetWriter() = default;
    virtual std::optional<std::string> writeNumber(std::uint32_t row, std::uint16_t column,
                                                   double value) = 0;
    virtual std::optional<std::string> writeString(std::uint32_t row, std::uint16_t column,
                                                   const char* utf8) = 0;
    virtual std::optional<std::string> close() = 0;
};

struct SheetOptions {
    std::filesystem::path path;
    std::string workDirectory;  // the library's temporary files
    std::string sheetName;      // UTF-8
    std::string fontName;       // UTF-8
    int fontSize = 0;
};

// The module's one entry, looked up by the name below: `writer` stays null when the workbook
// cannot be made.
using OpenSheetWriter = void(const SheetOptions& options, std::unique_ptr<SheetWriter>& writer);
inline constexpr const char* kOpenSheetWriterEntry = "vellumark_open_sheet_writer";
inline constexpr const char* kSheetModule = "vellumark-sheet.so";

}  // namespace vellumark::exporting
