/*
 * Reads and writes extraction script files, which hold one value per line: a head block and then
 * every grid row, each row's cells on consecutive lines. Parsing splits the text into lines and
 * picks the layout from an optional XTRFILEV2/3/4 tag line. It checks that enough lines exist
 * before LineReader consumes them in order into an ExtractScript. Older layouts lack some head
 * values, and untagged files carry fewer field cells per row. Writing always produces the V4
 * layout with CR LF endings.
 */
#include "core/export/extract_script.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/common/small_file.h"

namespace vellumark::exporting {
namespace {

// Lines per grid row: tagged layouts have 18 and untagged ones 15, since untagged rows hold only 7
// field cells.
constexpr std::size_t kGroupLines = 18;
constexpr std::size_t kUntaggedGroupLines = 15;
constexpr std::size_t kUntaggedFieldColumns = 7;
// The longest layout with room for a blank line after every value.
constexpr std::size_t kMaxScriptFileBytes = kScriptV4Lines * (kMaxScriptLineLength + 2) + 2;

enum class Layout { kV4, kV3, kV2, kUntagged };

// The reason alone; callers say which script.
common::Error scriptError(std::string reason) {
    return common::makeError(common::ErrorCode::kFormat, std::move(reason));
}

common::Error namedScriptError(const common::Error& error, const std::string& name) {
    // name is either empty or " (path)", so a message reads "Script de extração inválido (path):
    // reason".
    return common::makeError(error.code,
                             "Script de extração inválido" + name + ": " + error.message);
}

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool isChecked(std::string_view flag) {
    // Only "S" or "s" counts as checked; anything else, including an empty line, reads as false.
    return flag == "S" || flag == "s";
}

// A value that held a line break would shift every line after it.
std::string oneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

class LineReader {
  public:
    explicit LineReader(const std::vector<std::string_view>& lines) : lines_(lines) {}
    // next() does no bounds check; parseScriptLines reads only after confirming that at least
    // `needed` lines exist.
    std::string next() { return std::string(lines_[next_++]); }
    std::size_t position() const { return next_; }

  private:
    const std::vector<std::string_view>& lines_;
    std::size_t next_ = 0;
};

common::Result<ExtractScript> parseScriptLines(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return scriptError("o arquivo contém caracteres nulos.");
    }
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Lines are split on LF and one trailing CR is dropped, so LF and CR LF files read alike;
        // a final line end adds no empty line.
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Length is checked after the CR is removed, and the message counts lines from 1.
        if (line.size() > kMaxScriptLineLength) {
            return scriptError("a linha " + std::to_string(lines.size() + 1) + " tem mais de " +
                               std::to_string(kMaxScriptLineLength) + " caracteres.");
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }

    const std::string_view tag = lines.empty() ? std::string_view{} : lines.front();
    Layout layout = Layout::kUntagged;
    if (tag == "XTRFILEV4") {
        layout = Layout::kV4;
    } else if (tag == "XTRFILEV3") {
        layout = Layout::kV3;
    } else if (tag == "XTRFILEV2") {
        layout = Layout::kV2;
    } else if (tag.starts_with("XTRFILEV")) {
        // An unknown version is refused. A first line not starting with XTRFILEV makes the file
        // untagged, and that line is already the description.
        return scriptError("versão desconhecida (" + std::string(tag) + ").");
    }
    // V4's head has the tag, description, header flag, separator flag, separator, four page and
    // line limits and the record-per-page flag. V3 lacks the last flag, V2 keeps only tag,
    // description and limits, and untagged files drop the tag too.
    const std::size_t headLines = layout == Layout::kV4   ? 10
                                  : layout == Layout::kV3 ? 9
                                  : layout == Layout::kV2 ? 6
                                                          : 5;
    const std::size_t groupLines = layout == Layout::kUntagged ? kUntaggedGroupLines : kGroupLines;
    const std::size_t needed = headLines + kScriptRows * groupLines;
    if (lines.size() < needed) {
        return scriptError("o arquivo termina na linha " + std::to_string(lines.size()) + " de " +
                           std::to_string(needed) + ".");
    }
    // Anything past the last group would be a 100th field or rule.
    for (std::size_t k = needed; k < lines.size(); ++k) {
        if (!lines[k].empty()) return scriptError("mais de 99 linhas nas grades.");
    }

