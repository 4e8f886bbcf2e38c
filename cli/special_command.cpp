/*
 * Runs the special search command. parse turns the arguments into SpecialOptions and requires
 * exactly one of list, export or print, each with only its own options. runSpecial reads the
 * script and query, checks the single output path once, starts the session and catalogue, and
 * hands the selected periods to search::runSpecialSearch. That driver calls back into
 * CommandLineRun, which keeps at most one report open: each period's report is opened, searched,
 * written to its search result file, then listed, exported or printed. Callback failures set a
 * flag that, together with the driver's completion, decides the exit code.
 */
#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>

#include "cli/cli_interaction.h"
#include "cli/command_catalogue.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/export_target.h"
#include "cli/open_report.h"
#include "cli/usage_error.h"
#include "core/catalog/checked_open.h"
#include "core/common/output_path.h"
#include "core/common/paths.h"
#include "core/export/export_engine.h"
#include "core/export/export_run_state.h"
#include "core/export/search_hits.h"
#include "core/search/query_file.h"
#include "core/search/query_runner.h"
#include "core/search/search_results.h"
#include "core/search/special_run.h"
#ifdef VELLUMARK_PRINT
#include "cli/command_printer.h"
#include "core/annotations/report_key.h"
#endif

namespace vellumark::cli {
namespace {

namespace fs = std::filesystem;
using exporting::ExportTarget;

// The command line after parse. The two operands are script and query, periods is set only with
// --periods, and action follows from whichever of --list, --export or --print was given.
struct SpecialOptions {
    std::optional<std::string> script;
    std::optional<std::string> query;
    std::optional<std::vector<std::string>> periods;
    search::SpecialAction action = search::SpecialAction::kNone;
    bool list = false;
    std::optional<ExportTarget> target;
    std::optional<std::string> out;
    std::optional<std::string> templateFile;
    bool hitLines = false;
#ifdef VELLUMARK_PRINT
    std::optional<PrinterTarget> printTarget;
    print::PrintMode printMode = print::PrintMode::kGraphic;
#endif
};

// Splits on commas in order and keeps empty pieces inside the text. For example, "a,,b" gives
// three names with an empty middle one, while a trailing comma adds none and an empty text gives
// none.
std::vector<std::string> commaSeparated(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    return names;
}

#ifdef VELLUMARK_PRINT
constexpr const char* kOneAction = "give one of --list, --export, --print";
#else
constexpr const char* kOneAction = "give one of --list, --export";
#endif

// A UsageError for arguments that do not fit.
SpecialOptions parse(const Arguments& args) {
    // Options this command knows. The print options join the list only in builds with
    // VELLUMARK_PRINT.
    std::vector<OptionSpec> known = {
        {"--periods", true, 1}, {"--list"},           {"--export"},    {"--to", true},
        {"--out", true},        {"--template", true}, {"--hit-lines"}, {"--replace", false, 3}};
#ifdef VELLUMARK_PRINT
    known.insert(known.end(),
                 {{"--print"}, {"--printer", true, 2}, {"--pdf", true, 2}, {"--mode", true, 4}});
#endif
    const CommandLine line(args, known, 2);
    SpecialOptions o;
    // Period names are only split here; selectedPeriods checks them against the script later.
    if (auto periods = line.value("--periods")) o.periods = commaSeparated(*periods);
    if (auto to = line.value("--to")) {
        o.target = exportTargetNamed(*to);
        requireUsage(o.target.has_value(), "--to takes txt, docx, xlsx or pdf, not '" + *to + "'");
    }
    o.list = line.has("--list");
    o.out = line.value("--out");
    o.templateFile = line.value("--template");
    o.hitLines = line.has("--hit-lines");
    o.script = line.operand(0);
    o.query = line.operand(1);
    const bool exportMode = line.has("--export");
    const bool replace = line.has("--replace");
    // Without print support both stay false, so the action count and the option checks below still
    // hold.
    bool printMode = false;
    bool printOptions = false;
#ifdef VELLUMARK_PRINT
    printMode = line.has("--print");
    if (auto mode = line.value("--mode")) {
        auto named = printModeNamed(*mode);
        requireUsage(named.has_value(), "--mode takes text, graphic or image, not '" + *mode + "'");
        o.printMode = *named;
        printOptions = true;
    }
    if (auto printer = line.value("--printer")) {
        // --printer takes precedence: when both are given, --pdf is not read.
        o.printTarget = PrinterTarget{.printer = *printer, .pdf = std::nullopt};
    } else if (auto pdf = line.value("--pdf")) {
        o.printTarget = PrinterTarget{.printer = std::nullopt, .pdf = *pdf};
    }
    // A print target counts as a print option too, so --list or --export combined with --printer
    // or --pdf is refused below.
    printOptions = printOptions || o.printTarget;
    // Only the print's PDF file may replace one already there.
    requireUsage(!replace || (o.printTarget && o.printTarget->pdf),
                 "--replace goes with --print --pdf FILE");
    // The check above lets `replace` be true only with --pdf, so only the PDF target can carry it.
    if (o.printTarget) o.printTarget->replace = replace;
#else
    // Without print support, --replace is always refused.
    requireUsage(!replace, "--replace goes with --print --pdf FILE");
#endif
    requireUsage(o.script.has_value(), "missing SCRIPT.pes");
    requireUsage(o.query.has_value(), "missing QUERY.sql");
    // Exactly one action is allowed. --list with --export sums to 2 and none sums to 0; both are
    // refused. Without print support, the last branch below is never reached.
    requireUsage(int{o.list} + int{exportMode} + int{printMode} == 1, kOneAction);
    // Any one of these counts as export options, which --list and --print refuse.
    const bool exportOptions = o.target || o.out || o.templateFile || o.hitLines;
    if (o.list) {
        requireUsage(!exportOptions && !printOptions, "--list takes no export or print options");
        o.action = search::SpecialAction::kOpen;
    } else if (exportMode) {
        // An export needs both a format and a file; runSpecial and exportReport dereference both.
        requireUsage(o.target.has_value(), "--export needs --to txt|docx|xlsx|pdf");
        requireUsage(o.out.has_value(), "--export needs --out FILE");
        requireUsage(!printOptions, "--export takes no print options");
        o.action = search::SpecialAction::kExport;
    } else {
#ifdef VELLUMARK_PRINT
        // printReport and runSpecial dereference printTarget, so a print needs it.
        requireUsage(o.printTarget.has_value(), "--print needs --printer NAME or --pdf FILE");
        requireUsage(!exportOptions, "--print takes no export options");
#endif
        o.action = search::SpecialAction::kPrint;
    }
    return o;
}

// The periods named on the command line, in the order of the script; all without --periods.
std::optional<std::vector<std::size_t>> selectedPeriods(
    const std::vector<search::SpecialPeriod>& periods, const SpecialOptions& options,
    common::Interaction& interaction) {
    // Returns indices in script order, whatever order --periods uses. For example, script periods
    // A,B,C with --periods C,A gives {0,2}. A name repeated in --periods still selects its period
    // once.
    std::vector<std::size_t> selected;
    for (std::size_t k = 0; k < periods.size(); ++k) {
        if (!options.periods ||
            std::ranges::find(*options.periods, periods[k].name) != options.periods->end()) {
            selected.push_back(k);
        }
    }
    // Without --periods, every index is selected, and an empty script gives an empty selection.
    if (!options.periods) return selected;
    // Every name must exist in the script: one unknown name shows a message and fails the whole
    // selection, even when others matched.
    for (const std::string& name : *options.periods) {
        if (std::ranges::find(periods, name, &search::SpecialPeriod::name) == periods.end()) {
            interaction.showMessage("Período " + name + " não está no script");
            return std::nullopt;
        }
    }
    return selected;
}

// One report at a time, opened the way every command opens one; hit pages listed or
// exported to the run's one output.
class CommandLineRun : public search::SpecialRunFront {
  public:
    // Only references are kept, so options, query, session, access and interaction must outlive
    // the run, as the caller's locals do in runSpecial.
    CommandLineRun(const SpecialOptions& options, const search::EasyQuery& query,
                   store::StoreSession& session, catalog::AccessControl& access,
                   common::Interaction& interaction)
        : options_(options),
          query_(query),
          session_(session),
          access_(access),
          interaction_(interaction) {}

