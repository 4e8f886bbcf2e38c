#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/saved_query.h"
#include "cli/usage_error.h"
#include "core/search/search_results.h"

namespace vellumark::cli {

int runQuery(const Arguments& args) {
    std::optional<std::string> report, queryFile, dateFormat;
    bool pagesOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--pages") {
            pagesOnly = true;
        } else if (arg == "--date-format" && i + 1 < args.size()) {
            dateFormat = args[++i];
        } else if (!arg.starts_with("--") && !report) {
            report = arg;
        } else if (!arg.starts_with("--") && !queryFile) {
            queryFile = arg;
        } else {
            rejectArgument(args, i);
        }
    }
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(queryFile.has_value(), "missing QUERY.sql");

    CliInteraction interaction;
    const search::DateFormat dates = dateFormatForCommand(dateFormat);
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    render::FieldBlocker blocker;
    auto document =
        openReportForCommand(*report, *session, interaction, PageTextUse::kShown, &blocker);
    if (!document) return kExitFailure;
    auto hits =
        runSavedQuery(*queryFile, *document, *session, dates, std::move(blocker), interaction);
    if (!hits) return kExitFailure;
    if (!pagesOnly) {
        for (const search::TPesquisa& hit : *hits) {
            std::cout << static_cast<char>(hit.Campo) << '\t' << hit.Pagina << '\t' << hit.Relativo
                      << '\t' << hit.Linha << '\n';
        }
        std::cout.flush();
        return kExitSuccess;
    }
    // The hit pages as the window pages through them: from the search-result file.
    const auto& file = document->workFiles().searchResultFile();
    const auto records = search::searchResultRecords(*hits);
    if (auto written = search::writeSearchResultFile(file, records); !written) {
        interaction.showMessage(written.error().message);
        return kExitFailure;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto record = search::readSearchResultRecord(file, static_cast<std::int64_t>(i));
        if (!record) {
            interaction.showMessage(record.error().message);
            return kExitFailure;
        }
        std::cout << record->Pagina << '\t' << record->PosQuery << '\n';
    }
    std::cout.flush();
    return kExitSuccess;
}

}  // namespace vellumark::cli
