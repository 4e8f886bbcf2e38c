/*
 * Runs the export command: it parses and cross-checks the options, opens the report, works out
 * which pages to export, and hands an ExportRequest to the export engine. The page scope comes
 * from one of two places. A saved query's hits are first written to the report's search-result
 * file and then exported as hits. A page or a range is checked against the report's page count.
 * Conflicting options are usage errors and are rejected before any report is opened. The exit
 * status is a failure when the engine does not finish or counts any page error.
 */
#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/export_target.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/page_scope.h"
#include "cli/saved_query.h"
#include "cli/usage_error.h"
#include "core/common/output_path.h"
#include "core/common/paths.h"
#include "core/export/export_engine.h"
#include "core/export/search_hits.h"
#include "core/search/search_results.h"

namespace vellumark::cli {
namespace {

using exporting::ExportScope;
using exporting::ExportTarget;

// Options as typed. parse refuses to return when report, target or out is empty, so runExport
// dereferences those three without testing them.
struct ExportOptions {
    std::optional<std::string> report;
    std::optional<ExportTarget> target;
    std::optional<std::string> out;
    PageScopeOption scope;
    std::optional<std::string> templateFile;
    bool removeBlankLines = false;
    bool original = false;
    bool replace = false;
    bool append = false;
    bool verbose = false;
};

// A UsageError for arguments that do not fit.
ExportOptions parse(const Arguments& args) {
    // The last argument caps the operands at one, REPORT. withPageScopeOptions adds the page-scope
    // options to this list.
    const CommandLine line(args,
                           withPageScopeOptions({{"--to", true},
                                                 {"--out", true},
                                                 {"--template", true},
                                                 {"--remove-blank-lines"},
                                                 {"--orig"},
                                                 {"--replace"},
                                                 {"--append"},
                                                 {"--verbose"}}),
                           1);
    ExportOptions o;
    // --to is read before the required options are checked, so a misspelt target gets its own
    // message instead of "missing --to".
    if (auto to = line.value("--to")) {
        o.target = exportTargetNamed(*to);
        requireUsage(o.target.has_value(), "--to takes txt, docx, xlsx or pdf, not '" + *to + "'");
    }
    o.report = line.operand(0);
    o.out = line.value("--out");
    o.templateFile = line.value("--template");
    o.removeBlankLines = line.has("--remove-blank-lines");
    o.original = line.has("--orig");
    o.replace = line.has("--replace");
    o.append = line.has("--append");
    o.verbose = line.has("--verbose");
    requireUsage(o.report.has_value(), "missing REPORT");
    requireUsage(o.target.has_value(), "missing --to txt|docx|xlsx|pdf");
    requireUsage(o.out.has_value(), "missing --out FILE");
    o.scope = pageScopeOption(line);
    requireUsage(!o.replace || !o.append, "--replace and --append exclude each other");
    // Appending and standard output are limited to the text target; for example --to pdf --out -
    // is refused here.
    const bool text = *o.target == ExportTarget::kTextFile;
    requireUsage(!o.append || text, "--append goes with --to txt only");
    requireUsage(*o.out != "-" || text, "--out - (stdout) goes with --to txt only");
    return o;
}

// The page scope typed on the command line, checked against the report.
std::optional<ExportScope> scopeFor(const ExportOptions& o, std::int32_t pages,
                                    common::Interaction& interaction) {
    // For a single page only first is set, and kind keeps its default value.
    ExportScope scope;
    if (o.scope.kind == PageScopeOption::Kind::kPage) {
        auto page = pageNumber(o.scope.value);
        if (!page) return std::nullopt;
        if (!pageIsInReport(*page, pages, interaction)) return std::nullopt;
        scope.first = *page;
        return scope;
    }
    // Any scope other than a single page becomes a range that ends at the report's last page, and
    // only --pages narrows it.
    scope.kind = ExportScope::Kind::kRange;
    scope.last = pages;
    if (o.scope.kind == PageScopeOption::Kind::kPages) {
        const std::string& typed = o.scope.value;
        // The text is split at the first dash. "5-9" gives "5" and "9"; "5" has no dash, so it
        // gives "5" and an empty second bound. pageRangeFromEdits checks both against the page
        // count and supplies the message on refusal.
        const std::size_t dash = typed.find('-');
        auto range = exporting::pageRangeFromEdits(
            typed.substr(0, dash), dash == std::string::npos ? "" : typed.substr(dash + 1), pages);
        if (!range) {
            interaction.showMessage(range.error().message);
            return std::nullopt;
        }
        scope.first = range->first;
        scope.last = range->second;
    }
    return scope;
}

}  // namespace

int runExport(const Arguments& args) {
    const ExportOptions options = parse(args);

    CliInteraction interaction;
    // The hint is keyed to the engine's message about an existing output file, so the user learns
    // which flag overrides it. Only the text target mentions --append, because parse allows it
    // nowhere else.
    interaction.addHint(std::string(common::kExistingOutputMessage),
                        *options.target == ExportTarget::kTextFile
                            ? "--replace replaces it, --append adds to it"
                            : "--replace replaces it");
    // kExported makes the checked open treat this as an export, so it can refuse where only
    // showing pages would be allowed.
    auto opened = openReportForCommand(*options.report, interaction, PageTextUse::kExported);
    if (!opened) return kExitFailure;
    store::ReportDocument& document = opened->document;
    // The hit pages come as the window holds them: the hit list and its search-result file.
    std::optional<search::HitList> hitList;
    // The scope stores a pointer into hits. For that reason hits lives in this function's scope
    // and must stay alive until runExport below returns.
    std::optional<exporting::SearchResultHits> hits;
    std::optional<ExportScope> scope;
    if (options.scope.kind == PageScopeOption::Kind::kQuery) {
        hitList = runSavedQuery(options.scope.value, document, opened->session,
                                search::DateFormat::dayMonthYear(), {}, interaction);
        if (!hitList) return kExitFailure;
        // The query's records go into the report's search-result file before the export.
        // SearchResultHits is then built from the list, that file and the record count.
        const auto& file = document.workFiles().searchResultFile();
        const auto records = search::searchResultRecords(*hitList);
        if (auto written = search::writeSearchResultFile(file, records); !written) {
            interaction.showMessage(written.error().message);
            return kExitFailure;
        }
        hits.emplace(*hitList, file, static_cast<std::int64_t>(records.size()));
        scope = ExportScope{.kind = ExportScope::Kind::kHits,
                            .hits = &*hits,
                            .onlyHitLines = options.scope.hitLines};
    } else {
        scope = scopeFor(options, document.Paginas(), interaction);
    }
    // scopeFor has already shown its message, so an empty scope only ends the run.
    if (!scope) return kExitFailure;

    exporting::ExportRequest request;
    request.target = *options.target;
    request.scope = *scope;
    // An --out of "-" means standard output, and no output path is set.
    request.toStandardOutput = *options.out == "-";
    if (!request.toStandardOutput) request.output = common::pathFromOutside(*options.out);
    // Without --replace or --append, an existing output file is refused.
    request.existingFile = options.replace  ? exporting::ExistingFilePolicy::kReplace
                           : options.append ? exporting::ExistingFilePolicy::kAppend
                                            : exporting::ExistingFilePolicy::kRefuse;
    request.removeBlankLines = options.removeBlankLines;
    request.original = options.original;
    request.announceEnd = options.verbose;
    if (options.templateFile) {
        // The template is read before the export starts, so a bad template fails without touching
        // the output.
        auto read = exporting::readTemplateFile(common::pathFromOutside(*options.templateFile));
        if (!read) {
            interaction.showMessage(read.error().message);
            return kExitFailure;
        }
        request.exportTemplate = std::move(read).value();
    }

    exporting::ExportContext context(document, interaction, opened->session.workDirectory());
    const exporting::ExportResult result = exporting::runExport(context, request);
    // The flush makes sure any text sent to std::cout by a standard-output export is out before
    // the exit status is returned.
    std::cout.flush();
    // A finished export that still has even one page error exits as a failure.
    if (result.outcome != exporting::ExportOutcome::kFinished || result.pageErrors > 0) {
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace vellumark::cli
