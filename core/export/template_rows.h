#pragma once
// A template made ready for an export: validated with the system's messages, its filters
// built, and the rules that turn one report line into one output row.
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/export/export_template.h"
#include "core/export/filter_set.h"

namespace vellumark::exporting {

inline constexpr std::string_view kDateConversionMessage = "Erro na conversão da data...";

// A cell kept as text whatever it holds: report lines and the names of a header.
inline constexpr char kTextCell = 'T';

// One spreadsheet cell of a row: column from 1, Windows-1252 value, and how to store it:
// kTextCell always text; 'C' text when it holds only digits and points; otherwise ('C', 'N',
// 'D', 'F') a number when the value reads as one, else text.
struct RowCell {
    int column = 1;
    std::string value;
    char type = 'C';
};

// A row of output: the text a text target writes (without CR LF) and, for a spreadsheet,
// the cells of the row.
struct ExportRow {
    std::string text;
    std::vector<RowCell> cells;
    bool header = false;  // the template header
};

// True when nothing remains of `text` once codes 0 to 32 are removed at both ends.
bool isBlankLine(std::string_view text);

class PreparedTemplate {
  public:
    // Validates every field in order; the first failure's message is the error. Rows 7 and
    // 12 are upper-cased and "A"/"a" of rows 12 and 13 read as "Y", as the export does in
    // place in the editor.
    static common::Result<PreparedTemplate> prepare(ExportTemplate exportTemplate);

    const ExportTemplate& fields() const { return template_; }
    const TFiltro& filters() const { return filters_; }

    // Written once per run before the first row.
    ExportRow header(bool spreadsheet) const;
    // Line `lineNumber` (from 1) of a page. Each failing date conversion adds
    // kDateConversionMessage to `messages` and leaves its value empty.
    ExportRow row(int lineNumber, std::string_view line, bool spreadsheet,
                  std::vector<std::string>& messages) const;

  private:
    struct Numbers {
        int firstLine = 0, lastLine = 0, column = 0, width = 0;
    };
    PreparedTemplate() = default;

    ExportTemplate template_;
    std::vector<Numbers> numbers_;
    TFiltro filters_;
};

// The blank treatment of row 5 ("0" to "4"; anything else leaves the value).
std::string treatBlanks(std::string_view value, std::string_view code);
// The same into `out`, whose storage is reused; `value` must not lie inside `out`.
void treatBlanksInto(std::string_view value, std::string_view code, std::string& out);
// Report mask of "C" and "X": keeps the characters under a "C".
std::string applySelectionMask(std::string_view value, std::string_view mask);
// The spreadsheet type conversion of "N", "D" and "F" values; "C" and others unchanged.
std::string convertForType(std::string_view value, char type);

}  // namespace vellumark::exporting
