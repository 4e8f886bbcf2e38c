// Spreadsheets over libxlsxwriter, as a module: only programs that write one load it and
// the zip and crypto libraries it brings.
#include <xlsxwriter.h>

#include <type_traits>
#include <utility>

#include "core/export/sheet_writer.h"

namespace vellumark::exporting {
namespace {

// LXW_NO_ERROR maps to no reason; any other code maps to the library's message for it.
std::optional<std::string> reasonOf(lxw_error error) {
    if (error == LXW_NO_ERROR) return std::nullopt;
    return std::string(lxw_strerror(error));
}

// Owns the workbook; the worksheet and format belong to it. Copying is deleted so that only one
// object can free the workbook.
class XlsxSheetWriter : public SheetWriter {
  public:
    explicit XlsxSheetWriter(std::string workDirectory) : tmpdir_(std::move(workDirectory)) {}
    ~XlsxSheetWriter() override {
        if (workbook_ != nullptr) lxw_workbook_free(workbook_);
    }
    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;

    // On failure the partly built workbook stays in workbook_ and is freed by the destructor.
    bool open(const SheetOptions& options) {
        lxw_workbook_options settings{};
        // In constant-memory mode libxlsxwriter streams rows through temporary files in tmpdir,
        // which requires rows to be written in ascending order.
        settings.constant_memory = LXW_TRUE;
        // Points into tmpdir_, which lives as long as the writer and is not changed after
        // construction.
        settings.tmpdir = tmpdir_.data();
        settings.use_zip64 = LXW_TRUE;
        // use_zip64 lets the package exceed the classic zip size limits.
        workbook_ = workbook_new_opt(options.path.c_str(), &settings);
        if (workbook_ == nullptr) return false;
        sheet_ = workbook_add_worksheet(workbook_, options.sheetName.c_str());
        format_ = workbook_add_format(workbook_);
        if (sheet_ == nullptr || format_ == nullptr) return false;
        format_set_font_name(format_, options.fontName.c_str());
        format_set_font_size(format_, options.fontSize);
        return true;
    }
    std::optional<std::string> writeNumber(std::uint32_t row, std::uint16_t column,
                                           double value) override {
        return reasonOf(worksheet_write_number(sheet_, row, column, value, format_));
    }
    std::optional<std::string> writeString(std::uint32_t row, std::uint16_t column,
                                           const char* utf8) override {
        return reasonOf(worksheet_write_string(sheet_, row, column, utf8, format_));
    }
    std::optional<std::string> close() override {
        // Clearing workbook_ before workbook_close, which releases the workbook whatever the
        // result, keeps the destructor from freeing it a second time.
        return reasonOf(workbook_close(std::exchange(workbook_, nullptr)));
    }

  private:
    std::string tmpdir_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* format_ = nullptr;
};

}  // namespace
}  // namespace vellumark::exporting

// Exported with C linkage and default visibility so the loader can look it up by name.
extern "C" __attribute__((visibility("default"))) void vellumark_open_sheet_writer(
    const vellumark::exporting::SheetOptions& options,
    std::unique_ptr<vellumark::exporting::SheetWriter>& writer) {
    auto made = std::make_unique<vellumark::exporting::XlsxSheetWriter>(options.workDirectory);
    // When open fails, `writer` is left untouched and the unused writer's destructor frees
    // whatever was created.
    if (made->open(options)) writer = std::move(made);
}

// Keeps this signature identical to the OpenSheetWriter type that the loader casts the looked-up
// symbol to.
static_assert(
    std::is_same_v<decltype(vellumark_open_sheet_writer), vellumark::exporting::OpenSheetWriter>);
