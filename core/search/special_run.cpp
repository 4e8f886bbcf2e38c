/*
 * Runs one action over the selected periods in order, calling the front end to close, open, search
 * and then keep, close, export or print each report. Each period's status line reaches the front
 * end at once through periodDone and is also collected in the result. The firstReport flag carries
 * the run's state: for open it limits closing to the first period, and for export or print it
 * marks the first report with hits, whose dialog can cancel the whole run. finishRun is called
 * once, after the loop.
 */
#include "core/search/special_run.h"

namespace vellumark::search {

SpecialRunResult runSpecialSearch(const std::vector<SpecialPeriod>& periods,
                                  const SpecialChoice& choice, SpecialRunFront& front,
                                  common::Interaction& interaction) {
    SpecialRunResult result;
    // With no action, the result is returned with completed false and no status lines.
    if (choice.action == SpecialAction::kNone) return result;
    bool firstReport = true;
    for (std::size_t item : choice.selected) {
        // An index outside the period list is skipped without a status line.
        if (item >= periods.size()) continue;
        const SpecialPeriod& period = periods[item];
        // Opened periods stay side by side; every other action works on one report at a time.
        if (choice.action != SpecialAction::kOpen || firstReport) front.closeAllReports();

        auto status = [&](bool found) {
            std::string line(found ? kSpecialFoundPrefix : kSpecialNotFoundPrefix);
            line += period.name;
            result.statusLines.push_back(line);
            front.periodDone(period, line);
        };
        // A period that fails to open gets its message and an "N" line. firstReport is unchanged,
        // so the next period is still treated as first.
        if (auto opened = front.openPeriod(period); !opened) {
            interaction.showMessage(opened.error().message);
            status(false);
            continue;
        }
        interaction.showNotice("Pesquisando " + period.name);
        (void)interaction.keepResponsiveAndCheckCancel();
        auto hitPages = front.searchPeriod(period);
        interaction.closeNotice();
        // A failed search shows its message and counts as not found.
        if (!hitPages) interaction.showMessage(hitPages.error().message);
        const bool found = hitPages && *hitPages > 0;
        status(found);

        switch (choice.action) {
            case SpecialAction::kOpen:
                // Every opened period ends the "first" state, found or not, so later periods open
                // beside it.
                firstReport = false;
                if (!found) front.closeReport();
                break;
            case SpecialAction::kExport:
            case SpecialAction::kPrint: {
                // A report without hits has nothing to give; it must not become the report
                // whose dialog settles the run.
                if (!found) break;
                const bool done = choice.action == SpecialAction::kExport
                                      ? front.exportReport(firstReport)
                                      : front.printReport(firstReport);
                // An unconfirmed first dialog discards the run. The returned result has completed
                // false and no status lines, even though periodDone has already seen some, and
                // finishRun is not called.
                if (firstReport && !done) return SpecialRunResult{};
                firstReport = false;
                break;
            }
            case SpecialAction::kNone:
                break;
        }
        interaction.closeNotice();
    }
    front.finishRun(choice.action);
    result.completed = true;
    return result;
}

}  // namespace vellumark::search
