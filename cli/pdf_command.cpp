#include <iostream>
#include <limits>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "core/common/paths.h"
#include "core/export/pdf_converter.h"
#include "core/render/display_lines.h"
#include "core/render/graphic_page.h"

namespace vellumark::cli {

int runPdf(const Arguments& args) {
    std::optional<std::string> report;
    std::optional<std::string> out;
    std::string pages = "all";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "--out" || arg == "--pages") && i + 1 < args.size()) {
            if (arg == "--out") {
                out = args[++i];
            } else {
                pages = args[++i];
            }
        } else if (!arg.starts_with("--") && !report) {
            report = arg;
        } else {
            return kExitUsage;
        }
    }
    if (!report || !out) return kExitUsage;
    if (!pageRange(pages, std::numeric_limits<std::int32_t>::max())) return kExitUsage;

    CliInteraction interaction;
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    auto document = openReportForCommand(*report, *session, interaction, PageTextUse::kExported);
    if (!document) return kExitFailure;
    auto range = pageRange(pages, document->Paginas());
    if (!pageIsInReport(range->second, document->Paginas(), interaction)) return kExitFailure;

    render::DisplayLineOptions options;
    options.comprimeBrancos = document->flags().comprimeBrancos;
    options.report133CC = document->flags().report133CC;
    const render::FixedPitchFontMetrics metrics;
    exporting::TDF6toPDFConverter writer(metrics);
    int status = kExitSuccess;
    std::string bytes;
    for (std::int32_t page = range->first; page <= range->second; ++page) {
        // A page that cannot be read is written empty, as the window would show it.
        if (auto read = document->inflatedPage(page, bytes); !read) {
            interaction.showMessage(read.error().message);
            status = kExitFailure;
        }
        const render::PageDisplayLines lines = render::buildDisplayLines(bytes, options);
        if (lines.lineLimitExceeded)
            interaction.showMessage(std::string(render::kLineLimitMessage));
        std::optional<render::FindMark> noMark;
        const render::GraphicPage drawn = render::buildGraphicPage(lines, {}, noMark);
        writer.setMaxPages(writer.MaxPages() + 1);
        writer.AddDFPage(drawn.page);
    }
    auto saved = writer.SaveToFile(common::pathFromOutside(*out));
    if (!saved) {
        interaction.showMessage(saved.error().message);
        return kExitFailure;
    }
    return status;
}

}  // namespace vellumark::cli
