/*
 * Reads and parses data link files. Such a file is text, optionally UTF-16 or UTF-8 with a byte
 * order mark, whose first non-blank, non-comment line must be "[oledb]". The next such line is a
 * ';'-separated list of key=value properties. readDataLinkFile reads the bytes through one
 * descriptor and records whether group and others lack all permission bits. parseDataLink decodes
 * the text and finds that line. parseInitString turns the line into ordered key, value pairs, and
 * DataLink::value searches them ignoring ASCII case. parseInitString also parses the ODBC string
 * held in Extended Properties.
 */
#include "core/catalog/data_link_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "core/common/text_routines.h"

namespace vellumark::catalog {

namespace {

using common::ErrorCode;
using common::makeError;

common::Error formatError(const std::string& why) {
    return makeError(ErrorCode::kFormat, "Arquivo de conexão inválido: " + why);
}

void appendUtf8(std::string& out, char32_t c) {
    // For example U+00E9 gives 0xC0|(0xE9>>6) = 0xC3 and then 0x80|(0xE9&0x3F) = 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

common::Result<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    // `bigEndian` decides which byte of each pair is the high one.
    if (bytes.size() % 2 != 0) return formatError("texto UTF-16 com tamanho ímpar");
    auto unit = [&](std::size_t i) {
        auto hi = static_cast<std::uint8_t>(bytes[bigEndian ? i : i + 1]);
        auto lo = static_cast<std::uint8_t>(bytes[bigEndian ? i + 1 : i]);
        return static_cast<char16_t>((hi << 8) | lo);
    };
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char16_t u = unit(i);
        // A high surrogate followed by a low one forms one code point. For example D83D DE00 gives
        // 0x10000 + (0x3D<<10) + 0x200 = 0x1F600, and the low unit is consumed.
        if (u >= 0xD800 && u < 0xDC00 && i + 2 < bytes.size()) {
            char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate becomes '?'. That covers a lone low unit, a high unit at the end,
        // and a high unit followed by a non-low unit.
        appendUtf8(out, (u >= 0xD800 && u < 0xE000) ? U'?' : char32_t(u));
    }
    return out;
}

common::Result<std::string> decodeText(std::string_view bytes) {
    auto startsWith = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
    // Without a byte order mark, the bytes are returned unchanged and are not checked as UTF-8. A
    // UTF-8 mark is stripped.
    if (startsWith("\xFF\xFE")) return utf16ToUtf8(bytes.substr(2), false);
    if (startsWith("\xFE\xFF")) return utf16ToUtf8(bytes.substr(2), true);
    if (startsWith("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    return std::string(bytes);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Only the end loses '\r', which removes the carriage return of CRLF line endings.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Only ASCII letters fold, so accented letters must match exactly.
    return common::upperCaseAscii(a) == common::upperCaseAscii(b);
}

}  // namespace

std::optional<std::string> DataLink::value(std::initializer_list<std::string_view> keys) const {
    // The scan runs in file order and returns the first property whose key matches any alias. A
    // repeated key after that one is never seen.
    for (const auto& [key, text] : properties) {
        for (std::string_view wanted : keys) {
            if (equalsIgnoringCase(key, wanted)) return text;
        }
    }
    return std::nullopt;
}

common::Result<DataLink> parseInitString(std::string_view text) {
    DataLink link;
    std::size_t i = 0;
    while (i < text.size()) {
        // Separators and blanks between properties are skipped, so ";;" and a trailing ';' are
        // accepted.
        if (text[i] == ';' || text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::size_t equals = text.find('=', i);
        // A property ends at ';': text before it without '=' is not one (and must not hide
        // a property of its own inside a name).
        if (equals == std::string_view::npos || text.find(';', i) < equals) {
            return formatError("propriedade sem '='");
        }
        std::string_view key = trim(text.substr(i, equals - i));
        if (key.empty()) return formatError("propriedade sem nome");
        i = equals + 1;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::string value;
        // For example 'it''s' gives it's. After the closing quote, only blanks may come before ';'
        // or the end of the text.
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            // A doubled quote inside a quoted value stands for the quote itself.
            char quote = text[i++];
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == quote) {
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed) return formatError("valor entre aspas sem fechamento");
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            if (i < text.size() && text[i] != ';')
                return formatError("texto após valor entre aspas");
        } else if (i < text.size() && text[i] == '{') {
            // ODBC strings (in Extended Properties) brace values; the braces are kept.
            std::size_t end = i + 1;
            // A '}' followed by another '}' is skipped as a pair, and the first single '}' ends
            // the value. "{a}}b}" is kept whole with its braces. "{a}}" at the end of the text has
            // no closing brace and fails.
            while (end < text.size() &&
                   !(text[end] == '}' && (end + 1 >= text.size() || text[end + 1] != '}'))) {
                end += text[end] == '}' ? 2 : 1;
            }
            if (end >= text.size()) return formatError("valor entre chaves sem fechamento");
            value = std::string(text.substr(i, end + 1 - i));
            i = end + 1;
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            if (i < text.size() && text[i] != ';')
                return formatError("texto após valor entre chaves");
        } else {
            // A bare value runs to the next ';' and is trimmed. It may be empty, as in "PWD=;".
            std::size_t end = text.find(';', i);
            if (end == std::string_view::npos) end = text.size();
            value = std::string(trim(text.substr(i, end - i)));
            i = end;
        }
        // Repeated keys are all kept, in order.
        link.properties.emplace_back(std::string(key), std::move(value));
    }
    return link;
}

common::Result<DataLink> parseDataLink(std::string_view bytes) {
    // The limit is checked here as well because bytes may come from somewhere other than
    // readDataLinkFile.
    if (bytes.size() > kMaxDataLinkFileSize) return formatError("arquivo grande demais");
    auto text = decodeText(bytes);
    if (!text) return text.error();
    std::string_view rest = *text;
    bool sawHeader = false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // A line starting with ';' is a comment.
        if (line.empty() || line.front() == ';') continue;
        if (!sawHeader) {
            if (!equalsIgnoringCase(line, "[oledb]"))
                return formatError("cabeçalho [oledb] ausente");
            sawHeader = true;
            continue;
        }
        // Only the first line after the header is parsed, and later lines are never read.
        return parseInitString(line);
    }
    return formatError(sawHeader ? "sem texto de conexão" : "arquivo vazio");
}

common::Result<DataLinkFile> readDataLinkFile(const std::filesystem::path& path) {
    // The mode is taken from the descriptor that is read, so it belongs to these bytes. Not
    // blocking until it is known to be a regular file: opening a FIFO would wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return makeError(ErrorCode::kIo, "Arquivo de conexão não encontrado: " + path.string());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Directories, FIFOs and devices are rejected here. The Closer above closes the descriptor on
    // every return path.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return makeError(ErrorCode::kIo, "Arquivo de conexão ilegível: " + path.string());
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxDataLinkFileSize) {
        return formatError("arquivo grande demais");
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // A read may return fewer bytes than asked, so the loop continues. If the file shrinks, the 0
    // return stops the loop and the buffer is cut to what was read. Bytes beyond the size given by
    // fstat are never read.
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return makeError(ErrorCode::kIo, "Arquivo de conexão ilegível: " + path.string());
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    auto link = parseDataLink(bytes);
    if (!link) return link.error();
    // `ownerOnly` is set when no group or other permission bit is set. For example mode 0600
    // qualifies and 0640 does not.
    return DataLinkFile{std::move(*link), path, (info.st_mode & 077) == 0};
}

}  // namespace vellumark::catalog
