#include "core/remote/masked_page.h"

#include "core/render/page_lines.h"
#include "core/render/page_text.h"
#include "core/store/page_decoder.h"

namespace vellumark::remote {

common::Result<std::string> maskedPageBytes(std::string_view inflated,
                                            const store::ReportFlags& flags,
                                            const render::FieldBlocker& blocker, int page) {
    render::PageText text;
    render::buildPageText(inflated, render::pageTextOptionsFor(flags, blocker), text);
    if (text.budgetExceeded()) {
        return common::makeError(common::ErrorCode::kFormat, store::decodedPageBudgetMessage(page));
    }
    return text.text();
}

store::ReportFlags maskedPageFlags(const store::ReportFlags& reportFlags) {
    store::ReportFlags flags = reportFlags;
    flags.report133CC = false;
    flags.comprimeBrancos = false;
    return flags;
}

}  // namespace vellumark::remote
