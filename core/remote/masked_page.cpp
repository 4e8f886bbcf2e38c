#include "core/remote/masked_page.h"

#include "core/render/display_lines.h"
#include "core/render/page_lines.h"

namespace vellumark::remote {

common::Result<std::string> maskedPageBytes(std::string_view inflated,
                                            const store::ReportFlags& flags,
                                            const render::FieldBlocker& blocker, int page) {
    render::PageDisplayLines lines =
        render::buildDisplayLines(inflated, render::displayLineOptionsFor(flags, blocker));
    if (lines.budgetExceeded) {
        return common::makeError(common::ErrorCode::kFormat, render::pageBudgetMessage(page));
    }
    std::string bytes;
    for (int i = 0; i <= lines.ILinha && lines.ArrPag[static_cast<std::size_t>(i)].Active; ++i) {
        bytes += lines.ArrPag[static_cast<std::size_t>(i)].LinhaRel;
        bytes += "\r\n";
    }
    return bytes;
}

store::ReportFlags maskedPageFlags(const store::ReportFlags& reportFlags) {
    store::ReportFlags flags = reportFlags;
    flags.report133CC = false;
    flags.comprimeBrancos = false;
    return flags;
}

}  // namespace vellumark::remote
