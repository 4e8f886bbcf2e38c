/*
 * Runs one export from request to finished output. ExportRun checks the request and prepares any
 * template, opens or reuses an output, and marks the run's period. It then walks the scope page by
 * page or hit by hit, handing each page's text, template rows or drawn lines to the output. Every
 * failure goes through stop(), which shows the message, marks the result kStopped and drops the
 * output. With an ExportRunState, several exports share one output, its file name and its header
 * flag, and the run's owner finishes it; without one, run() finishes the output itself.
 */
#include "core/export/export_engine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/common/cp1252.h"
#include "core/common/output_path.h"
#include "core/export/template_rows.h"
#include "core/render/page_lines.h"
#include "core/store/page_range_reader.h"

namespace vellumark::exporting {
namespace {

namespace fs = std::filesystem;

// Asked under kAsk for an existing file when the three-way replace-or-append question does not
// apply.
constexpr std::string_view kContinueQuestion = "Arquivo já Existe, Continua?";
constexpr std::string_view kPdfWithHitLinesMessage =
    "PDF não pode ser gerado com estes parâmetros...";
constexpr std::string_view kNoSearchMessage = "Nenhuma pesquisa realizada???";
constexpr std::string_view kSeekErrorMessage = "Erro de Seek Prn";
// Report lines a hit-line selection can hold, as the system's line set did.
constexpr int kMaxSelectableHitLine = 255;

// The files a document target writes at its end must be creatable where they go.
common::Status checkFolderWritable(const fs::path& path) {
    // A bare file name has an empty parent, which stands for the current folder.
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // Creating a file needs write and search permission on its folder; errno from the failed
    // access() goes into the message.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return common::makeError(
            common::ErrorCode::kIo,
            "Arquivo " + path.string() + " não pode ser criado (" + std::strerror(errno) + ").");
    }
    return common::Ok{};
}

}  // namespace

// The engine's hold on a run's output.
class ExportRunAccess {
  public:
    // Each accessor returns a reference, so the engine can read and replace the run's private
    // fields in place.
    static std::unique_ptr<ExportOutput>& output(ExportRunState& run) { return run.output_; }
    static std::filesystem::path& written(ExportRunState& run) { return run.written_; }
    static bool& headerWritten(ExportRunState& run) { return run.headerWritten_; }
    static std::string& periodMarked(ExportRunState& run) { return run.periodMarked_; }
};

namespace {

// One export's working state; it lives for a single run() call and holds references to the
// caller's context and request.
class ExportRun {
  public:
    ExportRun(ExportContext& context, const ExportRequest& request)
        : context_(context), request_(request), interaction_(context.interaction) {}

    ExportResult run() {
        // The three setup steps run in this order and each one stops the export on failure;
        // markPeriod writes to output_, so it must follow openOutput.
        if (!checkRequest() || !openOutput() || !markPeriod()) return result_;
        const ExportScope& scope = request_.scope;
        bool completed = scope.kind == ExportScope::Kind::kHits ? runHits() : runRange();
        if (!completed) return result_;
        // The cancel message comes before finish, so a cancelled export still completes its output
        // and ends as kCancelled rather than kStopped.
        if (cancelled_) interaction_.showMessage(std::string(kCancelledMessage));
        // A run's output stays open for later reports; the run's owner calls
        // ExportRunState::finish().
        if (request_.run == nullptr) {
            if (auto finished = output_->finish(); !finished) return stop(finished.error().message);
        }
        output_ = nullptr;
        owned_.reset();
        result_.outcome = cancelled_ ? ExportOutcome::kCancelled : ExportOutcome::kFinished;
        if (!cancelled_ && request_.announceEnd) {
            interaction_.showMessage(std::string(kExportEndMessage));
        }
        return result_;
    }

  private:
    // Callers leave a bool step with `return stop(message), false;`. An empty message stops
    // without showing anything, as when the person declines to overwrite.
    ExportResult stop(const std::string& message) {
        if (!message.empty()) interaction_.showMessage(message);
        result_.outcome = ExportOutcome::kStopped;
        // A run's output stays with the run: earlier reports are in it.
        output_ = nullptr;
        owned_.reset();
        return result_;
    }

