/*
 * Parses and applies the per-field filters of a column export template: byte sets from lists of
 * quoted characters and ranges, and column-text filters from column,width='text' cells, both read
 * with readInteger. accepts then runs a field's four filters on one value and the line it came
 * from.
 */
#include "core/export/filter_set.h"

#include <charconv>

namespace vellumark::exporting {

// Clips rather than fails: for the line "ABCDEF", column 3 with width 10 gives "CDEF", column 0
// reads from "A", and column 7 or width 0 gives an empty view.
std::string_view lineColumns(std::string_view line, int col, int width) {
    if (width <= 0) return {};
    std::size_t start = col < 1 ? 0 : static_cast<std::size_t>(col - 1);
    if (start >= line.size()) return {};
    return line.substr(start, static_cast<std::size_t>(width));
}

bool stringFilterMatches(const TgStrStr& filter, std::string_view line) {
    return lineColumns(line, filter.Col, filter.Tam) == filter.FilStr;
}

// Only spaces are skipped, and only in front; a trailing blank or any other character makes the
// whole text invalid. The second plus check refuses "++5". value changes only when the text reads
// in full and fits an int.
bool readInteger(std::string_view text, int& value) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return false;
    int parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

bool TFiltro::EncheFiltro(std::string_view Celula, std::string_view /*Nome*/, SetOfChar& Filtro,
                          int /*Ind*/) {
    std::size_t p = 0;  // 0-based position of the next character to take
    // An item is three bytes, or six when the third is '.'. For "'0..9','.'" the first pass takes
    // "'0..9'" with p at 6, skips the comma to 7, and since 8 < 10 a second pass takes "'.'"; an
    // empty cell gives an empty token and fails.
    do {
        std::string token;
        while (token.size() < 3 && p < Celula.size()) token += Celula[p++];
        if (token.size() == 3 && token[2] == '.') {
            while (token.size() < 6 && p < Celula.size()) token += Celula[p++];
        }
        // The byte after each item is skipped unread, so any character serves as a separator.
        ++p;  // the separator
        if (token.size() == 3 && token[0] == '\'' && token[2] == '\'') {
            Filtro.set(static_cast<unsigned char>(token[1]));
        } else if (token.size() == 6 && token[0] == '\'' && token[5] == '\'') {
            // Sets every code from the first byte to the last; a reversed range such as '9..0'
            // sets nothing.
            for (unsigned c = static_cast<unsigned char>(token[1]);
                 c <= static_cast<unsigned char>(token[4]); ++c) {
                Filtro.set(c);
            }
        } else {
            return false;
        }
        // The system's loop runs while the 1-based position is below the length.
    } while (p + 1 < Celula.size());
    return true;
}

bool TFiltro::EncheStr(std::string_view Celula, std::string_view /*Nome*/, TgStrStr& StrFil,
                       int /*Ind*/) {
    // For "13,3='MOV'" the column is 13 before the comma and the width 3 up to the '='; the quoted
    // text must be exactly width bytes long, so "13,4='MOV'" fails.
    const std::size_t comma = Celula.find(',');
    if (comma == std::string_view::npos) return false;
    int col = 0;
    if (!readInteger(Celula.substr(0, comma), col)) return false;
    StrFil.Col = col;
    const std::size_t equals = Celula.find('=', comma + 1);
    if (equals == std::string_view::npos) return false;
    int tam = 0;
    if (!readInteger(Celula.substr(comma + 1, equals - comma - 1), tam)) return false;
    StrFil.Tam = tam;
    std::string_view quoted = Celula.substr(equals + 1);
    if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'') return false;
    if (static_cast<std::size_t>(tam) != quoted.size() - 2 || tam < 0) return false;
    StrFil.FilStr = std::string(quoted.substr(1, quoted.size() - 2));
    return true;
}

bool TFiltro::accepts(std::size_t n, std::string_view v, std::string_view line) const {
    // Checked in this order: every byte of the value must be in the include set, no byte in the
    // exclude set, the line must hold the include text and must not hold the exclude text. An
    // empty set, a column of 0 or a field past a vector's end leaves that filter out.
    if (n < FiltroIn.size() && FiltroIn[n].any()) {
        for (char c : v) {
            if (!FiltroIn[n].test(static_cast<unsigned char>(c))) return false;
        }
    }
    if (n < FiltroOut.size() && FiltroOut[n].any()) {
        for (char c : v) {
            if (FiltroOut[n].test(static_cast<unsigned char>(c))) return false;
        }
    }
    if (n < StrInc.size() && StrInc[n].Col != 0 && !stringFilterMatches(StrInc[n], line)) {
        return false;
    }
    if (n < StrExc.size() && StrExc[n].Col != 0 && stringFilterMatches(StrExc[n], line)) {
        return false;
    }
    return true;
}

}  // namespace vellumark::exporting
