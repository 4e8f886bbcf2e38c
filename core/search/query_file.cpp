/*
 * Turns an easy query into its saved text form and back. formatQueryFile writes the four cells of
 * each condition row as lines, then the two option lines, and refuses cells that are too long or
 * hold line breaks. writeQueryFile puts that text in a file. parseQueryFile walks the lines with a
 * row counter and a column counter, so the layout comes from the order of the lines alone.
 * readQueryFile passes it a file's bytes, read up to a size limit.
 */
#include "core/search/query_file.h"

#include <fstream>

#include "core/common/input_file.h"

namespace vellumark::search {
namespace {

using common::ErrorCode;
using common::makeError;

constexpr std::string_view kNaMesma = "Procur Na Mesma =";
constexpr std::string_view kSeq = "Procur Seq =";

}  // namespace

common::Result<std::string> formatQueryFile(const EasyQuery& query) {
    std::vector<QueryRow> rows = query.conditions();
    if (auto tooLong = cellTooLong(rows)) return makeError(ErrorCode::kInvalidArgument, *tooLong);
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const std::string* cell :
             {&rows[i].campo, &rows[i].operador, &rows[i].valor, &rows[i].conector}) {
            // A CR or LF inside a cell would split it over two lines and shift every later cell on
            // reading. The error names the row by letter, with A for the first.
            if (cell->find_first_of("\r\n") != std::string::npos) {
                return makeError(ErrorCode::kInvalidArgument,
                                 "A linha " + std::string(1, static_cast<char>('A' + i)) +
                                     " da query tem uma quebra de linha num campo");
            }
            out += *cell;
            out += "\r\n";
        }
    }
    out += std::string(kNaMesma) + (query.procurNaMesma ? "True" : "False") + "\r\n";
    out += std::string(kSeq) + (query.procurSeq ? "True" : "False") + "\r\n";
    return out;
}

common::Status writeQueryFile(const std::filesystem::path& path, const EasyQuery& query) {
    auto text = formatQueryFile(query);
    if (!text) return text.error();
    // Binary mode writes the CR LF endings exactly as built, and trunc replaces any older file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *text;
    out.close();
    // Checked after close so that a failure while flushing on close is caught too.
    if (!out) {
        return makeError(ErrorCode::kIo, "Arquivo de query não pode ser gravado: " + path.string());
    }
    return common::Ok{};
}

common::Result<EasyQuery> parseQueryFile(std::string_view bytes) {
    EasyQuery query;
    std::size_t row = 0, column = 0;
    // Moves to the next cell. After the fourth cell, the connector, the row counter goes up and
    // the column goes back to 0.
    auto advance = [&] {
        if (++column == 4) {
            column = 0;
            ++row;
        }
    };
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without a line feed is still read, while text ending in a line feed adds no
        // empty line.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNumber;
        if (line.size() > kMaxCellLength) {
            return makeError(ErrorCode::kFormat, "A linha " + std::to_string(lineNumber) +
                                                     " do arquivo de query passa de 255 "
                                                     "caracteres");
        }
        if (line.starts_with(kNaMesma)) {
            // Only the four characters after the label count: "True" sets the option, and anything
            // else, including nothing, clears it.
            query.procurNaMesma = line.substr(kNaMesma.size(), 4) == "True";
            advance();
        } else if (line.starts_with(kSeq)) {
            query.procurSeq = line.substr(kSeq.size(), 4) == "True";
            // Example: after two full rows, row is 2 and column is 0. The Na Mesma line moves
            // column to 1, and this line sets row to 3 and column back to 0.
            ++row;
            column = 0;
        } else {
            if (row >= kQueryRows) {
                return makeError(ErrorCode::kFormat, "O arquivo de query tem mais de 26 condições");
            }
            QueryRow& r = query.rows[row];
            std::string* cells[] = {&r.campo, &r.operador, &r.valor, &r.conector};
            cells[column]->assign(line);
            advance();
        }
    }
    return query;
}

common::Result<EasyQuery> readQueryFile(const std::filesystem::path& path) {
    auto file = common::openInputFile(path);
    if (!file) {
        return makeError(ErrorCode::kIo, "Arquivo de query não pode ser aberto: " + path.string() +
                                             " (" + file.error().message + ")");
    }
    // A file larger than kMaxQueryFileBytes, or one that cannot be read, is reported as an invalid
    // query file.
    auto bytes = file->readAll(kMaxQueryFileBytes);
    if (!bytes) {
        return makeError(ErrorCode::kFormat, "Arquivo de query inválido: " + path.string());
    }
    return parseQueryFile(*bytes);
}

std::filesystem::path queryFileSaveName(const std::filesystem::path& chosen) {
    std::string name = chosen.filename().string();
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // Example: "consulta.Sql" is kept as it is, and "consulta" becomes "consulta.sql". ".SQL"
    // anywhere in the name counts, so "a.sql.bak" is also kept.
    if (name.find(".SQL") != std::string::npos) return chosen;
    return std::filesystem::path(chosen.string() + ".sql");
}

}  // namespace vellumark::search
