/*
 * Runs the extract command: it reads an extraction script, opens the report, and runs the
 * extraction engine over every page or a FIRST-LAST range. The output goes to a file or to
 * standard output. The script is read before the report is opened, so a bad script fails without
 * starting a session. The exit status is a failure when the extraction does not finish or counts
 * any page error.
 */
#include <iostream>
#include <optional>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/usage_error.h"
#include "core/common/output_path.h"
#include "core/common/paths.h"
#include "core/export/extraction.h"

namespace vellumark::cli {
namespace {

// pages stays empty without --pages and is passed to the request as it is.
struct ExtractOptions {
    std::optional<std::string> report;
    std::optional<std::string> script;
    std::optional<std::string> out;
    std::optional<std::pair<std::int32_t, std::int32_t>> pages;
    bool replace = false;
    bool append = false;
};

// "FIRST-LAST", both page numbers from 1.
std::optional<std::pair<std::int32_t, std::int32_t>> pagesTyped(const std::string& text) {
    // The text is split at the first dash, and both halves must pass pageNumber. So "3", "3-" and
    // "-7" are refused, while "3-7" gives the pair (3, 7).
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    auto first = pageNumber(std::string_view(text).substr(0, dash));
    auto last = pageNumber(std::string_view(text).substr(dash + 1));
    if (!first || !last) return std::nullopt;
    return std::pair{*first, *last};
}

// A UsageError for arguments that do not fit.
ExtractOptions parse(const Arguments& args) {
    // At most two operands: REPORT, then SCRIPT.
    const CommandLine line(
        args, {{"--out", true, 1}, {"--pages", true, 2}, {"--replace"}, {"--append"}}, 2);
    ExtractOptions o;
    if (auto pages = line.value("--pages")) {
        o.pages = pagesTyped(*pages);
        requireUsage(o.pages.has_value(),
                     "--pages takes FIRST-LAST (pages from 1), not '" + *pages + "'");
    }
    o.out = line.value("--out");
    o.replace = line.has("--replace");
    o.append = line.has("--append");
    o.report = line.operand(0);
    o.script = line.operand(1);
    requireUsage(o.report.has_value(), "missing REPORT");
    requireUsage(o.script.has_value(), "missing SCRIPT.xtr");
    requireUsage(o.out.has_value(), "missing --out FILE");
    requireUsage(!o.replace || !o.append, "--replace and --append exclude each other");
    return o;
}

}  // namespace

int runExtract(const Arguments& args) {
    const ExtractOptions options = parse(args);

    CliInteraction interaction;
    interaction.addHint(std::string(common::kExistingOutputMessage),
                        "--replace replaces it, --append adds to it");
    auto script = exporting::readScriptFile(common::pathFromOutside(*options.script));
    if (!script) {
        interaction.showMessage(script.error().message);
        return kExitFailure;
    }
    auto opened = openReportForCommand(*options.report, interaction, PageTextUse::kExtracted);
    if (!opened) return kExitFailure;

    exporting::ExtractionRequest request;
    request.script = std::move(*script);
    request.pages = options.pages;
    // An --out of "-" means standard output, and no output path is set.
    request.toStandardOutput = *options.out == "-";
    if (!request.toStandardOutput) request.output = common::pathFromOutside(*options.out);
    // Without --replace or --append, an existing output file is refused.
    request.existingFile = options.replace  ? exporting::ExistingFilePolicy::kReplace
                           : options.append ? exporting::ExistingFilePolicy::kAppend
                                            : exporting::ExistingFilePolicy::kRefuse;
    // Unlike export, extract has no --verbose, so the end notice is always off.
    request.announceEnd = false;
    exporting::ExtractionContext context(opened->document, interaction);
    const exporting::ExtractionResult result = exporting::runExtraction(context, request);
    std::cout.flush();
    // A finished extraction with any page error still exits as a failure.
    if (result.outcome != exporting::ExtractionOutcome::kFinished || result.pageErrors > 0) {
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace vellumark::cli