    bool checkRequest() {
        // Blocking rules refuse the export before any template is prepared or any file is touched.
        if (context_.hasBlockingRules) return stop(std::string(kBlockedMessage)), false;
        if (request_.exportTemplate) {
            // The template is prepared once and reused for every line; a bad template stops the
            // export before any output opens.
            auto prepared = PreparedTemplate::prepare(*request_.exportTemplate);
            if (!prepared) return stop(prepared.error().message), false;
            template_ = std::move(prepared).value();
        }
        // The scope checks are repeated here against the report's page count, even if the caller
        // already ran them.
        if (auto checked = checkExportScope(request_, context_.document.Paginas()); !checked) {
            return stop(checked.error().message), false;
        }
        return true;
    }

    // What to do with a file already at `path`; nothing when the export stops.
    std::optional<OpenMode> openModeFor(const fs::path& path) {
        // An Ok status creates the file as new; otherwise the error is kept and shown if the
        // policy refuses.
        const common::Status free = common::checkOutputPath(path, false);
        if (free) return OpenMode::kCreate;
        // Only the text-file target can append; an append policy on any other target falls through
        // to the refusal.
        const bool appendable = request_.target == ExportTarget::kTextFile;
        switch (request_.existingFile) {
            case ExistingFilePolicy::kReplace:
                return OpenMode::kReplace;
            case ExistingFilePolicy::kAppend:
                if (appendable) return OpenMode::kAppend;
                break;
            case ExistingFilePolicy::kRefuse:
                break;
            case ExistingFilePolicy::kAsk:
                // The replace-or-append question is asked only for a text file of the current
                // page. Every other existing file gets a yes/no question, where yes replaces and
                // no stops.
                if (appendable && request_.scope.kind == ExportScope::Kind::kCurrentPage) {
                    return askReplaceOrAppend(interaction_);
                }
                if (interaction_.askYesNo(std::string(kContinueQuestion)))
                    return OpenMode::kReplace;
                return std::nullopt;
        }
        // kRefuse, and kAppend on a target that cannot append, end here with the path check's own
        // message.
        interaction_.showMessage(free.error().message);
        return std::nullopt;
    }

    bool openOutput() {
        ExportRunState* run = request_.run;
        // A later export of a run writes to the output the first export created, with that
        // export's file name and header state, whatever this request's target and name.
        if (run != nullptr && ExportRunAccess::output(*run)) {
            output_ = ExportRunAccess::output(*run).get();
            result_.written = ExportRunAccess::written(*run);
            headerWritten_ = ExportRunAccess::headerWritten(*run);
            return true;
        }
        if (!createOutput()) return false;
        // output_ is taken before owned_ moves into the run, so it keeps pointing at the same
        // object, which the run then owns.
        output_ = owned_.get();
        if (run != nullptr) {
            ExportRunAccess::output(*run) = std::move(owned_);
            ExportRunAccess::written(*run) = result_.written;
        }
        return true;
    }

    // A run's rows say which period they come from where the output can say it.
    bool markPeriod() {
        ExportRunState* run = request_.run;
        // Nothing is marked outside a run, without a period, or when the output already began this
        // period, so consecutive reports of one period share one beginning.
        if (run == nullptr || run->period().empty() ||
            ExportRunAccess::periodMarked(*run) == run->period()) {
            return true;
        }
        ExportRunAccess::periodMarked(*run) = run->period();
        // Output text is Windows-1252, so the UTF-8 period name is converted first.
        return written(output_->beginPeriod(common::utf8ToCp1252(run->period())));
    }