    // True once an export or print ended unfinished or with page errors, or once finishing the run
    // failed.
    bool failed() const { return failed_; }

    // At most one report is open at any time, so closing all means closing the current one.
    void closeAllReports() override { closeReport(); }

    // Closes the previous report and names the period to the export run state before anything can
    // fail. An empty DAT path or a missing file is a kIo error. Otherwise the report is opened
    // through the access check, with a refusal text ending in the period's path. On success the
    // blocker and the document are kept for searchPeriod and the export and print calls.
    common::Status openPeriod(const search::SpecialPeriod& period) override {
        closeReport();
        exportRun_.setPeriod(period.name);
        const fs::path file = common::pathFromOutside(period.dat);
        // With the error_code overload, a filesystem error during the check counts as "not found"
        // instead of throwing.
        std::error_code error;
        if (period.dat.empty() || !fs::exists(file, error)) {
            return common::makeError(common::ErrorCode::kIo,
                                     "Relatório " + period.dat + " não encontrado");
        }
        auto opened = catalog::openCheckedReport(
            access_.check(file), catalog::ReportSource::local(file), session_, interaction_,
            {.refusalTail = std::string(catalog::kRefusedSpecialSearch) + period.dat});
        if (!opened) return opened.error();
        blocker_ = std::move(opened->blocker);
        document_.emplace(std::move(opened->document));
        return common::Ok{};
    }

