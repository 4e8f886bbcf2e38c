/*
 * Turns an extraction script's grids into prepared fields, then turns each report line into one
 * output record. ExtractFields::prepare reads the field rows, works out what an empty value
 * yields, and attaches character and string rules by field name. Building a record has two halves.
 * LineEncoder::encode writes each field's outcome for one line into a length-prefixed block that
 * depends only on the page. RecordBuilder::addEncodedLine then decodes those blocks strictly in
 * line order, because carried fields repeat a piece seen on an earlier line. addLine runs both
 * halves back to back.
 */
#include "core/export/extract_records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/common/cp1252.h"
#include "core/common/text_routines.h"
#include "core/export/date_mask.h"
#include "core/export/template_rows.h"
#include "core/render/display_lines.h"

namespace vellumark::exporting {
namespace {

// Portuguese and English three-letter abbreviations map to the same month number, so readMonth
// accepts either spelling once the text is upper-cased.
constexpr std::array<std::pair<std::string_view, int>, 19> kMonthNames = {{
    {"JAN", 1},  {"FEV", 2},  {"FEB", 2},  {"MAR", 3},  {"ABR", 4},  {"APR", 4}, {"MAI", 5},
    {"MAY", 5},  {"JUN", 6},  {"JUL", 7},  {"AGO", 8},  {"AUG", 8},  {"SET", 9}, {"SEP", 9},
    {"OUT", 10}, {"OCT", 10}, {"NOV", 11}, {"DEZ", 12}, {"DEC", 12},
}};

// A new user cannot tell which of many fields a message is about unless it says so.
std::string aboutField(std::string_view name, std::string_view what) {
    return "Campo " + common::cp1252ToUtf8(name) + ": " + std::string(what);
}

common::Error fieldError(std::string_view name, std::string_view what) {
    return common::makeError(common::ErrorCode::kInvalidArgument, aboutField(name, what));
}

// Strips every byte up to 32 (space and control characters) from both ends, so a cell holding only
// blanks becomes empty and ends the field or rule loop in prepare.
std::string trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return std::string(text);
}

// Turns each 'A' or 'a' into 'Y', so "DD/MM/AAAA" becomes "DD/MM/YYYY" for the date routines,
// which expect "Y" for the year.
std::string yearAsY(std::string_view mask) {
    std::string out(mask);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == 'A' || c == 'a'; }, 'Y');
    return out;
}

// Gives 0 when the part is neither a known name nor a number, which convertExtractedDate reports
// as a month error; e.g. "fev" upper-cases to "FEV" and gives 2, while "12" gives 12 through
// readInteger.
int readMonth(const std::string& text) {
    int month = 0;
    if (text.size() == 3) {
        char upper[3];
        std::transform(text.begin(), text.end(), upper, [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        });
        for (const auto& [name, number] : kMonthNames) {
            if (std::string_view(upper, 3) == name) return number;
        }
    }
    static_cast<void>(readInteger(text, month));  // a part that is no number stays unset
    return month;
}

// Pads on the right with spaces but never cuts, so a value longer than width is appended whole and
// the record grows past the field's width.
void appendPadded(std::string& out, std::string_view value, std::size_t width) {
    out += value;
    if (value.size() < width) out.append(width - value.size(), ' ');
}

// Whether the record is blank once every separator is taken out, left to right.
bool blankWithoutSeparators(std::string_view record, std::string_view separator) {
    // separator must not be empty, because finding an empty view matches at 0 and the loop would
    // never advance; addEncodedLine calls this only with a non-empty separator. E.g. separator ";"
    // and record " ; ;" split into " ", " " and "", so the record counts as blank.
    for (std::size_t at; (at = record.find(separator)) != std::string_view::npos;
         record.remove_prefix(at + separator.size())) {
        if (!isBlankLine(record.substr(0, at))) return false;
    }
    return isBlankLine(record);
}

}  // namespace