    bool createOutput() {
        // The clipboard and standard output have no file name, so they skip the existing-file and
        // folder checks and leave result_.written empty.
        if (request_.target == ExportTarget::kClipboard) {
            if (context_.clipboard == nullptr)
                return stop("Área de transferência indisponível."), false;
            auto clipboard = ClipboardOutput::create(context_.workDirectory, *context_.clipboard);
            if (!clipboard) return stop(clipboard.error().message), false;
            owned_ = std::make_unique<ClipboardOutput>(std::move(clipboard).value());
            return true;
        }
        if (request_.target == ExportTarget::kTextFile && request_.toStandardOutput) {
            owned_ = std::make_unique<TextOutput>(OutputFile::standardOutput());
            return true;
        }
        // For a PDF, the name with its extension replaced is the one that is checked, opened and
        // reported.
        const fs::path path =
            request_.target == ExportTarget::kPdf ? pdfNameFor(request_.output) : request_.output;
        const std::optional<OpenMode> mode = openModeFor(path);
        if (!mode) return stop(""), false;
        // Recorded before the file opens; openOutput copies it into the run state when this export
        // starts a run.
        result_.written = path;
        if (request_.target == ExportTarget::kTextFile) {
            auto file = OutputFile::open(path, *mode);
            if (!file) return stop(file.error().message), false;
            owned_ = std::make_unique<TextOutput>(std::move(file).value());
            return true;
        }
        // Text files are checked by opening them; the other targets are checked here, before any
        // page is read.
        if (auto writable = checkFolderWritable(path); !writable) {
            return stop(writable.error().message), false;
        }
        if (request_.target == ExportTarget::kWord) {
            auto writer = DocxWriter::create(path, context_.workDirectory, context_.screenFont);
            if (!writer) return stop(writer.error().message), false;
            owned_ = std::make_unique<WordOutput>(std::move(writer).value());
        } else if (request_.target == ExportTarget::kSpreadsheet) {
            auto sheet = SpreadsheetOutput::create(
                path, context_.workDirectory, context_.screenFont, context_.spreadsheetRowLimit);
            if (!sheet) return stop(sheet.error().message), false;
            owned_ = std::move(sheet).value();
        } else {
            render::GraphicPageInput input;
            input.screenFont = context_.screenFont;
            owned_ = std::make_unique<PdfOutput>(path, std::move(input));
        }
        return true;
    }

    bool runRange() {
        const ExportScope& scope = request_.scope;
        // A current-page scope covers only scope.first, and its scope.last is ignored.
        const std::int32_t last =
            scope.kind == ExportScope::Kind::kCurrentPage ? scope.first : scope.last;
        const bool plainText = request_.target == ExportTarget::kTextFile ||
                               request_.target == ExportTarget::kClipboard;
        // Plain text without a template takes the threaded whole-page path; every other case goes
        // page by page below.
        if (plainText && !template_) return runTextRange(scope.first, last);
        for (std::int32_t page = scope.first; page <= last && !cancelled_; ++page) {
            if (!exportPage(page, nullptr)) return false;
            // Progress counts pages from 1 within the scope: with first 5 and last 7, the pages
            // report 1 of 3, 2 of 3 and 3 of 3.
            interaction_.progress(page - scope.first + 1, last - scope.first + 1);
            afterPage(page);
        }
        return true;
    }

    // Whole pages of text are built on worker threads while this thread writes them in
    // order; the text is the same masked page text the page-by-page path writes.
    bool runTextRange(std::int32_t first, std::int32_t last) {
        // Separates a write failure, which has already stopped the export, from a cancel, which
        // also ends reading but still counts as completed.
        bool stopped = false;
        render::readPageTextRange(
            context_.document, first, last, textOptions(false),
            [&](std::int32_t page, const common::Status& status, const render::PageText& text) {
                // An unreadable page is shown and counted, and the export goes on with the next
                // page.
                if (!status) {
                    interaction_.showMessage(status.error().message);
                    ++result_.pageErrors;
                } else if (!written(output_->writePage(text, false))) {
                    stopped = true;
                    return false;
                }
                interaction_.progress(page - first + 1, last - first + 1);
                afterPage(page);
                return !cancelled_;
            });
        return !stopped;
    }

    bool runHits() {
        // checkRequest has already refused a null list or one with no records.
        HitList& hits = *request_.scope.hits;
        const std::int64_t count = hits.count();
        for (std::int64_t k = 1; k <= count && !cancelled_; ++k) {
            auto record = hits.record(k);
            if (!record) return stop(std::string(kSeekErrorMessage)), false;
            // A record without a page adds nothing but still advances the progress.
            if (*record) {
                if (!exportPage((*record)->page, &**record)) return false;
                afterPage((*record)->page);
            }
            interaction_.progress(k, count);
        }
        return true;
    }

    void afterPage(std::int32_t page) {
        // showPage is optional; when set, the window can follow the export page by page.
        if (context_.showPage) context_.showPage(page);
        // Cancel is taken only here, between pages; the loops test cancelled_ before starting the
        // next page.
        if (interaction_.keepResponsiveAndCheckCancel()) cancelled_ = true;
    }