    ExtractScript script;
    LineReader in(lines);
    // Skips the tag line.
    if (layout != Layout::kUntagged) in.next();
    script.description = in.next();
    if (layout == Layout::kV4 || layout == Layout::kV3) {
        script.header = isChecked(in.next());
        script.useSeparator = isChecked(in.next());
        script.separator = in.next();
    } else {
        // Layouts without the flag always write a header, and their separator is left unread.
        script.header = true;
    }
    script.firstPage = in.next();
    script.lastPage = in.next();
    script.firstLine = in.next();
    script.lastLine = in.next();
    if (layout == Layout::kV4) script.recordPerPage = isChecked(in.next());
    // Untagged rows fill only the first 7 field cells; the rest keep their defaults.
    const std::size_t fieldColumns =
        layout == Layout::kUntagged ? kUntaggedFieldColumns : kFieldColumns;
    for (ScriptRow& row : script.rows) {
        for (std::string& cell : row.pageRule) cell = in.next();
        for (std::string& cell : row.lineRule) cell = in.next();
        for (std::size_t c = 0; c < fieldColumns; ++c) row.field[c] = in.next();
        for (std::string& cell : row.fieldRule) cell = in.next();
    }
    return script;
}

}  // namespace

common::Result<ExtractScript> parseScriptText(std::string_view text) {
    auto script = parseScriptLines(text);
    if (!script) return namedScriptError(script.error(), "");
    return script;
}

std::string scriptFileText(const ExtractScript& script) {
    std::string text;
    auto line = [&text](std::string_view value) {
        text += value;
        text += "\r\n";
    };
    auto flag = [&line](bool checked) { line(checked ? "S" : "N"); };
    line("XTRFILEV4");
    line(oneLine(script.description));
    flag(script.header);
    flag(script.useSeparator);
    line(oneLine(script.separator));
    line(oneLine(script.firstPage));
    line(oneLine(script.lastPage));
    line(oneLine(script.firstLine));
    line(oneLine(script.lastLine));
    flag(script.recordPerPage);
    for (const ScriptRow& row : script.rows) {
        // Grid cells are trimmed on writing while head values are not, so a separator made of
        // spaces survives a round trip.
        for (const std::string& cell : row.pageRule) line(oneLine(trimmed(cell)));
        for (const std::string& cell : row.lineRule) line(oneLine(trimmed(cell)));
        for (const std::string& cell : row.field) line(oneLine(trimmed(cell)));
        for (const std::string& cell : row.fieldRule) line(oneLine(trimmed(cell)));
    }
    return text;
}

common::Result<ExtractScript> readScriptFile(const std::filesystem::path& path) {
    // The limit fits the longest V4 layout; a larger file comes back truncated and is refused
    // below rather than parsed in part.
    auto read = common::readSmallFile(path, kMaxScriptFileBytes);
    if (!read) return read.error();
    // An absent file is reported as an I/O error, not a format error.
    if (!*read) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Arquivo de script não encontrado: " + path.string());
    }
    const std::string name = " (" + path.string() + ")";
    if ((*read)->truncated)
        return namedScriptError(scriptError("o arquivo é grande demais."), name);
    auto script = parseScriptLines((*read)->bytes);
    if (!script) return namedScriptError(script.error(), name);
    return script;
}

common::Status writeScriptFile(const std::filesystem::path& path, const ExtractScript& script) {
    return common::writeSmallFile(path, scriptFileText(script));
}

}  // namespace vellumark::exporting
