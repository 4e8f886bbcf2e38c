/*
 * Normalises note text so that every line break is CR LF: CR LF, a lone LF and a lone CR each
 * become one CR LF, so "a\nb\rc" gives "a\r\nb\r\nc". The comparison normalises both sides.
 */
#include "core/annotations/note_text.h"

namespace vellumark::annotations {

std::string noteAsStored(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool sameNoteAsStored(std::string_view typed, std::string_view stored) {
    return noteAsStored(typed) == noteAsStored(stored);
}

}  // namespace vellumark::annotations
