#pragma once
// A report page as this user may see it: read, decoded and laid out into display lines with
// the user's blocked columns blanked. Commands, windows and engines that put page text out
// start here (or from buildDisplayLines with these options), never from the raw page.
#include <cstdint>
#include <functional>
#include <string>

#include "core/common/result.h"
#include "core/render/display_lines.h"
#include "core/render/field_blocker.h"
#include "core/render/page_text.h"
#include "core/store/page_range_reader.h"
#include "core/store/page_source.h"
#include "core/store/report_document.h"

namespace vellumark::render {

// The layout options a report's flags call for, masked by `blocker` (empty for no rules).
DisplayLineOptions displayLineOptionsFor(const store::ReportFlags& flags,
                                         FieldBlocker blocker = {});

// Reads page `page` (from 1) of `document` into `out`. `scratch` holds the inflated bytes
// and is reused across calls. A page that does not read, or passes the output budget, comes
// out as an empty page and the error's message is the one to show; the 513-line limit is
// not an error (`out.lineLimitExceeded`).
common::Status readPageLines(store::ReportDocument& document, std::int32_t page,
                             const DisplayLineOptions& options, std::string& scratch,
                             PageDisplayLines& out);

// As readPageLines, for the texts of the lines alone (buildDisplayLineTexts).
common::Status readPageLineTexts(store::ReportDocument& document, std::int32_t page,
                                 const DisplayLineOptions& options, std::string& scratch,
                                 DisplayLineTexts& out);

// The page-text options a report's flags call for, in `form`, masked by `blocker`.
PageTextOptions pageTextOptionsFor(const store::ReportFlags& flags, FieldBlocker blocker = {},
                                   PageTextForm form = PageTextForm::kConverted);

// Reads page `page` (from 1) of `document` as its page text into `out`; `scratch` holds the
// inflated bytes. A page that does not read, or passes the decoded-size budget, comes out
// empty and the error's message is the one to show.
common::Status readPageText(store::ReportDocument& document, std::int32_t page,
                            const PageTextOptions& options, std::string& scratch, PageText& out);

// Pages `first` to `last` as page texts, built on `threads` worker threads and handed to
// `consume` on the calling thread in page order; a page that failed comes with its error and
// an empty text. `consume` returning false stops the walk. The PageText is reused.
void readPageTextRange(store::ReportDocument& document, std::int32_t first, std::int32_t last,
                       const PageTextOptions& options,
                       const std::function<bool(std::int32_t page, const common::Status& status,
                                                const PageText& text)>& consume,
                       unsigned threads = store::PageRangeOptions::defaultThreads());

}  // namespace vellumark::render
