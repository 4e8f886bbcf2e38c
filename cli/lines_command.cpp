#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/usage_error.h"
#include "core/common/cp1252.h"
#include "core/render/page_lines.h"

namespace vellumark::cli {

int runLines(const Arguments& args) {
    std::optional<std::string> report;
    std::optional<std::int32_t> page;
    bool raw = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--raw") {
            raw = true;
        } else if (!arg.starts_with("--") && !report) {
            report = arg;
        } else if (!arg.starts_with("--") && !page) {
            page = pageNumber(arg);
            requireUsage(page.has_value(), "page '" + arg + "' is not a page number from 1");
        } else {
            rejectArgument(args, i);
        }
    }
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(page.has_value(), "missing the page number N");

    CliInteraction interaction;
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    render::FieldBlocker blocker;
    auto document =
        openReportForCommand(*report, *session, interaction, PageTextUse::kShown, &blocker);
    if (!document) return kExitFailure;
    if (!pageIsInReport(*page, document->Paginas(), interaction)) return kExitFailure;
    std::string bytes;
    render::PageDisplayLines lines;
    if (auto read = render::readPageLines(*document, *page,
                                          render::displayLineOptionsFor(document->flags(), blocker),
                                          bytes, lines);
        !read) {
        interaction.showMessage(read.error().message);
        return kExitFailure;
    }
    if (lines.lineLimitExceeded) interaction.showMessage(std::string(render::kLineLimitMessage));
    for (int i = 0; i <= lines.ILinha; ++i) {
        const std::string& text = lines.ArrPag[i].LinhaRel;
        std::cout << (raw ? text : common::cp1252ToUtf8(text)) << '\n';
    }
    std::cout.flush();
    return kExitSuccess;
}

}  // namespace vellumark::cli
