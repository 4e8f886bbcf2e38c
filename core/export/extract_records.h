#pragma once
// The records of an extraction: a script's fields made ready (every number read, the first
// bad cell named), the header, and the record each line of a page gives. Values are
// Windows-1252 bytes; messages UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/export/extract_script.h"
#include "core/export/filter_set.h"

namespace vellumark::exporting {

// A field of the field grid, its numbers read and its rules gathered.
struct ExtractField {
    std::string name;
    int column = 1;           // from 1
    std::optional<int> line;  // from 1; none for "*", the line being processed
    int width = 0;
    int offset = 0;         // lines added to the line
    std::string blanks;     // blank treatment code
    std::string required;   // "S", "N" or "C"
    std::string type;       // "C", "N", "F" or "D"
    std::string inputMask;  // upper-cased
    std::string outputMask;
    bool selectionMask = false;  // the input mask holds "C" or "X"
    // Date masks with the year letter read as "Y"; set when both masks are given.
    std::string dateInputMask, dateOutputMask;

    // The rule lists of this field, in rule-row order.
    std::vector<SetOfChar> charInc, charExc;
    std::vector<TgStrStr> strInc, strExc, strInCampo, strTroca;

    // What an empty value gives: a carried field with nothing carried yet writes this piece,
    // or fails with this message when it is not empty.
    std::string emptyPiece, emptyError;
};

// The extractor's date conversion: "MMM" runs read month names (JAN/FEV/FEB ...) as well as
// numbers. Masks use "Y" for the year. The error is the system's message naming the field.
common::Result<std::string> convertExtractedDate(std::string_view value, std::string_view inputMask,
                                                 std::string_view outputMask,
                                                 std::string_view fieldName);

// The number output: digits and signs kept for the type, sign moved to the front, the
// output character "F" giving a decimal comma, zeros filled to `width` after the sign.
std::string formatExtractedNumber(std::string_view value, std::string_view type,
                                  std::string_view outputFormat, int width);

class ExtractFields {
  public:
    // Reads the fields (row 1 until an empty name) and the rules (row 1 until an empty
    // name; a rule naming no field, or of another type, is left out). A column, line, width
    // or offset that is not a number fails with "Campo NOME: Coluna inválida" and the like.
    static common::Result<ExtractFields> prepare(const ExtractScript& script);

    const std::vector<ExtractField>& fields() const { return fields_; }
    // The separator in effect: empty unless "Separador de Campos" is checked.
    const std::string& separator() const { return separator_; }
    bool recordPerPage() const { return recordPerPage_; }
    // The header text (without line end), whether or not the script writes it.
    std::string header() const;

  private:
    ExtractFields() = default;
    std::vector<ExtractField> fields_;
    bool useSeparator_ = false;
    std::string separator_;
    bool recordPerPage_ = false;
};

// The first half of a record, what each field of one line gives as far as the lines before
// it do not matter: the piece of the record (converted and padded), a carried field left
// empty, a dropped record or a date that failed. Encoding is a pure function of the page, so
// the page-range reader's workers run it; RecordBuilder puts the lines together in order.
class LineEncoder {
  public:
    explicit LineEncoder(const ExtractFields& fields) : fields_(fields) {}

    // Appends the encoded line `lineNumber` (from 1) of `page` to `out`.
    void encode(const std::vector<std::string_view>& page, int lineNumber, std::string& out);

  private:
    const ExtractFields& fields_;
    std::string value_, piece_;
};

// Builds records line by line. Carried values start empty with every builder: one builder
// per extraction run.
class RecordBuilder {
  public:
    explicit RecordBuilder(const ExtractFields& fields);

    // Appends to `out` what line `lineNumber` (from 1) of `page` writes: nothing for a
    // dropped or blank record, the record and CR LF, or in page-per-record mode the record
    // alone. A date that fails gives its message; nothing of that record is appended and the
    // extraction is to stop.
    common::Status addLine(const std::vector<std::string_view>& page, int lineNumber,
                           std::string& out);
    // The same for the next line LineEncoder put in `encoded`, which is advanced past it;
    // `lineNumber` is set to the line's number.
    common::Status addEncodedLine(std::string_view& encoded, int& lineNumber, std::string& out);

  private:
    const ExtractFields& fields_;
    LineEncoder encoder_;
    std::vector<std::optional<std::string>> carried_;  // the pieces carried fields repeat
    std::string record_, encoded_;
};

}  // namespace vellumark::exporting
