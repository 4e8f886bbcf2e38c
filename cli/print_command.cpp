#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_catalogue.h"
#include "cli/command_printer.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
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

struct PrintOptions {
    std::optional<std::string> report;
    std::optional<std::string> scope;  // "page", "pages", "all" or "query"
    std::string scopeValue;
    bool hitLines = false;
    PrintMode mode = PrintMode::kGraphic;
    bool notes = false;
    PrinterTarget target;
};

constexpr const char* kOneScope =
    "give one of --page N, --pages FIRST-LAST, --all, --query QUERY.sql";

// A UsageError for arguments that do not fit.
PrintOptions parse(const Arguments& args) {
    PrintOptions o;
    auto setScope = [&](const std::string& scope, std::string value) {
        requireUsage(!o.scope, kOneScope);
        o.scope = scope;
        o.scopeValue = std::move(value);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((arg == "--page" || arg == "--pages" || arg == "--query") && hasValue) {
            setScope(arg.substr(2), args[++i]);
        } else if (arg == "--all") {
            setScope("all", "");
        } else if (arg == "--hit-lines") {
            o.hitLines = true;
        } else if (arg == "--mode" && hasValue) {
            auto mode = printModeNamed(args[++i]);
            requireUsage(mode.has_value(),
                         "--mode takes text, graphic or image, not '" + args[i] + "'");
            o.mode = *mode;
        } else if (arg == "--notes") {
            o.notes = true;
        } else if (arg == "--printer" && hasValue && !o.target.printer) {
            o.target.printer = args[++i];
        } else if (arg == "--pdf" && hasValue && !o.target.pdf) {
            o.target.pdf = args[++i];
        } else if (arg == "--replace") {
            o.target.replace = true;
        } else if (!arg.starts_with("--") && !o.report) {
            o.report = arg;
        } else {
            rejectArgument(args, i);
        }
    }
    requireUsage(o.report.has_value(), "missing REPORT");
    requireUsage(o.scope.has_value(), kOneScope);
    requireUsage(o.target.printer.has_value() != o.target.pdf.has_value(),
                 "give one of --printer NAME, --pdf FILE");
    requireUsage(!o.hitLines || *o.scope == "query", "--hit-lines goes with --query QUERY.sql");
    requireUsage(!o.target.replace || o.target.pdf, "--replace goes with --pdf FILE");
    requireUsage(*o.scope != "page" || pageNumber(o.scopeValue),
                 "--page takes a page number from 1, not '" + o.scopeValue + "'");
    requireUsage(*o.scope != "pages" || o.scopeValue.find('-') != std::string::npos,
                 "--pages takes FIRST-LAST, not '" + o.scopeValue + "'");
    return o;
}

}  // namespace

int runPrint(const Arguments& args) {
    const PrintOptions options = parse(args);

    CliInteraction interaction;
    interaction.addHint(std::string(common::kExistingOutputMessage), "--replace replaces it");
    // The print's closing message says what the exit code says already.
    interaction.treatAsNotice(std::string(print::kPrintEndMessage));
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    render::FieldBlocker blocker;
    auto document =
        openReportForCommand(*options.report, *session, interaction, PageTextUse::kShown, &blocker);
    if (!document) return kExitFailure;

    print::PrintRequest request;
    request.mode = options.mode;
    request.notes = options.notes;
    // No page is loaded here: each page's note goes right before it.
    request.noteBeforeEachPage = true;
    request.onlyHitLines = options.hitLines;
    std::optional<search::HitList> hitList;
    std::optional<exporting::SearchResultHits> hits;
    if (*options.scope == "page") {
        request.scope = PrintScope::kCurrentPage;
        request.currentPage = *pageNumber(options.scopeValue);
        if (!pageIsInReport(request.currentPage, document->Paginas(), interaction)) {
            return kExitFailure;
        }
    } else if (*options.scope == "pages") {
        const std::size_t dash = options.scopeValue.find('-');
        request.scope = PrintScope::kRange;
        request.firstPage = options.scopeValue.substr(0, dash);
        request.lastPage = options.scopeValue.substr(dash + 1);
    } else if (*options.scope == "all") {
        request.scope = PrintScope::kAll;
    } else {
        request.scope = PrintScope::kSearch;
        hitList = runSavedQuery(options.scopeValue, *document, *session,
                                search::DateFormat::dayMonthYear(), blocker, interaction);
        if (!hitList) return kExitFailure;
        const auto& file = document->workFiles().searchResultFile();
        const auto records = search::searchResultRecords(*hitList);
        if (auto written = search::writeSearchResultFile(file, records); !written) {
            interaction.showMessage(written.error().message);
            return kExitFailure;
        }
        hits.emplace(*hitList, file, static_cast<std::int64_t>(records.size()));
    }

    // Notes and drawings live in the catalogue; it is reached only when they are printed.
    std::unique_ptr<CommandCatalogue> catalogue;
    std::optional<annotations::AnnotationRepository> repository;
    if (options.notes || options.mode == PrintMode::kImage) {
        catalogue = CommandCatalogue::start(interaction);
        if (!catalogue) return kExitFailure;
        repository.emplace(catalogue->databases().catalogue(), catalogue->access().userCode());
    }

    auto printer = CommandPrinter::start(options.target, interaction);
    if (!printer) return kExitFailure;
    print::PrintContext context = printer->context(*document, interaction);
    context.blocker = blocker;
    context.hits = hits ? &*hits : nullptr;
    context.finishOutput = [&printer] { return printer->finish(); };
    if (repository) {
        attachAnnotations(context, *repository, annotations::reportKeyOf(*document), options.notes,
                          options.mode == PrintMode::kImage, interaction);
    }

    const print::PrintResult result = print::runPrint(context, request);
    // What a stopped print sent still goes out whole.
    if (auto finished = printer->finish(); !finished) {
        interaction.showMessage(finished.error().message);
        return kExitFailure;
    }
    const auto& sheets = printer->documentSheets();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::cout << "documento " << i + 1 << ": " << sheets[i] << " folha(s)\n";
    }
    std::cout.flush();
    if (result.outcome != print::PrintOutcome::kFinished || result.pageErrors > 0) {
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace vellumark::cli
