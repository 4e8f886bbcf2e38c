/*
 * Converts text to and from packed form, and splits or joins lists of lines that end in CR LF.
 */
#include "core/remote/packed_text.h"

#include "core/common/packed_text.h"
#include "core/common/zlib_stream.h"

namespace vellumark::remote {

std::string packText(std::string_view text) {
    return common::encodeHexBytes(common::deflateZlib(text, 9));
}

std::string unpackText(std::string_view packed, std::size_t maxBytes) {
    std::string text;
    // The decoded bytes go straight to inflate. Any inflate failure returns an empty string, never
    // the partial text.
    if (!common::inflateZlib(common::decodeHexBytes(packed), text, maxBytes)) return {};
    return text;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // `next` steps past the LF and `stop` ends before it. A CR just before the LF is dropped
        // as well, so "a\r\nb" gives "a" and "b", "a\n" gives only "a", and "\n" gives one empty
        // line.
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text.substr(start, stop - start));
        start = next;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace vellumark::remote