common::Result<std::string> convertExtractedDate(std::string_view value, std::string_view inputMask,
                                                 std::string_view outputMask,
                                                 std::string_view fieldName) {
    const MaskedDateParts parts = maskedDateParts(value, inputMask);
    CalendarDate date;
    static_cast<void>(readInteger(parts.day, date.day));
    date.month = readMonth(parts.month);
    bool hasYear = readInteger(parts.year, date.year);
    // Only a two-digit year is widened: above 50 goes to the 1900s, 50 and below to the 2000s, so
    // "51" gives 1951 and "50" gives 2050.
    if (hasYear && parts.year.size() == 2) date.year += date.year > 50 ? 1900 : 2000;
    auto error = [fieldName](std::string_view message) {
        return common::makeError(common::ErrorCode::kFormat,
                                 std::string(message) + common::cp1252ToUtf8(fieldName));
    };
    // The parts are checked in this order, so a value wrong in several parts names only the first.
    // These messages end with the field name, while the existence error below starts with "Campo
    // NAME:".
    if (date.day == 0) return error("Erro na formatação do dia : ");
    if (date.month == 0) return error("Erro na formatação do mês : ");
    if (!hasYear) return error("Erro na formatação do ano : ");
    if (!dateExists(date)) {
        return common::makeError(common::ErrorCode::kFormat,
                                 aboutField(fieldName, kDateConversionMessage));
    }
    return formatMaskedDate(date, outputMask);
}

std::string formatExtractedNumber(std::string_view value, std::string_view type,
                                  std::string_view outputFormat, int width) {
    // A type longer than one character skips convertForType and keeps the raw value.
    std::string number = type.size() == 1 ? convertForType(value, type[0]) : std::string(value);
    if (outputFormat == "F") {
        // Only the first point becomes a comma.
        if (std::size_t point = number.find('.'); point != std::string::npos) number[point] = ',';
    }
    if (width > 0 && number.size() < static_cast<std::size_t>(width)) {
        // Zeros go after a leading sign: "-12" with width 5 becomes "-0012". A value already at
        // the width or longer is left unchanged.
        const std::size_t at = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;
        number.insert(at, static_cast<std::size_t>(width) - number.size(), '0');
    }
    return number;
}

