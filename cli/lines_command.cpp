/*
 * Prints one page of a report as its display lines, one per output line. The lines are converted
 * from CP1252 to UTF-8 unless --raw leaves the bytes as they are. The page number's syntax is
 * checked before the report is opened. Its range is checked against the report's page count
 * afterwards.
 */
#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/usage_error.h"
#include "core/common/cp1252.h"
#include "core/render/page_lines.h"

namespace vellumark::cli {

int runLines(const Arguments& args) {
    const CommandLine line(args, {{"--raw"}}, 2);
    const bool raw = line.has("--raw");
    const std::optional<std::string> report = line.operand(0);
    requireUsage(report.has_value(), "missing REPORT");
    const std::optional<std::string> pageText = line.operand(1);
    requireUsage(pageText.has_value(), "missing the page number N");
    const std::optional<std::int32_t> page = pageNumber(*pageText);
    requireUsage(page.has_value(), "page '" + *pageText + "' is not a page number from 1");

    CliInteraction interaction;
    auto opened = openReportForCommand(*report, interaction, PageTextUse::kShown);
    if (!opened) return kExitFailure;
    store::ReportDocument& document = opened->document;
    // pageIsInReport shows its own message for a page beyond the report.
    if (!pageIsInReport(*page, document.Paginas(), interaction)) return kExitFailure;
    std::string bytes;
    render::PageDisplayLines lines;
    if (auto read = render::readPageLines(
            document, *page, render::displayLineOptionsFor(document.flags(), opened->blocker),
            bytes, lines);
        !read) {
        interaction.showMessage(read.error().message);
        return kExitFailure;
    }
    // Past the line limit, the notice is shown and the lines that were built are still printed.
    if (lines.lineLimitExceeded) interaction.showMessage(std::string(render::kLineLimitMessage));
    for (int i = 0; i <= lines.ILinha; ++i) {
        const std::string& text = lines.ArrPag[i].LinhaRel;
        std::cout << (raw ? text : common::cp1252ToUtf8(text)) << '\n';
    }
    std::cout.flush();
    return kExitSuccess;
}

}  // namespace vellumark::cli
