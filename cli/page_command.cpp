#include <iostream>
#include <limits>
#include <optional>
#include <utility>

#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "core/common/cp1252.h"

namespace vellumark::cli {

int runPage(const Arguments& args) {
    std::optional<std::string> report;
    std::optional<std::string> pages;
    bool orig = false;
    bool raw = false;
    for (const std::string& arg : args) {
        if (arg == "--orig") {
            orig = true;
        } else if (arg == "--raw") {
            raw = true;
        } else if (!arg.starts_with("--") && !report) {
            report = arg;
        } else if (!arg.starts_with("--") && !pages) {
            pages = arg;
        } else {
            return kExitUsage;
        }
    }
    if (!report || !pages) return kExitUsage;
    // The syntax is checked before the report is opened.
    if (!pageRange(*pages, std::numeric_limits<std::int32_t>::max())) return kExitUsage;

    CliInteraction interaction;
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    auto document = openReportForCommand(*report, *session, interaction);
    if (!document) return kExitFailure;
    auto range = pageRange(*pages, document->Paginas());
    if (range->second > document->Paginas()) {
        interaction.showMessage("Página " + std::to_string(range->second) +
                                " fora do relatório (1 a " + std::to_string(document->Paginas()) +
                                ")");
        return kExitFailure;
    }
    int status = kExitSuccess;
    for (std::int32_t page = range->first; page <= range->second; ++page) {
        if (auto read = document->GetPaginaDoRel(page, orig); !read) {
            interaction.showMessage(read.error().message);
            status = kExitFailure;
        }
        const std::string& text = document->PaginaAcertada();
        if (raw) {
            std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        } else {
            std::cout << common::cp1252ToUtf8(text);
        }
    }
    std::cout.flush();
    return status;
}

}  // namespace vellumark::cli
