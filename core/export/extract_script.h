#pragma once
// An extraction script: the extractor's edits, check boxes and four grids, and its ".xtr"
// file (Windows-1252, one value a line, CR LF). Writing always gives version 4; reading takes
// versions 4, 3, 2 and untagged scripts. Reading accepts LF or CR LF endings and refuses
// non-regular files, NUL bytes, lines over kMaxScriptLineLength bytes, unknown version tags,
// files that end before their layout does and values past the 99th grid row.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::exporting {

inline constexpr std::size_t kScriptRows = 99;  // grid rows 1 to 99
inline constexpr std::size_t kMaxScriptLineLength = 4096;
inline constexpr std::size_t kScriptV4Lines = 1792;

// Columns of the field grid, from 1 as the grid numbers them.
enum FieldColumn : std::size_t {
    kFieldName = 1,
    kFieldColumn = 2,
    kFieldLine = 3,
    kFieldWidth = 4,
    kFieldOffset = 5,
    kFieldBlanks = 6,
    kFieldRequired = 7,
    kFieldType = 8,
    kFieldInputMask = 9,
    kFieldOutputMask = 10,
};
inline constexpr std::size_t kFieldColumns = 10;

// Columns of the field-rule grid, from 1.
enum FieldRuleColumn : std::size_t { kRuleName = 1, kRuleType = 2, kRuleDefinition = 3 };

// One row (1 to 99) of the four grids.
struct ScriptRow {
    std::array<std::string, 2> pageRule;           // page rules, columns 0 and 1
    std::array<std::string, 3> lineRule;           // line rules, columns 0 to 2
    std::array<std::string, kFieldColumns> field;  // fields, columns 1 to 10
    std::array<std::string, 3> fieldRule;          // field rules, columns 1 to 3

    std::string& fieldCell(std::size_t column) { return field[column - 1]; }
    const std::string& fieldCell(std::size_t column) const { return field[column - 1]; }
    std::string& ruleCell(std::size_t column) { return fieldRule[column - 1]; }
    const std::string& ruleCell(std::size_t column) const { return fieldRule[column - 1]; }
    bool operator==(const ScriptRow&) const = default;
};

struct ExtractScript {
    std::string description;
    bool header = false;        // "Cabeçalho"
    bool useSeparator = false;  // "Separador de Campos"
    std::string separator;
    std::string firstPage, lastPage;          // last may be "*": the report's last page
    std::string firstLine, lastLine;          // last may be "*": each page's last line
    bool recordPerPage = false;               // "Extrair página para colunas"
    std::array<ScriptRow, kScriptRows> rows;  // rows[0] is grid row 1

    bool operator==(const ExtractScript&) const = default;
};

common::Result<ExtractScript> parseScriptText(std::string_view text);
// The version 4 text; grid cells trimmed of leading and trailing blanks.
std::string scriptFileText(const ExtractScript& script);

common::Result<ExtractScript> readScriptFile(const std::filesystem::path& path);
// Creates the file anew.
common::Status writeScriptFile(const std::filesystem::path& path, const ExtractScript& script);

}  // namespace vellumark::exporting
