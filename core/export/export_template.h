#pragma once
// A column export template: an ordered list of fields of 15 text cells each (Windows-1252),
// and its ".exp" file: the fields one after another, 15 lines a field, line k being cell k,
// lines ending CR LF. Reading accepts LF or CR LF endings; a short last field keeps empty
// cells; an empty file gives one empty field. Files over kMaxTemplateFields fields, lines
// over kMaxTemplateLineLength bytes, NUL bytes and non-regular files are refused with a
// message.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace vellumark::exporting {

inline constexpr std::size_t kTemplateRows = 15;
inline constexpr std::size_t kMaxTemplateFields = 1001;
inline constexpr std::size_t kMaxTemplateLineLength = 4096;
// The widths of a template's fields together: a row never passes this (report lines are a
// few hundred columns), so a small template cannot turn a report into gigabytes.
inline constexpr long kMaxTemplateRowWidth = 16384;

// Row numbers (from 1) of the cells of a field.
enum TemplateRow : std::size_t {
    kRowFirstLine = 1,
    kRowLastLine = 2,
    kRowColumn = 3,
    kRowWidth = 4,
    kRowBlanks = 5,
    kRowName = 6,
    kRowType = 7,
    kRowCharInc = 8,
    kRowCharExc = 9,
    kRowStrInc = 10,
    kRowStrExc = 11,
    kRowReportMask = 12,
    kRowExportMask = 13,
    kRowUnused = 14,
    kRowComment = 15,
};

// The editor's row titles, row 1 to 15 (row 14 has none).
extern const std::array<std::string_view, kTemplateRows> kTemplateRowTitles;

struct TemplateField {
    std::array<std::string, kTemplateRows> cells;  // cells[0] is row 1

    std::string& cell(std::size_t row) { return cells[row - 1]; }
    const std::string& cell(std::size_t row) const { return cells[row - 1]; }
    bool operator==(const TemplateField&) const = default;
};

struct ExportTemplate {
    std::vector<TemplateField> fields{TemplateField{}};  // never empty
    bool operator==(const ExportTemplate&) const = default;
};

// "Template com mais de 1001 campos, não pode ser usado..."
std::string tooManyFieldsMessage();

common::Result<ExportTemplate> parseTemplateText(std::string_view text);
std::string templateFileText(const ExportTemplate& exportTemplate);

common::Result<ExportTemplate> readTemplateFile(const std::filesystem::path& path);
// Creates the file anew.
common::Status writeTemplateFile(const std::filesystem::path& path,
                                 const ExportTemplate& exportTemplate);

}  // namespace vellumark::exporting