    // Needs a report opened by openPeriod. Runs the query with day/month/year dates and keeps the
    // hits and their page records. It writes the records to the report's search result file, which
    // exportReport and printReport pass on with the hits. An empty result shows a notice and
    // returns 0, not an error.
    common::Result<std::int64_t> searchPeriod(const search::SpecialPeriod&) override {
        auto hits = search::runEasyQueryOnReport(query_, *document_, session_.workDirectory(),
                                                 search::DateFormat::dayMonthYear(), blocker_);
        if (!hits) return hits.error();
        hits_ = std::move(hits).value();
        records_ = search::searchResultRecords(*hits_);
        const fs::path& file = document_->workFiles().searchResultFile();
        if (auto written = search::writeSearchResultFile(file, records_); !written) {
            return written.error();
        }
        if (records_.empty()) interaction_.showNotice("Nada encontrado!");
        return static_cast<std::int64_t>(records_.size());
    }

    // The status line always goes to stdout. With --list and an open report, each record adds a
    // "period<TAB>page" line. The flush after each period makes progress appear as the run goes.
    void periodDone(const search::SpecialPeriod& period, const std::string& statusLine) override {
        std::cout << statusLine << '\n';
        if (options_.list && document_) {
            for (const search::TgRegPsq& record : records_) {
                std::cout << period.name << '\t' << record.Pagina << '\n';
            }
        }
        std::cout.flush();
    }

    // Document, hits and records are dropped together, so no callback can see hits from another
    // report.
    void closeReport() override {
        document_.reset();
        hits_.reset();
        records_.clear();
    }

