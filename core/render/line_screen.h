#pragma once
// Quick answers about a page's display lines from its bytes alone, for walks over many pages
// that lay out only the few they need. Each answer is conservative: "no" only where
// buildDisplayLines with the same options surely agrees.
#include <array>
#include <string>
#include <string_view>

#include "core/render/display_lines.h"

namespace vellumark::render {

// Maps each byte of a line before it is compared (such as to upper case).
using ByteFold = std::array<char, 256>;

// False only when laying the page out surely stays within kMaxDisplayLineWidth and
// kMaxPageTextBytes, so that the page cannot fail for its size.
bool mayPassOutputBudget(std::string_view pageBytes, const DisplayLineOptions& options);

// False only when no display line of the page can hold `piece`, a text without blanks, once
// the line's bytes went through `fold` (nullptr: as they are). A blocker may write anything
// into a line, so options with one always answer true. `scratch` holds the folded bytes.
bool mayShowPiece(std::string_view pageBytes, const DisplayLineOptions& options,
                  std::string_view piece, const ByteFold* fold, std::string& scratch);

}  // namespace vellumark::render