    // The page as stored: carriage control converted, or kept for "Formato Original" and
    // for hit lines of a report with carriage control, which are numbered as stored.
    render::PageTextOptions textOptions(bool hitLines) const {
        const store::ReportFlags& flags = context_.document.flags();
        // For example, only-hit-lines on a carriage-control report reads the stored form even when
        // original is false.
        const bool stored = request_.original || (hitLines && flags.report133CC);
        return render::pageTextOptionsFor(
            flags, context_.blocker,
            stored ? render::PageTextForm::kStored : render::PageTextForm::kConverted);
    }

    // The PDF target draws the page as the window does.
    bool exportDrawnPage(std::int32_t page) {
        // The PDF uses the window's display-line options, not textOptions, so neither "Formato
        // Original" nor hit lines apply to it.
        const render::DisplayLineOptions options =
            render::displayLineOptionsFor(context_.document.flags(), context_.blocker);
        if (auto read = render::readPageLines(context_.document, page, options, scratch_, lines_);
            !read) {
            interaction_.showMessage(read.error().message);
            ++result_.pageErrors;
            // An unreadable page is shown, counted in pageErrors and left out, and the export
            // continues.
            return true;
        }
        // The line-limit message is shown, and the page is still written.
        if (lines_.lineLimitExceeded)
            interaction_.showMessage(std::string(render::kLineLimitMessage));
        return written(output_->writeDrawnPage(lines_));
    }

    // False when the export stopped (its message shown).
    bool exportPage(std::int32_t page, const HitPage* hit) {
        // A PDF never reaches the hit-line or template paths below.
        if (request_.target == ExportTarget::kPdf) return exportDrawnPage(page);
        // Only-hit-lines applies just to pages that come from a hit record; ranges pass a null
        // hit.
        const bool hitLines = hit != nullptr && request_.scope.onlyHitLines;
        if (auto read = render::readPageText(context_.document, page, textOptions(hitLines),
                                             scratch_, text_);
            !read) {
            interaction_.showMessage(read.error().message);
            ++result_.pageErrors;
            return true;
        }

        // The template header goes out once, before the first row. The flag is also copied into
        // the run, so later reports of that run do not repeat the header.
        if (template_ && !headerWritten_) {
            if (!written(output_->writeRow(template_->header(output_->wantsCells())))) return false;
            headerWritten_ = true;
            if (request_.run != nullptr) ExportRunAccess::headerWritten(*request_.run) = true;
        }
        if (hitLines) {
            for (std::size_t i = 0; i < text_.lineCount(); ++i) {
                // Line numbers start at 1, as in HitPage::lines; lines past kMaxSelectableHitLine
                // are never emitted, even when listed.
                const int lineNumber = static_cast<int>(i) + 1;
                if (lineNumber > kMaxSelectableHitLine) break;
                // The loop walks the page's lines, so a number listed twice in hit->lines still
                // emits its line once.
                if (std::find(hit->lines.begin(), hit->lines.end(), lineNumber) ==
                    hit->lines.end()) {
                    continue;
                }
                if (!emitLine(lineNumber, text_.line(i))) return false;
            }
            return true;
        }
        if (template_) {
            for (std::size_t i = 0; i < text_.lineCount(); ++i) {
                if (!emitLine(static_cast<int>(i) + 1, text_.line(i))) return false;
            }
            return true;
        }
        // Without a template, the output writes the whole page and applies removeBlankLines
        // itself.
        auto page_written = output_->writePage(text_, request_.removeBlankLines);
        if (!page_written) return stop(page_written.error().message), false;
        // A full spreadsheet ends the export as cancelled rather than stopped, so what was written
        // still gets finished.
        if (page_written->rowLimitReached) {
            interaction_.showMessage(std::string(kSpreadsheetLimitMessage));
            cancelled_ = true;
        }
        return true;
    }

