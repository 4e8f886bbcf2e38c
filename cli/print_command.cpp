/*
 * Implements the print command. parse checks the arguments into PrintOptions, and runPrint opens
 * the report and turns the page scope into a PrintRequest; for --query it runs the saved query and
 * writes the search-result file first. The catalogue is opened only when notes or image mode need
 * it, then the printer or PDF target is started and the print runs through a PrintContext.
 * Afterwards output is finished, each document's sheet count is printed, and the exit code follows
 * the outcome and the page errors.
 */
#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_catalogue.h"
#include "cli/command_line.h"
#include "cli/command_printer.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/page_scope.h"
#include "cli/saved_query.h"
#include "cli/usage_error.h"
#include "core/annotations/report_key.h"
#include "core/common/output_path.h"
#include "core/common/paths.h"
#include "core/export/search_hits.h"
#include "core/print/print_engine.h"
#include "core/search/search_results.h"

namespace vellumark::cli {
namespace {

using print::PrintMode;
using print::PrintScope;

// After parse succeeds, exactly one of target.printer and target.pdf is set, and replace is set
// only together with pdf.
struct PrintOptions {
    std::optional<std::string> report;
    PageScopeOption scope;
    PrintMode mode = PrintMode::kGraphic;
    bool notes = false;
    PrinterTarget target;
};

// A UsageError for arguments that do not fit.
PrintOptions parse(const Arguments& args) {
    const CommandLine line(args,
                           withPageScopeOptions({{"--mode", true},
                                                 {"--notes"},
                                                 {"--printer", true, 1},
                                                 {"--pdf", true, 2},
                                                 {"--replace"}}),
                           1);
    PrintOptions o;
    // --mode is optional, and graphic stays the mode when it is absent.
    if (auto mode = line.value("--mode")) {
        auto named = printModeNamed(*mode);
        requireUsage(named.has_value(), "--mode takes text, graphic or image, not '" + *mode + "'");
        o.mode = *named;
    }
    o.report = line.operand(0);
    o.notes = line.has("--notes");
    o.target.printer = line.value("--printer");
    o.target.pdf = line.value("--pdf");
    o.target.replace = line.has("--replace");
    requireUsage(o.report.has_value(), "missing REPORT");
    o.scope = pageScopeOption(line);
    // Comparing the two has_value flags requires exactly one target, so giving both or neither is
    // a usage error.
    requireUsage(o.target.printer.has_value() != o.target.pdf.has_value(),
                 "give one of --printer NAME, --pdf FILE");
    requireUsage(!o.target.replace || o.target.pdf, "--replace goes with --pdf FILE");
    return o;
}

}  // namespace

int runPrint(const Arguments& args) {
    const PrintOptions options = parse(args);

    CliInteraction interaction;
    // When the output file already exists, the message is paired with the hint to use --replace.
    interaction.addHint(std::string(common::kExistingOutputMessage), "--replace replaces it");
    // The print's closing message says what the exit code says already.
    interaction.treatAsNotice(std::string(print::kPrintEndMessage));
    auto opened = openReportForCommand(*options.report, interaction, PageTextUse::kShown);
    if (!opened) return kExitFailure;
    store::ReportDocument& document = opened->document;

    print::PrintRequest request;
    request.mode = options.mode;
    request.notes = options.notes;
    // No page is loaded here: each page's note goes right before it.
    request.noteBeforeEachPage = true;
    request.onlyHitLines = options.scope.hitLines;
    std::optional<search::HitList> hitList;
    std::optional<exporting::SearchResultHits> hits;
    const std::string& typed = options.scope.value;
    if (options.scope.kind == PageScopeOption::Kind::kPage) {
        request.scope = PrintScope::kCurrentPage;
        // pageScopeOption has already parsed this number, so the optional holds a value here.
        request.currentPage = *pageNumber(typed);
        if (!pageIsInReport(request.currentPage, document.Paginas(), interaction)) {
            return kExitFailure;
        }
    } else if (options.scope.kind == PageScopeOption::Kind::kPages) {
        // pageScopeOption guaranteed a dash, so both halves exist. They go into the request as
        // typed text, so "3-7" gives "3" and "7" with no number check here.
        const std::size_t dash = typed.find('-');
        request.scope = PrintScope::kRange;
        request.firstPage = typed.substr(0, dash);
        request.lastPage = typed.substr(dash + 1);
    } else if (options.scope.kind == PageScopeOption::Kind::kAll) {
        request.scope = PrintScope::kAll;
    } else {
        request.scope = PrintScope::kSearch;
        // Dates are read day-month-year because print has no --date-format option.
        hitList = runSavedQuery(typed, document, opened->session,
                                search::DateFormat::dayMonthYear(), opened->blocker, interaction);
        if (!hitList) return kExitFailure;
        const auto& file = document.workFiles().searchResultFile();
        const auto records = search::searchResultRecords(*hitList);
        if (auto written = search::writeSearchResultFile(file, records); !written) {
            interaction.showMessage(written.error().message);
            return kExitFailure;
        }
        // hits lives in this function's scope, so the pointer to it placed in the context below
        // stays valid for the whole print.
        hits.emplace(*hitList, file, static_cast<std::int64_t>(records.size()));
    }

    // Notes and drawings live in the catalogue; it is reached only when they are printed.
    std::unique_ptr<CommandCatalogue> catalogue;
    std::optional<annotations::AnnotationRepository> repository;
    // Image mode needs the catalogue even without --notes, since drawings live there too.
    if (options.notes || options.mode == PrintMode::kImage) {
        catalogue = CommandCatalogue::start(interaction);
        if (!catalogue) return kExitFailure;
        repository.emplace(catalogue->databases().catalogue(), catalogue->access().userCode());
    }

    auto printer = CommandPrinter::start(options.target, interaction);
    if (!printer) return kExitFailure;
    print::PrintContext context = printer->context(document, interaction);
    context.blocker = opened->blocker;
    // Without --query the context carries a null hits pointer.
    context.hits = hits ? &*hits : nullptr;
    // The lambda captures the local printer by reference, so it is valid only while runPrint is
    // running.
    context.finishOutput = [&printer] { return printer->finish(); };
    if (repository) {
        attachAnnotations(context, *repository, annotations::reportKeyOf(document), options.notes,
                          options.mode == PrintMode::kImage, interaction);
    }

    const print::PrintResult result = print::runPrint(context, request);
    // What a stopped print sent still goes out whole.
    if (auto finished = printer->finish(); !finished) {
        interaction.showMessage(finished.error().message);
        return kExitFailure;
    }
    const auto& sheets = printer->documentSheets();
    // Documents are numbered from 1 in this output.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::cout << "documento " << i + 1 << ": " << sheets[i] << " folha(s)\n";
    }
    std::cout.flush();
    // Sheet counts are printed even for a failed or stopped print; only the exit code tells the
    // two apart.
    if (result.outcome != print::PrintOutcome::kFinished || result.pageErrors > 0) {
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace vellumark::cli
