/*
 * Stores only the editable cells of the special-search grid, fileCount_ rows by indexCount_ + 2
 * columns, and cell computes headings and row labels from the box texts. Every resize goes through
 * dimension, so the counts, the box texts and the cell shape change together. parse fills cells
 * from the file through setCell, and format writes them back as Windows-1252. save runs
 * trimForSave before format, so saving also shrinks the grid in place.
 */
#include "core/search/special_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <utility>

#include "core/common/cp1252.h"
#include "core/common/input_file.h"
#include "core/common/text_routines.h"

namespace vellumark::search {
namespace {

using common::ErrorCode;
using common::makeError;

// A box value as "Dimensionar" reads it; 0 when it is not a whole number.
long boxValue(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Leading spaces and one '+' are skipped, and from_chars must then consume the rest. "12 " and
    // "" give 0, "-3" gives -3, and an out-of-range number gives 0.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    return value;
}

// The box text and count "Dimensionar" leaves.
std::pair<std::string, int> normalisedBox(std::string_view text, long maximum) {
    const long value = boxValue(text);
    // An unreadable text (0), a negative value or one above the maximum falls back to "1";
    // otherwise the text is kept exactly as typed.
    if (value < 1 || value > maximum) return {"1", 1};
    return {std::string(text), static_cast<int>(value)};
}

std::string label(std::string_view prefix, int number, const std::string& boxText) {
    // Pads to the box text's length: with files text "12", row 3 gets a two-digit number.
    return std::string(prefix) + common::zeroPadded(number, static_cast<int>(boxText.size()));
}

}  // namespace

SpecialScript::SpecialScript() {
    clear();
}

void SpecialScript::dimension(std::string_view indicesText, std::string_view filesText) {
    // Both read before either is replaced: the texts may be views of the current boxes.
    auto indices = normalisedBox(indicesText, kMaxSpecialIndexColumns);
    auto files = normalisedBox(filesText, kMaxSpecialFiles);
    indicesText_ = std::move(indices.first);
    indexCount_ = indices.second;
    filesText_ = std::move(files.first);
    fileCount_ = files.second;
    cells_.resize(static_cast<std::size_t>(fileCount_));
    for (auto& row : cells_) row.resize(static_cast<std::size_t>(indexCount_) + 2);
}

void SpecialScript::clear() {
    // Emptying first makes dimension rebuild every row empty; otherwise cells inside the default
    // size would keep their text.
    cells_.clear();
    dimension("1", "4");
}

std::string SpecialScript::cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= columnCount() || row >= rowCount()) return {};
    if (row == 0) {
        switch (column) {
            case 0:
                return {};
            case kSpecialNameColumn:
                return "Apelido";
            case kSpecialDatColumn:
                return "Dat";
            default:
                return label("Índice ", column - kSpecialDatColumn, indicesText_);
        }
    }
    if (column == 0) return label("Relatório ", row, filesText_);
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void SpecialScript::setCell(int column, int row, std::string text) {
    // Row 0 and column 0 are computed, so they are refused too. parse relies on this to drop cells
    // past the first line's width.
    if (column < 1 || row < 1 || column >= columnCount() || row >= rowCount()) return;
    cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
        std::move(text);
}

void SpecialScript::moveRow(int from, int to) {
    if (from < 1 || to < 1 || from >= rowCount() || to >= rowCount() || from == to) return;
    auto first = cells_.begin();
    if (from < to) {
        // Rotating [from-1, to) left by one: moving 2 to 4 turns rows 2, 3, 4 into the old 3, 4,
        // 2.
        std::rotate(first + (from - 1), first + from, first + to);
    } else {
        // Rotating [to-1, from) brings row from to the front: moving 4 to 2 turns rows 2, 3, 4
        // into the old 4, 2, 3.
        std::rotate(first + (to - 1), first + (from - 1), first + from);
    }
}

std::vector<SpecialPeriod> SpecialScript::periods() const {
    std::vector<SpecialPeriod> out;
    out.reserve(cells_.size());
    for (const auto& row : cells_) {
        out.push_back({row[kSpecialNameColumn - 1], row[kSpecialDatColumn - 1]});
    }
    return out;
}

void SpecialScript::trimForSave() {
    // With no name anywhere, one row stays. Rows after the last name are dropped even if they hold
    // a data file or paths.
    int files = 1;
    for (int row = fileCount_; row >= 1; --row) {
        if (!cells_[static_cast<std::size_t>(row - 1)][kSpecialNameColumn - 1].empty()) {
            files = row;
            break;
        }
    }
    // Column 3 alone never raises the count above the minimum of 1, so the search stops at 4.
    int indices = 1;
    // Scanning from the right, the first column with content sets the count: content last in
    // column 5 gives 3 index columns.
    for (int column = columnCount() - 1; column >= kSpecialFirstIndexColumn + 1 && indices == 1;
         --column) {
        for (const auto& row : cells_) {
            if (!row[static_cast<std::size_t>(column - 1)].empty()) {
                indices = column - kSpecialDatColumn;
                break;
            }
        }
    }
    // The box texts become plain numbers, dropping any padding width the old texts gave the
    // labels.
    dimension(std::to_string(indices), std::to_string(files));
}

