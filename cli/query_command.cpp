/*
 * Runs a saved query file against a report and prints the results. By default it prints each hit
 * as tab-separated field, page, relative position and line. With --pages it writes the
 * search-result file from the hits and prints each record's page and query position, read back
 * from that file.
 */
#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/saved_query.h"
#include "cli/usage_error.h"
#include "core/search/search_results.h"

namespace vellumark::cli {

int runQuery(const Arguments& args) {
    // Here --pages is a flag with no value, unlike the page-scope option, and the command takes
    // two operands: REPORT and QUERY.sql.
    const CommandLine line(args, {{"--pages"}, {"--date-format", true}}, 2);
    const bool pagesOnly = line.has("--pages");
    const std::optional<std::string> report = line.operand(0);
    const std::optional<std::string> queryFile = line.operand(1);
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(queryFile.has_value(), "missing QUERY.sql");

    CliInteraction interaction;
    const search::DateFormat dates = dateFormatForCommand(line.value("--date-format"));
    auto opened = openReportForCommand(*report, interaction, PageTextUse::kShown);
    if (!opened) return kExitFailure;
    const store::ReportDocument& document = opened->document;
    auto hits = runSavedQuery(*queryFile, document, opened->session, dates,
                              std::move(opened->blocker), interaction);
    if (!hits) return kExitFailure;
    if (!pagesOnly) {
        for (const search::TPesquisa& hit : *hits) {
            // Campo is printed as a character, not as its numeric value.
            std::cout << static_cast<char>(hit.Campo) << '\t' << hit.Pagina << '\t' << hit.Relativo
                      << '\t' << hit.Linha << '\n';
        }
        std::cout.flush();
        return kExitSuccess;
    }
    // The hit pages as the window pages through them: from the search-result file.
    const auto& file = document.workFiles().searchResultFile();
    const auto records = search::searchResultRecords(*hits);
    if (auto written = search::writeSearchResultFile(file, records); !written) {
        interaction.showMessage(written.error().message);
        return kExitFailure;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Each record just written is read back by its index, so the order and content shown are
        // those of the file.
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
