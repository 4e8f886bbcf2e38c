/*
 * Turns report flags and a blocker into layout options, and reads one page into display lines,
 * line texts or page text. Every single-page reader follows the same steps: inflate into the
 * reused scratch buffer, clear it if inflation failed, build the output anyway, then report the
 * read error first, the budget error second, or success. readPageTextRange instead builds texts
 * through the range reader's prepare step and hands each one to consume.
 */
#include "core/render/page_lines.h"

#include <utility>

namespace vellumark::render {

DisplayLineOptions displayLineOptionsFor(const store::ReportFlags& flags, FieldBlocker blocker) {
    DisplayLineOptions options;
    options.comprimeBrancos = flags.comprimeBrancos;
    options.report133CC = flags.report133CC;
    options.blocker = std::move(blocker);
    return options;
}

common::Status readPageLines(store::ReportDocument& document, std::int32_t page,
                             const DisplayLineOptions& options, std::string& scratch,
                             PageDisplayLines& out) {
    auto read = document.inflatedPage(page, scratch);
    // Clearing keeps a previous page's bytes in the reused scratch from being laid out as this
    // page.
    if (!read) scratch.clear();
    out = buildDisplayLines(scratch, options);
    // A failed read takes precedence, so its message is the one returned, not a budget message.
    if (!read) return read;
    if (out.budgetExceeded) {
        return common::makeError(common::ErrorCode::kFormat, pageBudgetMessage(page));
    }
    return common::Ok{};
}

common::Status readPageLineTexts(store::ReportDocument& document, std::int32_t page,
                                 const DisplayLineOptions& options, std::string& scratch,
                                 DisplayLineTexts& out) {
    auto read = document.inflatedPage(page, scratch);
    if (!read) scratch.clear();
    buildDisplayLineTexts(scratch, options, out);
    if (!read) return read;
    if (out.budgetExceeded) {
        return common::makeError(common::ErrorCode::kFormat, pageBudgetMessage(page));
    }
    return common::Ok{};
}

PageTextOptions pageTextOptionsFor(const store::ReportFlags& flags, FieldBlocker blocker,
                                   PageTextForm form) {
    PageTextOptions options;
    options.comprimeBrancos = flags.comprimeBrancos;
    options.report133CC = flags.report133CC;
    options.form = form;
    options.blocker = std::move(blocker);
    return options;
}

common::Status readPageText(store::ReportDocument& document, std::int32_t page,
                            const PageTextOptions& options, std::string& scratch, PageText& out) {
    auto read = document.inflatedPage(page, scratch);
    if (!read) scratch.clear();
    buildPageText(scratch, options, out);
    if (!read) return read;
    // Page text uses the decoded-size budget message, not the display-line one.
    if (out.budgetExceeded()) {
        return common::makeError(common::ErrorCode::kFormat, store::decodedPageBudgetMessage(page));
    }
    return common::Ok{};
}

void readPageTextRange(store::ReportDocument& document, std::int32_t first, std::int32_t last,
                       const PageTextOptions& options,
                       const std::function<bool(std::int32_t page, const common::Status& status,
                                                const PageText& text)>& consume,
                       unsigned threads) {
    store::PageRangeOptions reading;
    reading.threads = threads;
    // thread_local gives each thread that runs prepare its own PageText, reused for every page it
    // builds; only the text is moved out.
    reading.prepare = [&options](store::RangePage& page) -> common::Status {
        thread_local PageText built;
        buildPageText(page.bytes, options, built);
        if (built.budgetExceeded()) {
            return common::makeError(common::ErrorCode::kFormat,
                                     store::decodedPageBudgetMessage(page.page));
        }
        built.moveTextTo(page.text);
        return common::Ok{};
    };
    // One PageText receives each page's text in turn, so consume must not keep a reference to it
    // past its call.
    PageText text;
    store::readPageRange(document, first, last, reading, [&](store::RangePage& page) {
        text.takeText(page.text);
        return consume(page.page, page.status, text);
    });
}

}  // namespace vellumark::render