common::Result<std::string> SpecialScript::format() const {
    std::string out;
    // Each cell, including the last, is followed by a tab, and each row by CR LF; parse counts
    // those tabs.
    for (std::size_t r = 0; r < cells_.size(); ++r) {
        for (const std::string& text : cells_[r]) {
            if (text.find_first_of("\t\r\n") != std::string::npos) {
                return makeError(ErrorCode::kInvalidArgument,
                                 "A linha " + std::to_string(r + 1) +
                                     " do script tem uma tabulação ou quebra de linha numa célula");
            }
            std::string bytes = common::utf8ToCp1252(text);
            // A cell whose bytes do not convert back to the same text would be saved changed, so
            // it is refused.
            if (common::cp1252ToUtf8(bytes) != text) {
                return makeError(ErrorCode::kInvalidArgument,
                                 "A linha " + std::to_string(r + 1) +
                                     " do script tem caracteres que o arquivo não guarda");
            }
            out += bytes;
            out += '\t';
        }
        out += "\r\n";
    }
    return out;
}

common::Result<SpecialScript> SpecialScript::parse(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) {
        return makeError(ErrorCode::kFormat, "O arquivo não é um script de pesquisa especial");
    }
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        // CR LF, LF or a lone CR ends a line: a cell never holds a line break.
        const std::size_t end = bytes.find_first_of("\r\n");
        std::string_view line = bytes.substr(0, end);
        // skip passes the break, one byte more for CR LF. A final break makes no empty last line,
        // since the loop ends once bytes is empty.
        std::size_t skip = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end != std::string_view::npos && bytes[end] == '\r' && end + 1 < bytes.size() &&
            bytes[end + 1] == '\n') {
            ++skip;
        }
        bytes.remove_prefix(skip);
        // Checked before the push, so exactly kMaxSpecialFiles lines pass and one more is refused.
        if (lines.size() == static_cast<std::size_t>(kMaxSpecialFiles)) {
            return makeError(ErrorCode::kFormat, "O script de pesquisa especial tem mais de " +
                                                     std::to_string(kMaxSpecialFiles) +
                                                     " arquivos");
        }
        lines.push_back(line);
    }
    // Only the first line sets the width: 5 tabs mean name, data file and 3 index columns.
    const long tabs = lines.empty() ? 0 : std::count(lines[0].begin(), lines[0].end(), '\t');
    // Under three tabs the count falls below 1, and dimension makes it one index column. An empty
    // input becomes one row and one index column.
    if (tabs - 2 > kMaxSpecialIndexColumns) {
        return makeError(ErrorCode::kFormat, "O script de pesquisa especial tem mais de " +
                                                 std::to_string(kMaxSpecialIndexColumns) +
                                                 " índices");
    }
    SpecialScript script;
    script.dimension(std::to_string(tabs - 2), std::to_string(lines.size()));
    for (std::size_t r = 0; r < lines.size(); ++r) {
        std::string_view line = lines[r];
        int column = 1;
        // Text after a line's last tab never becomes a cell, and cells past the grid's width are
        // refused by setCell.
        for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
             tab = line.find('\t')) {
            script.setCell(column++, static_cast<int>(r + 1),
                           common::cp1252ToUtf8(line.substr(0, tab)));
            line.remove_prefix(tab + 1);
        }
    }
    return script;
}

common::Result<SpecialScript> SpecialScript::read(const std::filesystem::path& path) {
    auto file = common::openInputFile(path);
    auto refuse = [&](const std::string& why) {
        return makeError(ErrorCode::kIo, "Script de pesquisa especial não pode ser lido: " +
                                             path.string() + " (" + why + ")");
    };
    if (!file) return refuse(file.error().message);
    auto bytes = file->readAll(kMaxSpecialScriptBytes);
    if (!bytes) return refuse(bytes.error().message);
    return parse(*bytes);
}

common::Status SpecialScript::save(const std::filesystem::path& path) {
    // The trim changes this object even when format then refuses a cell and nothing is written.
    trimForSave();
    auto bytes = format();
    if (!bytes) return bytes.error();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *bytes;
    out.close();
    // Checking after close covers a failed open, a failed write and a failed flush.
    if (!out) {
        return makeError(ErrorCode::kIo,
                         "Script de pesquisa especial não pode ser gravado: " + path.string());
    }
    return common::Ok{};
}

}  // namespace vellumark::search
