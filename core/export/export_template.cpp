/*
 * Reads, parses and writes export templates as plain text. Each field is a block of kTemplateRows
 * lines, one per cell, and a file is the fields' blocks in order. readTemplateFile opens the file
 * and checks its size before parseTemplateText splits it into cells. writeTemplateFile emits the
 * same layout with CR LF endings through templateFileText.
 */
#include "core/export/export_template.h"

#include <cerrno>
#include <fstream>

#include "core/common/input_file.h"

namespace vellumark::exporting {

// One title per cell row of a field, in cell order; the empty entry still holds its position.
const std::array<std::string_view, kTemplateRows> kTemplateRowTitles = {"Linha Inicial",
                                                                        "Linha Final",
                                                                        "Coluna",
                                                                        "Tamanho",
                                                                        "Brancos",
                                                                        "Nome",
                                                                        "Tipo",
                                                                        "CharInc",
                                                                        "CharExc",
                                                                        "StrInc",
                                                                        "StrExc",
                                                                        "Máscara no Relatório",
                                                                        "Máscara a Exportar",
                                                                        "",
                                                                        "Comentário"};

namespace {

// Whole lines only: the largest legal file plus its line ends.
constexpr std::uintmax_t kMaxTemplateFileSize =
    kMaxTemplateFields * kTemplateRows * (kMaxTemplateLineLength + 2);

// Content problems in a template are reported as kFormat, while open and read failures use kIo.
common::Error formatError(std::string message) {
    return common::makeError(common::ErrorCode::kFormat, std::move(message));
}

}  // namespace

// Shared by the parser's field cap and the file size check, so an oversized file also reads as
// having too many fields.
std::string tooManyFieldsMessage() {
    return "Template com mais de " + std::to_string(kMaxTemplateFields) +
           " campos, não pode ser usado...";
}

common::Result<ExportTemplate> parseTemplateText(std::string_view text) {
    ExportTemplate result;
    // row is the next cell of the current field, counted from 1; reaching kTemplateRows + 1 starts
    // a new field.
    std::size_t row = 1;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // CR, LF or CR LF each end a line. A final line without an ending still counts, and a
        // trailing ending adds no empty line.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        ++lineNumber;
        // Each line is checked before it is stored, so the error names the first bad line by its
        // number from 1.
        if (line.size() > kMaxTemplateLineLength) {
            return formatError("Template inválido: a linha " + std::to_string(lineNumber) +
                               " passa de " + std::to_string(kMaxTemplateLineLength) +
                               " caracteres...");
        }
        if (line.find('\0') != std::string_view::npos) {
            return formatError("Template inválido: a linha " + std::to_string(lineNumber) +
                               " não é texto...");
        }
        // A new field begins only when a line arrives for it. The cap is tested before adding, so
        // kMaxTemplateFields fields fit and one more line fails.
        if (row == kTemplateRows + 1) {
            if (result.fields.size() == kMaxTemplateFields)
                return formatError(tooManyFieldsMessage());
            result.fields.emplace_back();
            row = 1;
        }
        result.fields.back().cell(row++) = std::string(line);
        pos = end;
        // CR followed by LF is taken as one ending; CR CR leaves an empty line between the two.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return result;
}

std::string templateFileText(const ExportTemplate& exportTemplate) {
    std::string text;
    for (const TemplateField& field : exportTemplate.fields) {
        for (const std::string& cell : field.cells) {
            text += cell;
            // Every cell, the last one included, ends with CR LF.
            text += "\r\n";
        }
    }
    return text;
}

common::Result<ExportTemplate> readTemplateFile(const std::filesystem::path& path) {
    int code = 0;
    // code receives the failure's errno value, which picks the message below.
    auto file = common::openInputFile(path, &code);
    const std::string unreadable = "Arquivo de template não pode ser lido: " + path.string();
    if (!file) {
        // EINVAL is reported as a format problem: the path is not a regular file.
        if (code == EINVAL) {
            return formatError("Template inválido: " + path.string() +
                               " não é um arquivo comum...");
        }
        // A missing file or a bad path component reads as not found; any other failure reads as
        // unreadable.
        const bool missing = code == ENOENT || code == ENOTDIR || code == ELOOP;
        return common::makeError(
            common::ErrorCode::kIo,
            missing ? "Arquivo de template não encontrado: " + path.string() : unreadable);
    }
    // The size is checked before reading, so a large file is refused at once; the read is capped
    // at the same limit.
    if (static_cast<std::uintmax_t>(file->size()) > kMaxTemplateFileSize) {
        return formatError(tooManyFieldsMessage());
    }
    auto text = file->readAll(kMaxTemplateFileSize);
    if (!text) return common::makeError(common::ErrorCode::kIo, unreadable);
    return parseTemplateText(*text);
}

common::Status writeTemplateFile(const std::filesystem::path& path,
                                 const ExportTemplate& exportTemplate) {
    // Binary mode keeps the CR LF endings as they are; trunc replaces any earlier template.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = templateFileText(exportTemplate);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // The stream is tested after close, so a failure to open, write or flush gives the same error.
    if (!out) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Erro ao gravar o template " + path.string());
    }
    return common::Ok{};
}

}  // namespace vellumark::exporting
