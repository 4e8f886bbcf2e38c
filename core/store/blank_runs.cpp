/*
 * Encodes a line's blank runs as single bytes and folds bytes of 0x80 and above to ASCII; since a
 * run byte is itself 0x81 or above, foldToAscii has to run on a line before appendWithBlankRuns
 * copies it.
 */
#include "core/store/blank_runs.h"

namespace vellumark::store {

void appendWithBlankRuns(std::string_view line, std::string& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        // A stretch without blanks is copied whole, up to the next blank or the end of the line.
        if (line[i] != ' ') {
            std::size_t next = line.find(' ', i);
            if (next == std::string_view::npos) next = line.size();
            out.append(line.substr(i, next - i));
            i = next;
            continue;
        }
        std::size_t run = line.find_first_not_of(' ', i);
        if (run == std::string_view::npos) run = line.size();
        std::size_t blanks = run - i;
        i = run;
        // A lone blank stays a blank; only runs of two or more become run bytes.
        if (blanks == 1) {
            out.push_back(' ');
            continue;
        }
        // 0xFF is 0x80 + 127, a full run. For example, 300 blanks give 0xFF 0xFF and then 0x80 +
        // 46 = 0xAE, and 128 blanks give 0xFF 0x81, so the count byte is never 0x80.
        for (; blanks >= 127; blanks -= 127) out.push_back(static_cast<char>(0xFF));
        if (blanks > 0) out.push_back(static_cast<char>(0x80 + blanks));
    }
}

std::size_t foldToAscii(std::string& line) {
    // Windows-1252 0xC0..0xFF without their accents.
    static constexpr char kLatin[] =
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    std::size_t replaced = 0;
    for (char& c : line) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) continue;
        // Bytes 0xC0..0xFF index kLatin from 0, 0xA0 becomes a blank, and the other bytes from
        // 0x80 to 0xBF become '?'.
        c = b >= 0xC0 ? kLatin[b - 0xC0] : b == 0xA0 ? ' ' : '?';
        ++replaced;
    }
    return replaced;
}

}  // namespace vellumark::store
