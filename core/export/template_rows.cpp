/*
 * Turns an export template into per-field numbers and filters, then cuts report lines into output
 * rows. `prepare` checks the fields in order and stops at the first bad one. For each field it
 * adds four filter slots, reads the line range, column and width, and normalizes the type and
 * masks. It stores the template beside a `numbers_` vector indexed like its fields. `header` and
 * `row` walk the fields in that same order. `row` slices each field out of the line, applies the
 * selection mask, blank treatment, line range, filters and date masks, then either converts the
 * value for a spreadsheet cell or pads it to its width.
 */
#include "core/export/template_rows.h"

#include <algorithm>
#include <array>

#include "core/common/text_routines.h"
#include "core/export/date_mask.h"
#include "core/render/display_lines.h"

namespace vellumark::exporting {
namespace {

// Compared as unsigned, so control codes and space are trimmed but Windows-1252 bytes above 127
// never are.
bool isTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trimRight(std::string_view text) {
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// No space is put between prefix and number: prefix "Erro no template, Coluna Do Campo", n 2, name
// "Valor" and suffix " inválida" give "Erro no template, Coluna Do Campo2 "Valor" inválida".
std::string fieldMessage(std::string_view prefix, std::size_t n, const TemplateField& field,
                         std::string_view suffix) {
    return std::string(prefix) + std::to_string(n) + " \"" + field.cell(kRowName) + "\"" +
           std::string(suffix);
}

common::Error templateError(std::string message) {
    return common::makeError(common::ErrorCode::kFormat, std::move(message));
}

// Keeps at most the first 255 bytes; shorter text is returned whole.
std::string shortString(const std::string& text) {
    return text.substr(0, 255);
}

// A 256-entry table indexed by the unsigned byte makes each test one lookup and keeps the order of
// `value`: keepOnly("R$ -1.234", "+-0123456789") gives "-1234".
std::string keepOnly(std::string_view value, std::string_view allowed) {
    std::array<bool, 256> keep{};
    for (char c : allowed) keep[static_cast<unsigned char>(c)] = true;
    std::string kept;
    kept.reserve(value.size());
    for (char c : value) {
        if (keep[static_cast<unsigned char>(c)]) kept += c;
    }
    return kept;
}

}  // namespace

bool isBlankLine(std::string_view text) {
    return trimRight(trimLeft(text)).empty();
}

std::string treatBlanks(std::string_view value, std::string_view code) {
    std::string out;
    treatBlanksInto(value, code, out);
    return out;
}

// Only the first character of `code` counts, and an empty code acts as '3', which falls to the
// default copy. For "  ab  ": '1' gives "  ab", '2' gives "ab  ", '4' gives "ab".
void treatBlanksInto(std::string_view value, std::string_view code, std::string& out) {
    switch (code.empty() ? '3' : code.front()) {
        case '0':
            out = common::removeBlanks(value);
            return;
        case '1':
            out.assign(trimRight(value));
            return;
        case '2':
            out.assign(trimLeft(value));
            return;
        case '4':
            out.assign(trimRight(trimLeft(value)));
            return;
        default:
            out.assign(value);
    }
}

// Positions past the shorter of the two are dropped, as is any position whose mask character is
// not 'C': value "31/12/2020" with mask "CCXCCXCCCC" gives "31122020".
std::string applySelectionMask(std::string_view value, std::string_view mask) {
    std::string kept;
    const std::size_t length = std::min(mask.size(), value.size());
    for (std::size_t k = 0; k < length; ++k) {
        if (mask[k] == 'C') kept += value[k];
    }
    return kept;
}

// Keeps signs and digits, plus points for 'D' and commas for 'F'. Then the first '+', or the first
// '-' when there is no '+', moves to the front, and for 'F' the first comma becomes a point.
// Example 'F' with "1.234,50-": the filter gives "1234,50-", the sign move gives "-1234,50", and
// the result is "-1234.50". Other signs and later commas stay where they are.
std::string convertForType(std::string_view value, char type) {
    std::string kept;
    switch (type) {
        case 'N':
            kept = keepOnly(value, "+-0123456789");
            break;
        case 'D':
            kept = keepOnly(value, "+-.0123456789");
            break;
        case 'F':
            kept = keepOnly(value, "+,-0123456789");
            break;
        default:
            return std::string(value);
    }
    std::size_t sign = kept.find('+');
    if (sign == std::string::npos) sign = kept.find('-');
    if (sign != std::string::npos) {
        const char c = kept[sign];
        kept.erase(sign, 1);
        kept.insert(kept.begin(), c);
    }
    if (type == 'F') {
        if (std::size_t comma = kept.find(','); comma != std::string::npos) kept[comma] = '.';
    }
    return kept;
}

common::Result<PreparedTemplate> PreparedTemplate::prepare(ExportTemplate exportTemplate) {
    // Checked before any field is read, so an oversized template builds nothing.
    if (exportTemplate.fields.size() > kMaxTemplateFields) {
        return templateError(tooManyFieldsMessage());
    }
    PreparedTemplate prepared;
    TFiltro& filters = prepared.filters_;
    long rowWidth = 0;
    for (std::size_t n = 0; n < exportTemplate.fields.size(); ++n) {
        TemplateField& field = exportTemplate.fields[n];
        const int ind = static_cast<int>(n);
        // Each field gets its four filter slots before its cells are checked, so index n exists in
        // every list even when that field's filter cell is empty and its slot stays default.
        filters.FiltroIn.emplace_back();
        filters.FiltroOut.emplace_back();
        filters.StrInc.emplace_back();
        filters.StrExc.emplace_back();
        const std::string& name = field.cell(kRowName);
        if (!field.cell(kRowCharInc).empty() &&
            !TFiltro::EncheFiltro(field.cell(kRowCharInc), name, filters.FiltroIn[n], ind)) {
            return templateError("Erro no template, CharInc inválido...");
        }
        if (!field.cell(kRowCharExc).empty() &&
            !TFiltro::EncheFiltro(field.cell(kRowCharExc), name, filters.FiltroOut[n], ind)) {
            return templateError("Erro no template, CharExc inválido...");
        }
        // Both the string rule and the field name are cut to 255 bytes before EncheStr sees them.
        if (!field.cell(kRowStrInc).empty() &&
            !TFiltro::EncheStr(shortString(field.cell(kRowStrInc)), shortString(name),
                               filters.StrInc[n], ind)) {
            return templateError("Erro no template, StrInc inválido...");
        }
        if (!field.cell(kRowStrExc).empty() &&
            !TFiltro::EncheStr(shortString(field.cell(kRowStrExc)), shortString(name),
                               filters.StrExc[n], ind)) {
            return templateError("Erro no template, StrExc inválido...");
        }
        // The numbers go into `numbers_` only after every check of this field passes. Any failure
        // returns an error and drops the whole prepared object.
        Numbers numbers;
        if (!readInteger(field.cell(kRowFirstLine), numbers.firstLine)) {
            return templateError(fieldMessage("Erro no template, Linha Inicial Do Campo", n, field,
                                              " está inválido, verifique..."));
        }
        if (!readInteger(field.cell(kRowLastLine), numbers.lastLine)) {
            return templateError(fieldMessage("Erro no template, Linha Final Do Campo", n, field,
                                              " está inválido, verifique..."));
        }
        if (!readInteger(field.cell(kRowColumn), numbers.column)) {
            return templateError(
                fieldMessage("Erro no template, Coluna Do Campo", n, field, " inválida"));
        }
        // Report lines are far narrower than the display-line budget, so a wider field is a
        // damaged file, not a reason to allocate its width in every row.
        if (!readInteger(field.cell(kRowWidth), numbers.width) ||
            numbers.width > static_cast<int>(render::kMaxDisplayLineWidth)) {
            return templateError(
                fieldMessage("Erro no template, Tamanho Do Campo", n, field, " inválido"));
        }
        // Length and value get separate messages. '3' passes here even though treatBlanksInto
        // handles it as a plain copy.
        const std::string& blanks = field.cell(kRowBlanks);
        if (blanks.size() != 1) {
            return templateError(fieldMessage(
                "Erro no template, Número de Caracteres Do Tratamento de Brancos Do Campo", n,
                field, " está inválido, verifique..."));
        }
        if (blanks[0] < '0' || blanks[0] > '4') {
            return templateError(fieldMessage("Erro no template, Tratamento de Brancos Do Campo", n,
                                              field, " está inválido, verifique..."));
        }
        // The type is upper-cased in the template that is moved into `prepared`. That is why `row`
        // can read `type[0]` and get one of C, D, F or N; the size check makes index 0 exist.
        std::string& type = field.cell(kRowType);
        type = common::upperCaseAscii(type);
        if (type.size() != 1) {
            return templateError(
                fieldMessage("Erro no template, Número de Caracteres Do Tipo Do Campo", n, field,
                             " está inválido, verifique..."));
        }
        if (std::string_view("CDFN").find(type[0]) == std::string_view::npos) {
            return templateError(fieldMessage("Erro no template, Tipo Do Campo", n, field,
                                              " está inválido, verifique..."));
        }
        // Upper-casing the report mask makes row's "CX" test and applySelectionMask's 'C' test
        // case-blind. Because it runs first, an 'a' in the report mask becomes 'A' and then 'Y'.
        // The export mask is not upper-cased.
        std::string& reportMask = field.cell(kRowReportMask);
        reportMask = common::upperCaseAscii(reportMask);
        for (std::size_t row : {kRowReportMask, kRowExportMask}) {
            for (char& c : field.cell(row)) {
                if (c == 'A' || c == 'a') c = 'Y';
            }
        }
        prepared.numbers_.push_back(numbers);
        // A negative width adds 0. The total is checked after every field, so the error appears at
        // the first field that pushes the sum over kMaxTemplateRowWidth.
        rowWidth += std::max(numbers.width, 0);
        if (rowWidth > kMaxTemplateRowWidth) {
            return templateError("Erro no template, a soma dos Tamanhos dos Campos passa de " +
                                 std::to_string(kMaxTemplateRowWidth) +
                                 " caracteres, verifique...");
        }
    }
    // The template is stored only after every field passed, so `numbers_` and each filter list
    // hold one entry per field.
    prepared.template_ = std::move(exportTemplate);
    return prepared;
}

// Each name is cut to width-1 characters, padded to width, then given a separator. Width 6 and
// "Quantidade" give "Quant" + " " + " ". Width 1 gives two spaces, and width 0 or below gives just
// the separator. A spreadsheet cell gets the whole name as text in column n+1.
ExportRow PreparedTemplate::header(bool spreadsheet) const {
    ExportRow row;
    row.header = true;
    for (std::size_t n = 0; n < template_.fields.size(); ++n) {
        const std::string& name = template_.fields[n].cell(kRowName);
        const int width = numbers_[n].width;
        if (spreadsheet) row.cells.push_back({static_cast<int>(n) + 1, name, kTextCell});
        std::string cut = name.substr(0, width > 1 ? static_cast<std::size_t>(width - 1) : 0);
        if (width > 0) cut.resize(std::max(cut.size(), static_cast<std::size_t>(width)), ' ');
        row.text += cut + ' ';
    }
    return row;
}

ExportRow PreparedTemplate::row(int lineNumber, std::string_view line, bool spreadsheet,
                                std::vector<std::string>& messages) const {
    ExportRow row;
    for (std::size_t n = 0; n < template_.fields.size(); ++n) {
        const TemplateField& field = template_.fields[n];
        const Numbers& numbers = numbers_[n];
        std::string_view taken;
        // Columns below 1 start at the first character. substr stops at the end of the line, so a
        // field reaching past it is shortened. A start past the end leaves the value empty, which
        // is then rejected: column 10, width 5 over "ABCDEFGHIJKLMNOP" takes "JKLMN".
        if (numbers.width > 0) {
            const std::size_t start =
                numbers.column < 1 ? 0 : static_cast<std::size_t>(numbers.column - 1);
            if (start < line.size())
                taken = line.substr(start, static_cast<std::size_t>(numbers.width));
        }
        std::string v(taken);
        const std::string& reportMask = field.cell(kRowReportMask);
        // A report mask without C or X is not used for selection. It stays for the date conversion
        // below.
        if (reportMask.find_first_of("CX") != std::string::npos) {
            v = applySelectionMask(v, reportMask);
        }
        v = treatBlanks(v, field.cell(kRowBlanks));
        // A rejected field writes width+1 blanks into the text (2 when width is 0 or below), so
        // later fields keep their columns. It adds no spreadsheet cell.
        const bool accepted = numbers.firstLine <= lineNumber && lineNumber <= numbers.lastLine &&
                              !v.empty() && filters_.accepts(n, v, line);
        if (!accepted) {
            row.text.append(numbers.width > 0 ? static_cast<std::size_t>(numbers.width) : 1, ' ');
            row.text += ' ';
            continue;
        }
        const std::string& exportMask = field.cell(kRowExportMask);
        // A date is reformatted only when both masks are set. A failed read still yields a cell or
        // padding, but with an empty value.
        if (!reportMask.empty() && !exportMask.empty()) {
            auto date = readMaskedDate(v, reportMask);
            if (date) {
                v = formatMaskedDate(*date, exportMask);
            } else {
                messages.emplace_back(kDateConversionMessage);
                v.clear();
            }
        }
        // A spreadsheet row's text gets the converted values with no padding or separators. In a
        // text row a value longer than its width, which date formatting can produce, is written
        // whole and shifts the fields after it.
        if (spreadsheet) {
            const char type = field.cell(kRowType)[0];
            v = convertForType(v, type);
            row.cells.push_back({static_cast<int>(n) + 1, v, type});
            row.text += v;
        } else {
            row.text += v;
            if (numbers.width > 0 && v.size() < static_cast<std::size_t>(numbers.width)) {
                row.text.append(static_cast<std::size_t>(numbers.width) - v.size(), ' ');
            }
            row.text += ' ';
        }
    }
    return row;
}

}  // namespace vellumark::exporting
