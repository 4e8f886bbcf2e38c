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

namespace {

// The page with the user's blocked columns blanked, line by line (numbered from 1).
std::string blockedPageText(const std::string& page, const render::FieldBlocker& blocker) {
    if (!blocker) return page;
    std::string out;
    int number = 0;
    for (std::size_t start = 0; start < page.size();) {
        std::size_t end = page.find('\n', start);
        std::size_t next = end == std::string::npos ? page.size() : end + 1;
        std::size_t textEnd = end == std::string::npos ? page.size() : end;
        if (textEnd > start && page[textEnd - 1] == '\r') --textEnd;
        out += render::applyBlocking(blocker, page.substr(start, textEnd - start), ++number);
        out.append(page, textEnd, next - textEnd);
        start = next;
    }
    return out;
}

}  // namespace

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
    render::FieldBlocker blocker;
    auto document =
        openReportForCommand(*report, *session, interaction, PageTextUse::kShown, &blocker);
    if (!document) return kExitFailure;
    auto range = pageRange(*pages, document->Paginas());
    if (!pageIsInReport(range->second, document->Paginas(), interaction)) return kExitFailure;
    int status = kExitSuccess;
    for (std::int32_t page = range->first; page <= range->second; ++page) {
        if (auto read = document->GetPaginaDoRel(page, orig); !read) {
            interaction.showMessage(read.error().message);
            status = kExitFailure;
        }
        const std::string text = blockedPageText(document->PaginaAcertada(), blocker);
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
