#pragma once
// What a find looks for, and the screen a page reader puts each page through on its worker so
// that the find lays out and hands over only pages that may hold the text: for a text in no
// page, the pages are searched in their inflated bytes and no line is built.
#include <string>
#include <string_view>

#include "core/render/display_lines.h"
#include "core/render/line_screen.h"

namespace vellumark::search {

struct FindTarget {
    std::string text;  // Windows-1252, as the find is given it; empty: every page is laid out
    // The find compares in upper case: the reader hands lines over in upper case, and `text`
    // is in upper case already.
    bool ignoreCase = false;
};

class FindScreen {
  public:
    FindScreen(FindTarget target, const render::DisplayLineOptions& options);

    // False only when the page's lines surely do not hold the text and the page lays out
    // without error; `scratch` is the caller's buffer, reused from page to page.
    bool needsLayout(std::string_view pageBytes, std::string& scratch) const;
    // Puts the laid-out lines in upper case when the find ignores case; then whether one of
    // them holds the text (always, for an empty text).
    bool linesMayHold(render::DisplayLineTexts& lines) const;

  private:
    FindTarget target_;
    const render::DisplayLineOptions& options_;
    std::string piece_;  // the longest part of the text without blanks
};

}  // namespace vellumark::search
