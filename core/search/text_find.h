#pragma once
// Text find ("Localizar..."): a literal, case-sensitive text in the display lines of the
// report's pages as this user sees them (blocked columns blank), within ranges of pages,
// lines and one column, over the whole report or over the hit pages of the last query. The
// first occurrence in a line counts; "Próxima" goes on from the line after the last
// occurrence. The object is the find's state between clicks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/interaction.h"
#include "core/common/result.h"
#include "core/render/display_lines.h"
#include "core/search/find_screen.h"
#include "core/search/search_results.h"
#include "core/store/page_range_reader.h"
#include "core/store/report_document.h"

namespace vellumark::search {

// The window's boxes, as typed: a whole number or "*" for the default.
struct FindBoxes {
    std::string text;  // Windows-1252
    std::string firstPage = "*";
    std::string lastPage = "*";
    std::string firstLine = "*";
    std::string lastLine = "*";
    std::string column = "*";
};

struct FindOutcome {
    enum class Kind {
        kFound,
        kEnd,      // `message` says the range is searched through
        kInvalid,  // a box is no number; `message` says which
        kStopped,  // "Sair" between pages; "Próxima" goes on from the next page
    };
    Kind kind = Kind::kEnd;
    std::string message;
    // kFound: the position searched (the page, or the hit-page position from 1 in results
    // mode), the report page, the display line (from 0), the column (from 1) and the length.
    std::int32_t position = 0;
    std::int32_t page = 0;
    int lineIndex = 0;
    int column = 0;
    int length = 0;
};

// One page handed to the find: the texts of its display lines, masked for the user, or the
// error that left it empty (its message is shown and the page searched as empty); a reader
// that screens pages hands one empty line for a page that cannot hold the text. Returning
// false ends the walk.
using FindPageConsumer = std::function<bool(std::int32_t page, const common::Status& status,
                                            const render::DisplayLineTexts& lines)>;
// Hands report pages `first` to `last` to the consumer in page order.
using FindPageReader =
    std::function<void(std::int32_t first, std::int32_t last, const FindPageConsumer& consume)>;

// The report's pages laid out with `options` (which carry the user's blocker), read ahead on
// `threads` workers (0: on the calling thread) while the find searches. Pages are screened
// for `target` on the workers: one that surely does not hold it comes as one empty line,
// without being laid out; the pages that may hold it come whole, in upper case when the
// target says so. The finds given this reader must look for `target`.
FindPageReader documentPageReader(store::ReportDocument& document,
                                  render::DisplayLineOptions options,
                                  unsigned threads = store::PageRangeOptions::defaultThreads(),
                                  FindTarget target = {});

// Pages one at a time from `read`, for pages that come from elsewhere.
FindPageReader pageByPageReader(
    std::function<common::Status(std::int32_t page, render::DisplayLineTexts& out)> read);

class TextFind {
  public:
    // Any change of the boxes: the next click begins a new search.
    void criteriaChanged() { restart_ = true; }
    // "Sair": a search under way ends after its current page.
    void requestStop() { stop_ = true; }

    // "Localizar" (`fresh`) or "Próxima". `hitPages` selects results mode (the window's
    // search-result records); `interaction` shows page errors and lets events run between
    // pages (a cancel there stops like "Sair").
    FindOutcome search(const FindBoxes& boxes, bool fresh, std::int32_t pageCount,
                       const std::vector<TgRegPsq>* hitPages, const FindPageReader& readPage,
                       common::Interaction& interaction);
    // A new search that goes on to the end of the range: `onHit` gets every occurrence
    // "Próxima" would go to, in the same order, from one walk of `readPage` over the range
    // (one per position in results mode). Returns how the last "Próxima" would end.
    FindOutcome searchAll(const FindBoxes& boxes, std::int32_t pageCount,
                          const std::vector<TgRegPsq>* hitPages, const FindPageReader& readPage,
                          common::Interaction& interaction,
                          const std::function<void(const FindOutcome&)>& onHit);

  private:
    // Takes the boxes of a new search; an outcome only when one of them is invalid.
    std::optional<FindOutcome> startAnew(const FindBoxes& boxes, std::int32_t pageCount,
                                         const std::vector<TgRegPsq>* hitPages);
    // Walks on from where the state stands; `onHit` says whether to go on after an occurrence.
    FindOutcome walk(const std::string& wanted, const std::vector<TgRegPsq>* hitPages,
                     const FindPageReader& readPage, common::Interaction& interaction,
                     const std::function<bool(const FindOutcome&)>& onHit);
    // Searches report page `page` from `startLine`; true with `found` filled on a match.
    bool searchPage(const render::DisplayLineTexts& lines, std::int32_t startLine,
                    const std::string& wanted, FindOutcome& found) const;

    std::int32_t firstPage_ = 1;
    std::int32_t lastPage_ = 1;
    std::int32_t firstLine_ = 1;
    std::optional<std::int32_t> lastLine_;  // nothing: the page's last line
    std::optional<std::int32_t> column_;    // nothing: anywhere in the line
    std::int32_t lastOccurrence_ = -1;      // line number (from 1) of the last match
    bool restart_ = false;
    bool stop_ = false;
};

// "FIRST-LAST" with each bound a number or "*" into the two boxes; false when it has no "-".
bool splitRange(const std::string& text, std::string& first, std::string& last);

}  // namespace vellumark::search
