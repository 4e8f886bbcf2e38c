#include <charconv>
#include <iostream>
#include <limits>
#include <optional>
#include <utility>

#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "core/common/cp1252.h"

namespace vellumark::cli {
namespace {

std::optional<std::int32_t> pageNumber(std::string_view text) {
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

// "N", "FIRST-LAST" or "all" (up to `pages`); nullopt when the text is none of them.
std::optional<std::pair<std::int32_t, std::int32_t>> pageRange(std::string_view text,
                                                               std::int32_t pages) {
    if (text == "all") return std::pair{1, pages};
    std::size_t dash = text.find('-');
    auto first = pageNumber(text.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : pageNumber(text.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return std::pair{*first, *last};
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