namespace {

// How one field of an encoded line came out.
enum class Outcome : char { kPiece, kCarried, kDropped, kFailed };

// Writes four bytes in the machine's own byte order, so an encoded block is only meaningful to
// takeSize on the same machine.
void putSize(std::string& out, std::size_t size) {
    const auto value = static_cast<std::uint32_t>(size);
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

// When fewer than four bytes remain, empties the input and gives 0, so a short block ends decoding
// instead of reading past its end.
std::uint32_t takeSize(std::string_view& in) {
    std::uint32_t value = 0;
    if (in.size() < sizeof value) {
        in = {};
        return 0;
    }
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return value;
}

// Each outcome is one kind byte, a four-byte length and the text; carried and dropped outcomes
// carry empty text.
void putOutcome(std::string& out, Outcome kind, std::string_view text) {
    out += static_cast<char>(kind);
    putSize(out, text.size());
    out += text;
}

// The value of `field` on `line` after its mask, blank treatment and rules.
void readValue(const ExtractField& field, std::string_view line, std::string& value) {
    // The rules run in a fixed order, and a cleared value stays cleared, so the STRINCAMPO inserts
    // at the end are skipped for it.
    const std::string_view columns = lineColumns(line, field.column, field.width);
    if (field.selectionMask) {
        treatBlanksInto(applySelectionMask(columns, field.inputMask), field.blanks, value);
    } else {
        treatBlanksInto(columns, field.blanks, value);
    }

    if (!field.charInc.empty()) {
        // Only the first CHARINC set is consulted; a value with any character outside it is
        // cleared, while an empty value passes.
        const SetOfChar& allowed = field.charInc.front();
        if (!std::all_of(value.begin(), value.end(), [&allowed](char c) {
                return allowed.test(static_cast<unsigned char>(c));
            })) {
            value.clear();
        }
    }
    if (!field.strInc.empty()) {
        // STRINC filters are matched against the whole source line, not the value, and filters
        // with Col 0 never count; if none matches, the value is cleared.
        const bool found = std::any_of(
            field.strInc.begin(), field.strInc.end(),
            [line](const TgStrStr& f) { return f.Col != 0 && stringFilterMatches(f, line); });
        if (!found) value.clear();
    }
    for (const SetOfChar& refused : field.charExc) {
        if (std::any_of(value.begin(), value.end(), [&refused](char c) {
                return refused.test(static_cast<unsigned char>(c));
            })) {
            value.clear();
        }
    }
    for (const TgStrStr& filter : field.strExc) {
        if (filter.Col != 0 && !value.empty() && stringFilterMatches(filter, line)) {
            value.clear();
        }
    }
    for (const TgStrStr& filter : field.strInCampo) {
        if (filter.Col == 0 || value.empty()) continue;
        // Col counts from 1 and is clamped into the value: "1234" with Col 3 gets the text before
        // "34", and Col 99 appends it after "4".
        const std::size_t at = static_cast<std::size_t>(std::clamp<std::int64_t>(
            std::int64_t{filter.Col} - 1, 0, static_cast<std::int64_t>(value.size())));
        value.insert(at, filter.FilStr);
    }
}

// Converts `value` as its field says and sets `piece` to what it adds to the record; a date
// that fails sets `message` instead and gives false.
bool makePiece(const ExtractField& field, std::string_view separator, bool recordPerPage,
               std::string& value, std::string& piece, std::string& message) {
    // A date fails both on a conversion error and on an empty formatted result, so no record gets
    // a blank date piece.
    if (!field.dateInputMask.empty()) {
        auto date =
            convertExtractedDate(value, field.dateInputMask, field.dateOutputMask, field.name);
        if (!date) {
            message = date.error().message;
            return false;
        }
        if (date->empty()) {
            message = aboutField(field.name, kDateConversionMessage);
            return false;
        }
        value = std::move(*date);
    } else if (field.inputMask.empty() && field.outputMask.size() == 1) {
        // Number formatting applies only with no input mask and a one-character output mask, which
        // is passed as the output format ("F" gives a decimal comma).
        value = formatExtractedNumber(value, field.type, field.outputMask, field.width);
    }
    piece.clear();
    // In page-per-record mode a blank value adds nothing, not even padding or a separator.
    if (recordPerPage && isBlankLine(value)) return true;
    // Fixed-width records pad to the field width, with a negative width counting as 0; separated
    // records keep the value's own length.
    const std::size_t width =
        separator.empty() ? static_cast<std::size_t>(std::max(field.width, 0)) : value.size();
    appendPadded(piece, value, width);
    piece += separator;
    return true;
}

}  // namespace

common::Result<ExtractFields> ExtractFields::prepare(const ExtractScript& script) {
    ExtractFields prepared;
    prepared.useSeparator_ = script.useSeparator;
    if (script.useSeparator) prepared.separator_ = script.separator;
    prepared.recordPerPage_ = script.recordPerPage;
    for (const ScriptRow& row : script.rows) {
        ExtractField field;
        field.name = trimmed(row.fieldCell(kFieldName));
        // The field loop stops at the first row with an empty name, so rows after a gap are never
        // read as fields.
        if (field.name.empty()) break;
        if (!readInteger(trimmed(row.fieldCell(kFieldColumn)), field.column)) {
            return fieldError(field.name, "Coluna inválida");
        }
        const std::string line = trimmed(row.fieldCell(kFieldLine));
        // A line cell of "*" leaves line unset, which means the line being processed; any other
        // text must be a number.
        if (line != "*") {
            int number = 0;
            if (!readInteger(line, number)) return fieldError(field.name, "Linha inválida");
            field.line = number;
        }
        // Report lines are far narrower than the display-line budget; a wider field is a
        // damaged script, not a reason to fill every record with that many zeros.
        if (!readInteger(trimmed(row.fieldCell(kFieldWidth)), field.width) ||
            field.width > static_cast<int>(render::kMaxDisplayLineWidth)) {
            return fieldError(field.name, "Tamanho inválido");
        }
        if (!readInteger(trimmed(row.fieldCell(kFieldOffset)), field.offset)) {
            return fieldError(field.name, "Relativo inválido");
        }
        field.blanks = trimmed(row.fieldCell(kFieldBlanks));
        field.required = trimmed(row.fieldCell(kFieldRequired));
        field.type = trimmed(row.fieldCell(kFieldType));
        field.inputMask = common::upperCaseAscii(trimmed(row.fieldCell(kFieldInputMask)));
        field.outputMask = trimmed(row.fieldCell(kFieldOutputMask));
        // An input mask containing C or X, checked after upper-casing, becomes a selection mask
        // that readValue applies to the columns.
        field.selectionMask = field.inputMask.find_first_of("CX") != std::string::npos;
        // Having both masks is what makes this a date field in makePiece.
        if (!field.inputMask.empty() && !field.outputMask.empty()) {
            field.dateInputMask = yearAsY(field.inputMask);
            field.dateOutputMask = yearAsY(field.outputMask);
        }
        prepared.fields_.push_back(std::move(field));
    }
    // Runs each field once on an empty value. On success the result becomes emptyPiece; on failure
    // makePiece leaves its message in emptyError. addEncodedLine uses these when a carried field
    // has nothing carried yet.
    for (ExtractField& field : prepared.fields_) {
        std::string empty;
        if (!makePiece(field, prepared.separator_, prepared.recordPerPage_, empty, field.emptyPiece,
                       field.emptyError)) {
            field.emptyPiece.clear();
        }
    }
    // Rules come from the same rows' rule cells and stop at the first empty rule name. A rule
    // naming no field is skipped, and with duplicate field names only the first field receives it.
    for (const ScriptRow& row : script.rows) {
        const std::string name = trimmed(row.ruleCell(kRuleName));
        if (name.empty()) break;
        auto target = std::find_if(prepared.fields_.begin(), prepared.fields_.end(),
                                   [&name](const ExtractField& f) { return f.name == name; });
        if (target == prepared.fields_.end()) continue;
        const std::string type = trimmed(row.ruleCell(kRuleType));
        const std::string definition = trimmed(row.ruleCell(kRuleDefinition));
        const int ind = static_cast<int>(target - prepared.fields_.begin()) + 1;
        // An invalid definition keeps what was parsed before the fault, as the editor does.
        if (type == "CHARINC" || type == "CHAREXC") {
            SetOfChar set;
            static_cast<void>(TFiltro::EncheFiltro(definition, name, set, ind));
            (type == "CHARINC" ? target->charInc : target->charExc).push_back(set);
            continue;
        }
        std::vector<TgStrStr>* list = type == "STRINC"       ? &target->strInc
                                      : type == "STREXC"     ? &target->strExc
                                      : type == "STRINCAMPO" ? &target->strInCampo
                                      : type == "STRTROCA"   ? &target->strTroca
                                                             : nullptr;
        // Any other rule type is skipped.
        if (list == nullptr) continue;
        TgStrStr filter;
        // Definition and name are cut to 255 bytes before parsing; the parser's result is ignored,
        // so a partly filled filter is still added.
        static_cast<void>(
            TFiltro::EncheStr(definition.substr(0, 255), name.substr(0, 255), filter, ind));
        list->push_back(std::move(filter));
    }
    return prepared;
}

std::string ExtractFields::header() const {
    std::string header;
    for (const ExtractField& field : fields_) {
        // In separator mode each name is followed by the separator, as record pieces are.
        if (useSeparator_) {
            header += field.name;
            header += separator_;
            continue;
        }
        std::size_t width = static_cast<std::size_t>(std::max(field.width, 0));
        const std::size_t output = field.outputMask.size();
        // The padded width grows to the output mask's length when that mask is longer than 1, than
        // the input mask and than the field width.
        if (output > 1 && output > field.inputMask.size() && output > width) width = output;
        appendPadded(header, lineColumns(field.name, 1, field.width), width);
    }
    return header;
}

void LineEncoder::encode(const std::vector<std::string_view>& page, int lineNumber,
                         std::string& out) {
    // The block holds the line number, then the body length, then one outcome per field in field
    // order. The length is written as 0 here and patched at the end.
    putSize(out, static_cast<std::uint32_t>(lineNumber));
    const std::size_t lengthAt = out.size();
    putSize(out, 0);
    std::string message;
    for (const ExtractField& field : fields_.fields()) {
        // The source line is the field's fixed line or the current one, shifted by offset: with no
        // fixed line, lineNumber 10 and offset -2 give index 7, the page's eighth line. An index
        // outside the page reads as an empty line.
        const std::int64_t lin =
            std::int64_t{field.line.value_or(lineNumber)} - 1 + std::int64_t{field.offset};
        const std::string_view line = lin >= 0 && lin < static_cast<std::int64_t>(page.size())
                                          ? page[static_cast<std::size_t>(lin)]
                                          : std::string_view{};
        readValue(field, line, value_);
        // An empty carried field records only that it was empty; the builder later puts in the
        // earlier piece.
        if (value_.empty() && field.required == "C") {
            putOutcome(out, Outcome::kCarried, {});
            continue;
        }
        // An empty "S" field drops the whole record and stops encoding the rest of the line, as a
        // failed conversion does.
        if (value_.empty() && field.required == "S") {
            putOutcome(out, Outcome::kDropped, {});
            break;
        }
        if (!makePiece(field, fields_.separator(), fields_.recordPerPage(), value_, piece_,
                       message)) {
            putOutcome(out, Outcome::kFailed, message);
            break;
        }
        putOutcome(out, Outcome::kPiece, piece_);
    }
    // The patched length covers everything after the length word itself.
    const std::size_t length = out.size() - lengthAt - sizeof(std::uint32_t);
    const auto value = static_cast<std::uint32_t>(length);
    std::memcpy(out.data() + lengthAt, &value, sizeof value);
}

// carried_ has one empty slot per field, indexed like the outcome counter n in addEncodedLine.
RecordBuilder::RecordBuilder(const ExtractFields& fields)
    : fields_(fields), encoder_(fields), carried_(fields.fields().size()) {}

common::Status RecordBuilder::addLine(const std::vector<std::string_view>& page, int lineNumber,
                                      std::string& out) {
    encoded_.clear();
    encoder_.encode(page, lineNumber, encoded_);
    std::string_view encoded = encoded_;
    return addEncodedLine(encoded, lineNumber, out);
}

common::Status RecordBuilder::addEncodedLine(std::string_view& encoded, int& lineNumber,
                                             std::string& out) {
    const std::vector<ExtractField>& fields = fields_.fields();
    // The body is limited to its stated length, and encoded moves past it even when that length
    // exceeds what remains.
    lineNumber = static_cast<int>(takeSize(encoded));
    const std::size_t length = takeSize(encoded);
    std::string_view line = encoded.substr(0, length);
    encoded.remove_prefix(std::min(length, encoded.size()));
    record_.clear();
    // Outcome n belongs to field n. Decoding stops when the body runs out, and a dropped or failed
    // outcome leaves no later ones after it.
    for (std::size_t n = 0; !line.empty() && n < fields.size(); ++n) {
        const auto kind = static_cast<Outcome>(line.front());
        line.remove_prefix(1);
        const std::size_t size = takeSize(line);
        const std::string_view text = line.substr(0, size);
        line.remove_prefix(std::min(size, line.size()));
        switch (kind) {
            case Outcome::kDropped:
                // A dropped record writes nothing and is not an error; the partly built record_ is
                // discarded.
                return common::Ok{};
            case Outcome::kFailed:
                return common::makeError(common::ErrorCode::kFormat, std::string(text));
            case Outcome::kCarried:
                // Reuses the last piece this builder saw for the field on an earlier line, padding
                // and separator included.
                if (carried_[n]) {
                    record_ += *carried_[n];
                } else if (!fields[n].emptyError.empty()) {
                    return common::makeError(common::ErrorCode::kFormat, fields[n].emptyError);
                } else {
                    record_ += fields[n].emptyPiece;
                }
                break;
            case Outcome::kPiece:
                // Pieces are remembered as soon as they are read, so a record dropped or failed by
                // a later field still changes what later lines repeat.
                if (fields[n].required == "C") {
                    if (!carried_[n]) carried_[n].emplace();
                    carried_[n]->assign(text);
                }
                record_ += text;
                break;
        }
    }

    if (fields_.recordPerPage()) {
        // Page-per-record output adds no line end, so the records of successive lines run
        // together.
        if (!isBlankLine(record_)) out += record_;
        return common::Ok{};
    }
    const std::string& separator = fields_.separator();
    if (separator.empty()) {
        if (!isBlankLine(record_)) out.append(record_).append("\r\n");
        return common::Ok{};
    }
    // Separated records are skipped when every separated part is blank, because the separators
    // alone would make the line look non-blank.
    if (!blankWithoutSeparators(record_, separator)) out.append(record_).append("\r\n");
    return common::Ok{};
}

}  // namespace vellumark::exporting
