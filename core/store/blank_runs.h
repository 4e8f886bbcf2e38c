#pragma once
// Writing side of the blank-run code of page bytes. Runs are stored as bytes 0x81..0xFF
// (1 to 127 blanks) only: 0x80 is read differently by the page decoder (128 blanks) and the
// screen (a count in the next byte), so it is never written.
#include <cstddef>
#include <string>
#include <string_view>

namespace vellumark::store {

// Appends `line` to `out` with every run of two or more blanks as run bytes. `line` must hold
// no byte of 0x80 or above (see foldToAscii).
void appendWithBlankRuns(std::string_view line, std::string& out);

// Replaces every byte of 0x80 and above, which a page with blank runs cannot carry, by its
// unaccented letter ("ç" by "c"), a blank for the no-break space, or "?"; returns how many
// bytes it replaced.
std::size_t foldToAscii(std::string& line);

}  // namespace vellumark::store