    // Exports the current report's hits to the single --out file. exportRun_ spans every period
    // and already holds the period name set in openPeriod. An existing file is refused because
    // runSpecial checked, before the run, that the path was free.
    bool exportReport(bool /*firstReport*/) override {
        exporting::SearchResultHits hits(*hits_, document_->workFiles().searchResultFile(),
                                         static_cast<std::int64_t>(records_.size()));
        exporting::ExportRequest request;
        request.target = *options_.target;
        request.scope = {.kind = exporting::ExportScope::Kind::kHits,
                         .hits = &hits,
                         .onlyHitLines = options_.hitLines};
        request.output = common::pathFromOutside(*options_.out);
        request.existingFile = exporting::ExistingFilePolicy::kRefuse;
        request.exportTemplate = exportTemplate;
        request.announceEnd = false;
        request.run = &exportRun_;
        exporting::ExportContext context(*document_, interaction_, session_.workDirectory());
        // An empty blocker means no blocking rule applies, so the flag follows the blocker.
        context.hasBlockingRules = static_cast<bool>(blocker_);
        context.blocker = blocker_;
        const exporting::ExportResult result = exporting::runExport(context, request);
        // A failed export does not stop the remaining periods; it only marks the run as failed.
        if (result.outcome != exporting::ExportOutcome::kFinished || result.pageErrors > 0) {
            failed_ = true;
        }
        // Nobody is asked on the command line, so the run is never declined.
        return true;
    }

#ifdef VELLUMARK_PRINT
    // Prints the current report's hits through the one printer of the run, with printRun_ spanning
    // all periods. Annotations are attached only when a repository was set, which runSpecial does
    // only in image mode. A failure marks the run as failed without stopping it.
    bool printReport(bool /*firstReport*/) override {
        exporting::SearchResultHits hits(*hits_, document_->workFiles().searchResultFile(),
                                         static_cast<std::int64_t>(records_.size()));
        print::PrintRequest request;
        request.scope = print::PrintScope::kSearch;
        request.mode = options_.printMode;
        print::PrintContext context = printer->context(*document_, interaction_);
        context.blocker = blocker_;
        context.hits = &hits;
        context.runState = &printRun_;
        if (repository) {
            attachAnnotations(context, *repository, annotations::reportKeyOf(*document_), false,
                              true, interaction_);
        }
        const print::PrintResult result = print::runPrint(context, request);
        if (result.outcome != print::PrintOutcome::kFinished || result.pageErrors > 0) {
            failed_ = true;
        }
        // As for exports: nobody is asked, so the run is never declined.
        return true;
    }
#else
    // Without print support parse never chooses printing; this only answers false.
    bool printReport(bool) override {
        return false;
    }
#endif

    // Closes the last report, then finishes the export run state whatever the action was. With
    // --print it also finishes the printer. Each error is shown as a message and marks the run as
    // failed.
    void finishRun(search::SpecialAction action) override {
        closeReport();
        if (auto finished = exportRun_.finish(); !finished) {
            interaction_.showMessage(finished.error().message);
            failed_ = true;
        }
#ifdef VELLUMARK_PRINT
        if (action == search::SpecialAction::kPrint) {
            if (auto finished = printer->finish(); !finished) {
                interaction_.showMessage(finished.error().message);
                failed_ = true;
            }
        }
#else
        (void)action;
#endif
    }

    // Set by runSpecial from --template before the run starts; empty means no template.
    std::optional<exporting::ExportTemplate> exportTemplate;
#ifdef VELLUMARK_PRINT
    // Set for a print run: the one printer or PDF file of the run, and the drawings of image
    // mode.
    CommandPrinter* printer = nullptr;
    // Set only in image mode; when null, printReport attaches no annotations.
    annotations::AnnotationRepository* repository = nullptr;
#endif

