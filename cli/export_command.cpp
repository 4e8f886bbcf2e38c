#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/commands.h"
#include "cli/export_target.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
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

struct ExportOptions {
    std::optional<std::string> report;
    std::optional<ExportTarget> target;
    std::optional<std::string> out;
    std::optional<std::string> scope;  // "page", "pages", "all" or "query"
    std::string scopeValue;
    std::optional<std::string> templateFile;
    bool hitLines = false;
    bool removeBlankLines = false;
    bool original = false;
    bool replace = false;
    bool append = false;
    bool verbose = false;
};

constexpr const char* kOneScope =
    "give one of --page N, --pages FIRST-LAST, --all, --query QUERY.sql";

// A UsageError for arguments that do not fit.
ExportOptions parse(const Arguments& args) {
    ExportOptions o;
    auto setScope = [&](const std::string& scope, std::string value) {
        requireUsage(!o.scope, kOneScope);
        o.scope = scope;
        o.scopeValue = std::move(value);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--to" && hasValue) {
            o.target = exportTargetNamed(args[++i]);
            requireUsage(o.target.has_value(),
                         "--to takes txt, docx, xlsx or pdf, not '" + args[i] + "'");
        } else if (arg == "--out" && hasValue) {
            o.out = args[++i];
        } else if ((arg == "--page" || arg == "--pages" || arg == "--query") && hasValue) {
            setScope(arg.substr(2), args[++i]);
        } else if (arg == "--all") {
            setScope("all", "");
        } else if (arg == "--template" && hasValue) {
            o.templateFile = args[++i];
        } else if (arg == "--hit-lines") {
            o.hitLines = true;
        } else if (arg == "--remove-blank-lines") {
            o.removeBlankLines = true;
        } else if (arg == "--orig") {
            o.original = true;
        } else if (arg == "--replace") {
            o.replace = true;
        } else if (arg == "--append") {
            o.append = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (!arg.starts_with("--") && !o.report) {
            o.report = arg;
        } else {
            rejectArgument(args, i);
        }
    }
    requireUsage(o.report.has_value(), "missing REPORT");
    requireUsage(o.target.has_value(), "missing --to txt|docx|xlsx|pdf");
    requireUsage(o.out.has_value(), "missing --out FILE");
    requireUsage(o.scope.has_value(), kOneScope);
    requireUsage(!o.replace || !o.append, "--replace and --append exclude each other");
    requireUsage(!o.hitLines || *o.scope == "query", "--hit-lines goes with --query QUERY.sql");
    const bool text = *o.target == ExportTarget::kTextFile;
    requireUsage(!o.append || text, "--append goes with --to txt only");
    requireUsage(*o.out != "-" || text, "--out - (stdout) goes with --to txt only");
    requireUsage(*o.scope != "pages" || o.scopeValue.find('-') != std::string::npos,
                 "--pages takes FIRST-LAST, not '" + o.scopeValue + "'");
    requireUsage(*o.scope != "page" || pageNumber(o.scopeValue),
                 "--page takes a page number from 1, not '" + o.scopeValue + "'");
    return o;
}

// The page scope typed on the command line, checked against the report.
std::optional<ExportScope> scopeFor(const ExportOptions& o, std::int32_t pages,
                                    common::Interaction& interaction) {
    ExportScope scope;
    if (*o.scope == "page") {
        auto page = pageNumber(o.scopeValue);
        if (!page) return std::nullopt;
        if (!pageIsInReport(*page, pages, interaction)) return std::nullopt;
        scope.first = *page;
        return scope;
    }
    scope.kind = ExportScope::Kind::kRange;
    scope.last = pages;
    if (*o.scope == "pages") {
        const std::size_t dash = o.scopeValue.find('-');
        auto range = exporting::pageRangeFromEdits(
            o.scopeValue.substr(0, dash),
            dash == std::string::npos ? "" : o.scopeValue.substr(dash + 1), pages);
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
    interaction.addHint(std::string(common::kExistingOutputMessage),
                        *options.target == ExportTarget::kTextFile
                            ? "--replace replaces it, --append adds to it"
                            : "--replace replaces it");
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    auto document =
        openReportForCommand(*options.report, *session, interaction, PageTextUse::kExported);
    if (!document) return kExitFailure;
    // The hit pages come as the window holds them: the hit list and its search-result file.
    std::optional<search::HitList> hitList;
    std::optional<exporting::SearchResultHits> hits;
    std::optional<ExportScope> scope;
    if (*options.scope == "query") {
        hitList = runSavedQuery(options.scopeValue, *document, *session,
                                search::DateFormat::dayMonthYear(), {}, interaction);
        if (!hitList) return kExitFailure;
        const auto& file = document->workFiles().searchResultFile();
        const auto records = search::searchResultRecords(*hitList);
        if (auto written = search::writeSearchResultFile(file, records); !written) {
            interaction.showMessage(written.error().message);
            return kExitFailure;
        }
        hits.emplace(*hitList, file, static_cast<std::int64_t>(records.size()));
        scope = ExportScope{
            .kind = ExportScope::Kind::kHits, .hits = &*hits, .onlyHitLines = options.hitLines};
    } else {
        scope = scopeFor(options, document->Paginas(), interaction);
    }
    if (!scope) return kExitFailure;

    exporting::ExportRequest request;
    request.target = *options.target;
    request.scope = *scope;
    request.toStandardOutput = *options.out == "-";
    if (!request.toStandardOutput) request.output = common::pathFromOutside(*options.out);
    request.existingFile = options.replace  ? exporting::ExistingFilePolicy::kReplace
                           : options.append ? exporting::ExistingFilePolicy::kAppend
                                            : exporting::ExistingFilePolicy::kRefuse;
    request.removeBlankLines = options.removeBlankLines;
    request.original = options.original;
    request.announceEnd = options.verbose;
    if (options.templateFile) {
        auto read = exporting::readTemplateFile(common::pathFromOutside(*options.templateFile));
        if (!read) {
            interaction.showMessage(read.error().message);
            return kExitFailure;
        }
        request.exportTemplate = std::move(read).value();
    }

    exporting::ExportContext context(*document, interaction, session->workDirectory());
    const exporting::ExportResult result = exporting::runExport(context, request);
    std::cout.flush();
    if (result.outcome != exporting::ExportOutcome::kFinished || result.pageErrors > 0) {
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace vellumark::cli
