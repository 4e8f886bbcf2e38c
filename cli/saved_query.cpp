/*
 * Helpers shared by the commands that run a saved easy query. One turns an optional --date-format
 * pattern into a DateFormat. The other reads a query file and runs it on an open report. A failed
 * read, a failed run and an empty hit list are each shown as a message and returned as an empty
 * optional, so callers only test for a value.
 */
#include "cli/saved_query.h"

#include "cli/usage_error.h"

#include "core/common/paths.h"
#include "core/search/query_file.h"
#include "core/search/query_runner.h"

namespace vellumark::cli {

search::DateFormat dateFormatForCommand(const std::optional<std::string>& pattern) {
    // Without --date-format, day/month/year applies.
    if (!pattern) return search::DateFormat::dayMonthYear();
    auto dates = search::DateFormat::parse(*pattern);
    // A bad pattern is a usage error, not a run failure. The parser's reason follows the option
    // name.
    if (!dates) throw UsageError("--date-format: " + dates.error().message);
    return *dates;
}

std::optional<search::HitList> runSavedQuery(const std::string& queryFile,
                                             const store::ReportDocument& document,
                                             const store::StoreSession& session,
                                             const search::DateFormat& dates,
                                             render::FieldBlocker blocker,
                                             common::Interaction& interaction) {
    auto query = search::readQueryFile(common::pathFromOutside(queryFile));
    if (!query) {
        interaction.showMessage(query.error().message);
        return std::nullopt;
    }
    // The blocker is moved into the run, so this call consumes it.
    auto hits = search::runEasyQueryOnReport(*query, document, session.workDirectory(), dates,
                                             std::move(blocker));
    if (!hits) {
        interaction.showMessage(hits.error().message);
        return std::nullopt;
    }
    // No hits is treated like a failure by callers; only the message text tells it apart.
    if (hits->empty()) {
        interaction.showMessage("Nada encontrado.");
        return std::nullopt;
    }
    return std::move(*hits);
}

}  // namespace vellumark::cli