    // A selected line or, with a template, the row built from it.
    bool emitLine(int lineNumber, std::string_view line) {
        ExportRow row;
        if (template_) {
            std::vector<std::string> messages;
            row = template_->row(lineNumber, line, output_->wantsCells(), messages);
            // The template's messages for a line are shown, and the row it built is still written.
            for (const std::string& message : messages) interaction_.showMessage(message);
        } else {
            // Without a template, the line becomes a row holding its text and one text cell, so
            // both text and cell outputs can take it.
            row.text = line;
            row.cells.push_back({1, std::string(line), kTextCell});
        }
        // The blank test runs on the row text after the template has built it, so a template row
        // that comes out blank is dropped too.
        if (request_.removeBlankLines && isBlankLine(row.text)) return true;
        return written(output_->writeRow(row));
    }

    template <typename T>
    bool written(const common::Result<T>& status) {
        if (!status) return stop(status.error().message), false;
        return true;
    }

    ExportContext& context_;
    const ExportRequest& request_;
    common::Interaction& interaction_;
    std::optional<PreparedTemplate> template_;
    std::unique_ptr<ExportOutput> owned_;  // outside a run, or until the run takes it
    // Where pages go: owned_ before a run takes it, or else the run's output.
    ExportOutput* output_ = nullptr;
    ExportResult result_;
    std::string scratch_;
    render::PageDisplayLines lines_;
    render::PageText text_;
    // Set between pages by the person's cancel or by a full spreadsheet; it ends the loops and
    // makes the outcome kCancelled.
    bool cancelled_ = false;
    bool headerWritten_ = false;
};

}  // namespace

ExportResult runExport(ExportContext& context, const ExportRequest& request) {
    return ExportRun(context, request).run();
}

common::Status checkExportScope(const ExportRequest& request, std::int32_t pageCount) {
    auto refuse = [](std::string_view message) {
        return common::makeError(common::ErrorCode::kInvalidArgument, std::string(message));
    };
    const ExportScope& scope = request.scope;
    const bool hitLines = scope.kind == ExportScope::Kind::kHits && scope.onlyHitLines;
    if (request.target == ExportTarget::kPdf && hitLines) return refuse(kPdfWithHitLinesMessage);
    if (scope.kind == ExportScope::Kind::kHits) {
        // A hit scope needs no page bounds, since its pages come from the records.
        if (scope.hits == nullptr || scope.hits->count() == 0) return refuse(kNoSearchMessage);
        return common::Ok{};
    }
    const std::int32_t last =
        scope.kind == ExportScope::Kind::kCurrentPage ? scope.first : scope.last;
    // With 10 pages, first 3 and last 12 passes this check and fails the next; a current page of
    // 11 fails here.
    if (scope.first < 1 || scope.first > pageCount) return refuse(kFirstPageMessage);
    if (last < scope.first || last > pageCount) return refuse(kLastPageMessage);
    return common::Ok{};
}

std::optional<OpenMode> askReplaceOrAppend(common::Interaction& interaction) {
    switch (interaction.askYesNoCancel(std::string(kReplaceOrAppendQuestion))) {
        case common::Answer::kYes:
            return OpenMode::kReplace;
        case common::Answer::kNo:
            return OpenMode::kAppend;
        case common::Answer::kCancel:
            break;
    }
    return std::nullopt;
}

common::Result<std::pair<std::int32_t, std::int32_t>> pageRangeFromEdits(const std::string& first,
                                                                         const std::string& last,
                                                                         std::int32_t pageCount) {
    int from = 0;
    int to = 0;
    // A failed readInteger or a page below 1 gives the first-page message; the first page is not
    // compared with pageCount here.
    if (!readInteger(first, from) || from < 1) {
        return common::makeError(common::ErrorCode::kInvalidArgument,
                                 std::string(kFirstPageMessage));
    }
    // Together, to >= from and to <= pageCount keep from within the report: pages 3 to 2, or 3 to
    // 12 of 10, both give the last-page message.
    if (!readInteger(last, to) || to < from || to > pageCount) {
        return common::makeError(common::ErrorCode::kInvalidArgument,
                                 std::string(kLastPageMessage));
    }
    return std::pair<std::int32_t, std::int32_t>{from, to};
}

std::string defaultExportName(const std::tm& t) {
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets: tm_mon 0 prints as 01.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

fs::path pdfNameFor(const fs::path& chosen) {
    fs::path name = chosen;
    // A name without an extension gets ".pdf" added: "report" and "report.txt" both become
    // "report.pdf".
    name.replace_extension(".pdf");
    return name;
}

}  // namespace vellumark::exporting
