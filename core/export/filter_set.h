#pragma once
// `TFiltro`: the per-field character and string filters of a column export template, indexed
// by field number from 0. Characters are Windows-1252 bytes, the same bytes as report text,
// so a filter treats every code 0 to 255 alike.
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::exporting {

using SetOfChar = std::bitset<256>;

struct TgStrStr {
    int Col = 0;  // from 1; 0 means no filter
    int Tam = 0;
    std::string FilStr;  // at most 255 bytes
};

using TgFilIn = std::vector<SetOfChar>;
using TgStrInc = std::vector<TgStrStr>;

class TFiltro {
  public:
    TgFilIn FiltroIn;
    TgFilIn FiltroOut;
    TgStrInc StrInc;
    TgStrInc StrExc;

    // Parses a list of quoted characters and ranges ("'0..9','.',','") into `Filtro`.
    // False for an invalid text; items read before the fault stay in `Filtro`. `Nome` and
    // `Ind` name the field for diagnostics only.
    static bool EncheFiltro(std::string_view Celula, std::string_view Nome, SetOfChar& Filtro,
                            int Ind);
    // Parses column,width='text' ("13,3='MOV'") into `StrFil`; false for an invalid text,
    // `Col` and `Tam` keeping what was parsed before the fault.
    static bool EncheStr(std::string_view Celula, std::string_view Nome, TgStrStr& StrFil, int Ind);

    // The filters of field `n` on value `v` taken from line `line`, in the system's order.
    bool accepts(std::size_t n, std::string_view v, std::string_view line) const;
};

// Copy(line, col, width) with `col` from 1: what lies there, shorter at the end of the line;
// a column below 1 reads from the start.
std::string_view lineColumns(std::string_view line, int col, int width);
// True when `line` holds the filter's text at its column (case counts).
bool stringFilterMatches(const TgStrStr& filter, std::string_view line);

// An integer as the template rules read one: optional blanks, an optional sign, decimal
// digits, within 32 bits.
bool readInteger(std::string_view text, int& value);

}  // namespace vellumark::exporting
