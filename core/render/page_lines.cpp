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
    if (!read) scratch.clear();
    out = buildDisplayLines(scratch, options);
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

}  // namespace vellumark::render
