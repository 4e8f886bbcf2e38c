/*
 * Writes a range of a report's pages to a PDF. It checks --out and --pages, opens the report for
 * export, reads each page in the range, builds its display lines and graphic page, and adds that
 * page to the converter before saving the file. A problem on one page is reported and turns the
 * exit code to failure, but the remaining pages are still written.
 */
#include <iostream>
#include <limits>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/usage_error.h"
#include "core/common/paths.h"
#include "core/export/pdf_converter.h"
#include "core/render/display_lines.h"
#include "core/render/graphic_page.h"
#include "core/render/page_lines.h"
#include "core/store/page_range_reader.h"

namespace vellumark::cli {

int runPdf(const Arguments& args) {
    const CommandLine line(args, {{"--out", true}, {"--pages", true}}, 1);
    const std::optional<std::string> report = line.operand(0);
    const std::optional<std::string> out = line.value("--out");
    const std::string pages = line.value("--pages").value_or("all");
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(out.has_value(), "missing --out FILE.pdf");
    // The largest page count is used so that only the text's shape is checked here, before the
    // report is opened. The bounds are checked against the real page count once it is known.
    requireUsage(pageRange(pages, std::numeric_limits<std::int32_t>::max()).has_value(),
                 "--pages takes FIRST-LAST (pages from 1), not '" + pages + "'");

    CliInteraction interaction;
    auto opened = openReportForCommand(*report, interaction, PageTextUse::kExported);
    if (!opened) return kExitFailure;
    store::ReportDocument& document = opened->document;
    // This text already parsed above, so the range holds a value; "all" now becomes 1 to the
    // report's page count.
    auto range = pageRange(pages, document.Paginas());
    // Only the last page needs checking, because pageRange already guarantees that first is at
    // least 1 and not above last.
    if (!pageIsInReport(range->second, document.Paginas(), interaction)) return kExitFailure;

    const render::DisplayLineOptions options = render::displayLineOptionsFor(document.flags());
    const render::FixedPitchFontMetrics metrics;
    exporting::TDF6toPDFConverter writer(metrics);
    int status = kExitSuccess;
    store::readPageRange(document, range->first, range->second, {}, [&](store::RangePage& page) {
        // A page that cannot be read is written empty, as the window would show it.
        if (!page.status) {
            interaction.showMessage(page.status.error().message);
            status = kExitFailure;
        }
        const render::PageDisplayLines lines = render::buildDisplayLines(page.bytes, options);
        if (lines.budgetExceeded) {
            interaction.showMessage(render::pageBudgetMessage(page.page));
            status = kExitFailure;
        }
        if (lines.lineLimitExceeded) {
            interaction.showMessage(std::string(render::kLineLimitMessage));
        }
        std::optional<render::FindMark> noMark;
        const render::GraphicPage drawn = render::buildGraphicPage(lines, {}, noMark);
        // Raises the converter's page limit by one ahead of each page it adds.
        writer.setMaxPages(writer.MaxPages() + 1);
        writer.AddDFPage(drawn.page);
        // Returning true carries on to the next page; the problems above only change the exit
        // status.
        return true;
    });
    auto saved = writer.SaveToFile(common::pathFromOutside(*out));
    if (!saved) {
        interaction.showMessage(saved.error().message);
        return kExitFailure;
    }
    // The save can succeed yet report that nothing was written, which is treated as a failure of
    // its own.
    if (!*saved) {
        interaction.showMessage("Nada foi salvo em " + *out);
        return kExitFailure;
    }
    // When a page had errors, the PDF is still saved but the exit code reports failure.
    return status;
}

}  // namespace vellumark::cli
