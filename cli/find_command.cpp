/*
 * Runs the find command: it searches a report's displayed page text for TEXT. It prints page, line
 * and column of the first hit, or of every hit with --all, as one tab-separated line each. Page
 * and line ranges and the column fill the same FindBoxes the find window uses. With --query the
 * search is limited to the saved query's hit pages. The text is converted to CP1252, and
 * upper-cased with --ignore-case, before the search. The exit status is a failure when the search
 * is invalid or nothing is found.
 */
#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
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
    // When splitRange does not accept the text, the same text fills both boxes. For example "7"
    // gives first 7 and last 7, which means that page or line alone.
    if (!search::splitRange(text, first, last)) first = last = text;
}

}  // namespace

int runFind(const Arguments& args) {
    // At most two operands: REPORT, then TEXT.
    const CommandLine line(args,
                           {{"--all"},
                            {"--ignore-case"},
                            {"--pages", true},
                            {"--lines", true},
                            {"--column", true},
                            {"--query", true},
                            {"--date-format", true}},
                           2);
    const bool all = line.has("--all");
    const bool ignoreCase = line.has("--ignore-case");
    const std::optional<std::string> report = line.operand(0);
    const std::optional<std::string> text = line.operand(1);
    const std::optional<std::string> queryFile = line.value("--query");
    search::FindBoxes boxes;
    if (auto pages = line.value("--pages")) rangeBoxes(*pages, boxes.firstPage, boxes.lastPage);
    if (auto lines = line.value("--lines")) rangeBoxes(*lines, boxes.firstLine, boxes.lastLine);
    // Without --column the box keeps its default value.
    boxes.column = line.value("--column").value_or(boxes.column);
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(text.has_value(), "missing TEXT");
    // Page text is held in CP1252, as the conversions elsewhere show, so the typed UTF-8 text is
    // converted to match it.
    boxes.text = common::utf8ToCp1252(*text);
    if (ignoreCase) common::upperCaseCp1252InPlace(boxes.text);

    CliInteraction interaction;
    const search::DateFormat dates = dateFormatForCommand(line.value("--date-format"));
    auto opened = openReportForCommand(*report, interaction, PageTextUse::kShown);
    if (!opened) return kExitFailure;
    store::ReportDocument& document = opened->document;

    // Results mode: the hit pages of the query, as the window holds them.
    std::optional<std::vector<search::TgRegPsq>> hitPages;
    if (queryFile) {
        auto hits = runSavedQuery(*queryFile, document, opened->session, dates, opened->blocker,
                                  interaction);
        if (!hits) return kExitFailure;
        // Only the hit records are kept. hits below stays nullptr when no --query was given.
        hitPages = search::searchResultRecords(*hits);
    }

    search::TextFind finder;
    // The reader builds display lines with the user's field blocker. The blocker is moved in here
    // because nothing later in this function uses it.
    const search::FindPageReader readPage = search::documentPageReader(
        document, render::displayLineOptionsFor(document.flags(), std::move(opened->blocker)),
        store::PageRangeOptions::defaultThreads(), {boxes.text, ignoreCase});
    const std::vector<search::TgRegPsq>* hits = hitPages ? &*hitPages : nullptr;
    auto print = [](const search::FindOutcome& hit) {
        // Line numbers print from 1: lineIndex 0 prints as 1.
        std::cout << hit.page << '\t' << hit.lineIndex + 1 << '\t' << hit.column << '\n';
    };
    bool found = false;
    search::FindOutcome outcome;
    if (all) {
        // One walk of the reader to the end, not a walk restarted at every occurrence.
        outcome = finder.searchAll(boxes, document.Paginas(), hits, readPage, interaction,
                                   [&](const search::FindOutcome& hit) {
                                       found = true;
                                       print(hit);
                                   });
    } else {
        outcome = finder.search(boxes, true, document.Paginas(), hits, readPage, interaction);
        found = outcome.kind == search::FindOutcome::Kind::kFound;
        if (found) print(outcome);
    }
    // An invalid search fails even when a hit was printed. A search with no hit fails too, and in
    // both cases the outcome's message is shown.
    if (outcome.kind == search::FindOutcome::Kind::kInvalid || !found) {
        interaction.showMessage(outcome.message);
        return kExitFailure;
    }
    std::cout.flush();
    return kExitSuccess;
}

}  // namespace vellumark::cli
