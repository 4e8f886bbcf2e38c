#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/saved_query.h"
#include "cli/usage_error.h"
#include "core/common/cp1252.h"
#include "core/render/page_lines.h"
#include "core/search/text_find.h"

namespace vellumark::cli {
namespace {

// "FIRST-LAST" (or one bound for both) into the find window's two boxes.
void rangeBoxes(const std::string& text, std::string& first, std::string& last) {
    if (!search::splitRange(text, first, last)) first = last = text;
}

}  // namespace

int runFind(const Arguments& args) {
    std::optional<std::string> report, text, queryFile, dateFormat;
    search::FindBoxes boxes;
    bool all = false;
    bool ignoreCase = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--all") {
            all = true;
        } else if (arg == "--ignore-case") {
            ignoreCase = true;
        } else if (arg == "--pages" && hasValue) {
            rangeBoxes(args[++i], boxes.firstPage, boxes.lastPage);
        } else if (arg == "--lines" && hasValue) {
            rangeBoxes(args[++i], boxes.firstLine, boxes.lastLine);
        } else if (arg == "--column" && hasValue) {
            boxes.column = args[++i];
        } else if (arg == "--query" && hasValue) {
            queryFile = args[++i];
        } else if (arg == "--date-format" && hasValue) {
            dateFormat = args[++i];
        } else if (!arg.starts_with("--") && !report) {
            report = arg;
        } else if (!arg.starts_with("--") && !text) {
            text = arg;
        } else {
            rejectArgument(args, i);
        }
    }
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(text.has_value(), "missing TEXT");
    boxes.text = common::utf8ToCp1252(*text);
    if (ignoreCase) common::upperCaseCp1252InPlace(boxes.text);

    CliInteraction interaction;
    const search::DateFormat dates = dateFormatForCommand(dateFormat);
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    render::FieldBlocker blocker;
    auto document =
        openReportForCommand(*report, *session, interaction, PageTextUse::kShown, &blocker);
    if (!document) return kExitFailure;

    // Results mode: the hit pages of the query, as the window holds them.
    std::optional<std::vector<search::TgRegPsq>> hitPages;
    if (queryFile) {
        auto hits = runSavedQuery(*queryFile, *document, *session, dates, blocker, interaction);
        if (!hits) return kExitFailure;
        hitPages = search::searchResultRecords(*hits);
    }

    search::TextFind finder;
    const search::FindPageReader readPage = search::documentPageReader(
        *document, render::displayLineOptionsFor(document->flags(), std::move(blocker)),
        store::PageRangeOptions::defaultThreads(), {boxes.text, ignoreCase});
    bool found = false;
    for (bool fresh = true;; fresh = false) {
        search::FindOutcome outcome =
            finder.search(boxes, fresh, document->Paginas(), hitPages ? &*hitPages : nullptr,
                          readPage, interaction);
        if (outcome.kind != search::FindOutcome::Kind::kFound) {
            if (outcome.kind == search::FindOutcome::Kind::kInvalid || !found) {
                interaction.showMessage(outcome.message);
                return kExitFailure;
            }
            break;
        }
        found = true;
        std::cout << outcome.page << '\t' << outcome.lineIndex + 1 << '\t' << outcome.column
                  << '\n';
        if (!all) break;
    }
    std::cout.flush();
    return kExitSuccess;
}

}  // namespace vellumark::cli