  private:
    const SpecialOptions& options_;
    const search::EasyQuery& query_;
    store::StoreSession& session_;
    catalog::AccessControl& access_;
    common::Interaction& interaction_;
    // Empty between reports. searchPeriod, exportReport and printReport dereference it, so the
    // driver must call openPeriod first.
    std::optional<store::ReportDocument> document_;
    std::optional<search::HitList> hits_;
    // Page records derived from hits_ by searchResultRecords; they are listed by periodDone and
    // written to the search result file.
    std::vector<search::TgRegPsq> records_;
    render::FieldBlocker blocker_;  // empty when no rule applies
    // A single state for the whole run, so every period's export goes to the one output.
    exporting::ExportRunState exportRun_;
#ifdef VELLUMARK_PRINT
    print::PrintRunState printRun_;
#endif
    bool failed_ = false;
};

}  // namespace

int runSpecial(const Arguments& args) {
    // Bad arguments throw UsageError here, before anything is read or started.
    const SpecialOptions options = parse(args);

    CliInteraction interaction;
    // The advice for an existing output depends on the run: with --out the user should pick
    // another file, otherwise (a print to PDF) the user should use --replace.
    interaction.addHint(std::string(common::kExistingOutputMessage),
                        options.out ? "the run writes a new file: choose another --out FILE"
                                    : "--replace replaces it");
#ifdef VELLUMARK_PRINT
    interaction.treatAsNotice(std::string(print::kPrintEndMessage));
#endif
    auto script = search::SpecialScript::read(common::pathFromOutside(*options.script));
    if (!script) {
        interaction.showMessage(script.error().message);
        return kExitFailure;
    }
    // Periods are selected before the emptiness check. With an empty script and --periods X, the
    // message names the unknown period. Without --periods, an empty script or one whose first
    // period has no DAT path gets the no-script message.
    const std::vector<search::SpecialPeriod> periods = script->periods();
    auto selected = selectedPeriods(periods, options, interaction);
    if (!selected) return kExitFailure;
    if (periods.empty() || periods.front().dat.empty()) {
        interaction.showMessage(std::string(search::kNoSpecialScriptMessage));
        return kExitFailure;
    }
    // The query is read after the script, so script errors are reported first.
    auto query = search::readQueryFile(common::pathFromOutside(*options.query));
    if (!query) {
        interaction.showMessage(query.error().message);
        return kExitFailure;
    }
    std::optional<exporting::ExportTemplate> exportTemplate;
    if (options.templateFile) {
        auto read = exporting::readTemplateFile(common::pathFromOutside(*options.templateFile));
        if (!read) {
            interaction.showMessage(read.error().message);
            return kExitFailure;
        }
        exportTemplate = std::move(read).value();
    }
    if (options.out) {
        // Checked once here, not once per period: the run writes one output.
        fs::path out = common::pathFromOutside(*options.out);
        // For PDF the path checked is pdfNameFor(out), not the --out text as given.
        if (options.target == ExportTarget::kPdf) out = exporting::pdfNameFor(out);
        if (const common::Status free = common::checkOutputPath(out, false); !free) {
            interaction.showMessage(free.error().message);
            return kExitFailure;
        }
    }

    // The session and catalogue start only after every file check has passed.
    auto session = startSessionForCommand(interaction);
    if (!session) return kExitFailure;
    auto catalogue = CommandCatalogue::start(interaction);
    if (!catalogue) return kExitFailure;
    // The run borrows options, query, session, access and interaction; all of them outlive it in
    // this function.
    CommandLineRun run(options, *query, *session, catalogue->access(), interaction);
    run.exportTemplate = std::move(exportTemplate);
#ifdef VELLUMARK_PRINT
    // Declared in this scope so the printer and repository outlive runSpecialSearch, which reaches
    // them through raw pointers in run.
    std::unique_ptr<CommandPrinter> printer;
    std::optional<annotations::AnnotationRepository> repository;
    if (options.action == search::SpecialAction::kPrint) {
        printer = CommandPrinter::start(*options.printTarget, interaction);
        if (!printer) return kExitFailure;
        run.printer = printer.get();
        if (options.printMode == print::PrintMode::kImage) {
            // Annotation drawings are needed only in image mode, read with the catalogue database
            // and the user's code.
            repository.emplace(catalogue->databases().catalogue(), catalogue->access().userCode());
            run.repository = &*repository;
        }
    }
#endif
    // Passes the chosen action and the selected indices; the driver calls back into run for each
    // period.
    const search::SpecialRunResult result =
        search::runSpecialSearch(periods, {options.action, *selected}, run, interaction);
    // Success needs both: the driver completed and no callback set the failure flag.
    return result.completed && !run.failed() ? kExitSuccess : kExitFailure;
}

}  // namespace vellumark::cli
