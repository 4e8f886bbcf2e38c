/*
 * Decides, page by page, whether a find needs the page's lines built. The first test is a cheap
 * one on the raw page bytes, using the longest blank-free piece of the searched text. Once lines
 * are built, they are checked for the whole text.
 */
#include "core/search/find_screen.h"

#include "core/common/cp1252.h"

namespace vellumark::search {
namespace {

// A 256-entry table, built at compile time, that maps each Windows-1252 byte to its upper-case
// form. It is passed to the raw-byte test only for finds that ignore case.
constexpr render::ByteFold kUpperCase = [] {
    render::ByteFold fold{};
    for (std::size_t b = 0; b < fold.size(); ++b) {
        fold[b] = common::upperCaseCp1252(static_cast<char>(b));
    }
    return fold;
}();

std::string longestBlankFreePiece(const std::string& text) {
    std::string_view longest;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        // Only a strictly longer piece replaces the kept one, so on a tie the first piece stays.
        // Example: "ab  cde f" gives "cde".
        if (end - start > longest.size())
            longest = std::string_view(text).substr(start, end - start);
        at = end;
    }
    return std::string(longest);
}

}  // namespace

FindScreen::FindScreen(FindTarget target, const render::DisplayLineOptions& options)
    : target_(std::move(target)), options_(options), piece_(longestBlankFreePiece(target_.text)) {}

bool FindScreen::needsLayout(std::string_view pageBytes, std::string& scratch) const {
    // A text of blanks alone, or none, may stand anywhere.
    if (piece_.empty()) return true;
    // Either test alone sends the page to layout.
    return render::mayShowPiece(pageBytes, options_, piece_,
                                target_.ignoreCase ? &kUpperCase : nullptr, scratch) ||
           render::mayPassOutputBudget(pageBytes, options_);
}

bool FindScreen::linesMayHold(render::DisplayLineTexts& lines) const {
    bool holds = target_.text.empty();
    for (int i = 0; i < lines.lineCount; ++i) {
        std::string& line = lines.lines[static_cast<std::size_t>(i)];
        // Every line is upper-cased, even after a match is found, so all lines come back in the
        // same case.
        if (target_.ignoreCase) common::upperCaseCp1252InPlace(line);
        holds = holds || line.find(target_.text) != std::string::npos;
    }
    return holds;
}

}  // namespace vellumark::search
