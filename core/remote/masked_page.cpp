/*
 * Turns a stored page into the text sent to a user with field-blocking rules, and finds which
 * columns that text leaves blank. maskedPageBytes builds the masked text, and maskedPageFlags
 * gives the flags the client reads it with. maskedPageBlankedColumns builds display lines twice
 * and passes both sets to writeBlankedColumns: once from the stored page with its own flags, and
 * once from the masked text with the client's flags and no blocker.
 */
#include "core/remote/masked_page.h"

#include <memory>

#include "core/remote/blanked_columns.h"
#include "core/render/page_lines.h"
#include "core/render/page_text.h"
#include "core/store/page_decoder.h"

namespace vellumark::remote {

common::Result<std::string> maskedPageBytes(std::string_view inflated,
                                            const store::ReportFlags& flags,
                                            const render::FieldBlocker& blocker, int page) {
    render::PageText text;
    render::buildPageText(inflated, render::pageTextOptionsFor(flags, blocker), text);
    // When the budget is exceeded, the partly built text is dropped and only the error, which
    // names the page, is returned.
    if (text.budgetExceeded()) {
        return common::makeError(common::ErrorCode::kFormat, store::decodedPageBudgetMessage(page));
    }
    return text.text();
}

store::ReportFlags maskedPageFlags(const store::ReportFlags& reportFlags) {
    store::ReportFlags flags = reportFlags;
    // Both flags are cleared because the wire text already has its blank runs expanded and its
    // carriage control converted.
    flags.report133CC = false;
    flags.comprimeBrancos = false;
    return flags;
}

std::string maskedPageBlankedColumns(std::string_view inflated, std::string_view masked,
                                     const store::ReportFlags& flags,
                                     const render::FieldBlocker& blocker) {
    // Display lines of a whole page are large: they go on the heap.
    const auto built = std::make_unique<render::PageDisplayLines>(
        render::buildDisplayLines(inflated, render::displayLineOptionsFor(flags, blocker)));
    // No blocker here: these are the lines as the client decodes the wire page, with the masking
    // already inside it.
    const auto shown = std::make_unique<render::PageDisplayLines>(render::buildDisplayLines(
        masked, render::displayLineOptionsFor(maskedPageFlags(flags), {})));
    return writeBlankedColumns(*built, *shown);
}

}  // namespace vellumark::remote
