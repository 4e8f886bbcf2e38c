/*
 * Writes Windows-1252 text as a JSON string literal. Runs of ordinary bytes go through the
 * code-page converter in one call each, and the quotes, backslashes and control bytes between them
 * are escaped.
 */
#include "server/web/json_text.h"

#include <array>

#include "core/common/cp1252.h"

namespace vellumark::server::web {

void appendJsonText(std::string& out, std::string_view cp1252) {
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp1252[i]);
        // Bytes 0x20 and above, 0x80–0xFF included, stay in the current run; only a quote, a
        // backslash or a control byte ends it.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // The run before the special byte is converted, and the next run starts just after it.
        common::appendCp1252AsUtf8(out, cp1252.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
            }
        }
    }
    // Flushes the last run, which is the whole input when nothing needed escaping.
    common::appendCp1252AsUtf8(out, cp1252.substr(run));
    out.push_back('"');
}

}  // namespace vellumark::server::web
