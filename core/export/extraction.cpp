/*
 * Runs one extraction. The script's fields are prepared and its page and line boxes read before
 * any output is opened. The page-range reader then encodes each page's lines on worker threads,
 * and the calling thread turns that encoded text into records, page by page in order, writing them
 * through a buffered OutputFile. ExtractionRun holds the state every step consults: the ranges,
 * the open output and the stopped and cancelled flags. A stop shows its message and ends as
 * kStopped; a cancel still closes the output normally and ends as kCancelled, keeping what was
 * written.
 */
#include "core/export/extraction.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "core/common/output_path.h"
#include "core/export/extract_records.h"
#include "core/export/filter_set.h"
#include "core/export/output_file.h"
#include "core/render/page_lines.h"

namespace vellumark::exporting {
namespace {

namespace fs = std::filesystem;

// The stop button is looked at this often inside a page, and after every page.
constexpr int kLinesBetweenStopChecks = 64;
// Stands for a last line of "*": larger than any page's line count, so the encoding loop ends at
// the page's own last line.
constexpr int kAllLines = 99999;

// On a worker: the page text as stored, then every line of the range encoded for the records,
// so the calling thread only puts records together in order.
common::Status encodePage(store::RangePage& page, const render::PageTextOptions& options,
                          const ExtractFields& fields, int firstLine, int lastLine) {
    // Kept per worker thread and reused from page to page, so each worker can keep the storage of
    // earlier pages instead of building it anew for every page.
    thread_local render::PageText lines;
    thread_local std::vector<std::string_view> texts;
    render::buildPageText(page.bytes, options, lines);
    // A page whose decoded text passes the budget fails alone; its status reaches the calling
    // thread, which shows the message, counts the page and goes on.
    if (lines.budgetExceeded()) {
        return common::makeError(common::ErrorCode::kFormat,
                                 store::decodedPageBudgetMessage(page.page));
    }
    texts.clear();
    for (std::size_t i = 0; i < lines.lineCount(); ++i) texts.push_back(lines.line(i));
    // The encoded lines replace the stored page text, and the calling thread later reads them from
    // page.text in extractPage.
    std::string& text = page.text;
    text.clear();
    LineEncoder encoder(fields);
    const int last = std::min(static_cast<int>(texts.size()), lastLine);
    for (int line = firstLine; line <= last; ++line) encoder.encode(texts, line, text);
    return common::Ok{};
}

// The line boxes as a run reads them.
common::Result<std::pair<int, int>> lineRange(const ExtractScript& script) {
    int first = 0;
    int last = kAllLines;
    // Lines before the first cannot hold a record; a first line below 1 would walk billions
    // of them.
    if (!readInteger(script.firstLine, first) || first < 1) {
        return common::makeError(common::ErrorCode::kInvalidArgument,
                                 std::string(kFirstLineMessage));
    }
    // Only the first character is looked at, so any text starting with "*" means every line;
    // otherwise readInteger must take the whole text, which refuses trailing blanks.
    if (!script.lastLine.starts_with('*') && !readInteger(script.lastLine, last)) {
        return common::makeError(common::ErrorCode::kInvalidArgument,
                                 std::string(kLastLineMessage));
    }
    return std::pair{first, last};
}

class ExtractionRun {
  public:
    ExtractionRun(ExtractionContext& context, const ExtractionRequest& request)
        : context_(context), request_(request), interaction_(context.interaction) {}

    ExtractionResult run() {
        // The order matters: blocking rules, fields, ranges and only then the output, so a refused
        // script never creates or truncates the file.
        if (context_.hasBlockingRules) return stop(std::string(kExtractionBlockedMessage));
        auto fields = ExtractFields::prepare(request_.script);
        if (!fields) return stop(fields.error().message);
        // openOutput can also end as a cancel when the person declines the existing-file question;
        // result_ then already holds kCancelled and no message is shown.
        if (!readRanges() || !openOutput()) return result_;

        RecordBuilder builder(*fields);
        // The header line comes before any page, and a failed write stops the run before any page
        // is read.
        if (request_.script.header && !write(fields->header() + "\r\n")) return result_;
        walkPages(builder, *fields);
        // A stop inside walkPages has shown its message already; the OutputFile destructor then
        // closes the file, keeping the bytes written so far.
        if (stopped_) return result_;
        // Closing flushes the last buffered bytes, so a full disk can still show up here and turn
        // the run into kStopped.
        if (auto closed = output_->close(); !closed) return stop(closed.error().message);
        output_.reset();
        // A cancel closes the file first, so the records written before the cancel check are kept.
        if (cancelled_) {
            interaction_.showMessage(std::string(kCancelledMessage));
            result_.outcome = ExtractionOutcome::kCancelled;
            return result_;
        }
        result_.outcome = ExtractionOutcome::kFinished;
        if (request_.announceEnd) interaction_.showMessage(std::string(kExtractionEndMessage));
        return result_;
    }

  private:
    // Returns result_ so that run can end with return stop(...); the boolean helpers use the comma
    // form to return false after it. An empty message stops without showing anything.
    ExtractionResult stop(const std::string& message) {
        if (!message.empty()) interaction_.showMessage(message);
        stopped_ = true;
        result_.outcome = ExtractionOutcome::kStopped;
        return result_;
    }

    bool readRanges() {
        const ExtractScript& script = request_.script;
        const std::int32_t pageCount = context_.document.Paginas();
        // A request's own page pair goes through pageRangeFromEdits as text, so it is checked like
        // the script's edits. A last page starting with "*" becomes the document's page count,
        // e.g. 240 for a 240-page report.
        common::Result<std::pair<std::int32_t, std::int32_t>> pages =
            request_.pages
                ? pageRangeFromEdits(std::to_string(request_.pages->first),
                                     std::to_string(request_.pages->second), pageCount)
                : pageRangeFromEdits(script.firstPage,
                                     script.lastPage.starts_with('*') ? std::to_string(pageCount)
                                                                      : script.lastPage,
                                     pageCount);
        if (!pages) return stop(pages.error().message), false;
        pages_ = *pages;
        auto lines = lineRange(script);
        if (!lines) return stop(lines.error().message), false;
        std::tie(firstLine_, lastLine_) = *lines;
        return true;
    }

    bool openOutput() {
        if (request_.toStandardOutput) {
            // Standard output is not owned, so the later close flushes the buffer but leaves
            // descriptor 1 open.
            output_ = std::make_unique<OutputFile>(OutputFile::standardOutput());
            return true;
        }
        OpenMode mode = OpenMode::kCreate;
        // A failed check means the path cannot simply be created; the request's policy then
        // chooses the open mode, and kRefuse passes on the check's own message.
        if (const common::Status free = common::checkOutputPath(request_.output, false); !free) {
            switch (request_.existingFile) {
                case ExistingFilePolicy::kAsk: {
                    const std::optional<OpenMode> answer = askReplaceOrAppend(interaction_);
                    // Declining is a cancel, not a stop: no message is shown and nothing is
                    // created.
                    if (!answer) {
                        result_.outcome = ExtractionOutcome::kCancelled;
                        return false;
                    }
                    mode = *answer;
                    break;
                }
                case ExistingFilePolicy::kReplace:
                    mode = OpenMode::kReplace;
                    break;
                case ExistingFilePolicy::kAppend:
                    mode = OpenMode::kAppend;
                    break;
                case ExistingFilePolicy::kRefuse:
                    return stop(free.error().message), false;
            }
        }
        auto opened = OutputFile::open(request_.output, mode);
        if (!opened) return stop(opened.error().message), false;
        output_ = std::make_unique<OutputFile>(std::move(*opened));
        return true;
    }

    bool write(std::string_view bytes) {
        if (auto written = output_->write(bytes); !written) {
            return stop(written.error().message), false;
        }
        return true;
    }

    void walkPages(RecordBuilder& builder, const ExtractFields& fields) {
        const render::PageTextOptions options =
            render::pageTextOptionsFor(context_.document.flags(), context_.blocker);
        store::PageRangeOptions reading;
        reading.threads = request_.threads;
        // Runs on worker threads and reads firstLine_ and lastLine_, which readRanges sets before
        // any page is read and nothing changes afterwards.
        reading.prepare = [&options, &fields, this](store::RangePage& page) {
            return encodePage(page, options, fields, firstLine_, lastLine_);
        };
        // Counted in 64 bits: the range 1 to 2 147 483 647 has one page more than an int32 holds.
        const std::int64_t total = std::int64_t{pages_.second} - pages_.first + 1;
        std::string chunk;
        store::readPageRange(
            context_.document, pages_.first, pages_.second, reading, [&](store::RangePage& page) {
                // A failed page is reported and counted in pageErrors but does not stop the run.
                if (!page.status) {
                    interaction_.showMessage(page.status.error().message);
                    ++result_.pageErrors;
                } else {
                    std::string_view encoded = page.text;
                    chunk.clear();
                    // The records in chunk are written even when extractPage stopped or was
                    // cancelled part-way, so the records completed before that point reach the
                    // file.
                    extractPage(builder, page.page, encoded, chunk);
                    // With one record per page, that record is ended here, after all the page's
                    // lines have gone into it.
                    if (fields.recordPerPage()) chunk += "\r\n";
                    if (!write(chunk)) return false;
                }
                interaction_.progress(page.page - pages_.first + 1, total);
                // Checked after every page as well as every 64 lines, so even pages with few lines
                // let the person stop; a stop or cancel already set skips the check.
                if (!stopped_ && !cancelled_ && interaction_.keepResponsiveAndCheckCancel()) {
                    cancelled_ = true;
                }
                return !stopped_ && !cancelled_;
            });
    }

    void extractPage(RecordBuilder& builder, std::int32_t page, std::string_view encoded,
                     std::string& chunk) {
        // Each call takes one encoded line off the front of encoded and reports its line number in
        // line; the loop ends once the page's encoded text is used up.
        for (int count = 1; !encoded.empty(); ++count) {
            int line = 0;
            if (auto added = builder.addEncodedLine(encoded, line, chunk); !added) {
                // What was written before stays; the record that failed is not written.
                stop(added.error().message + " (página " + std::to_string(page) + ", linha " +
                     std::to_string(line) + ")");
                return;
            }
            if (count % kLinesBetweenStopChecks == 0 &&
                interaction_.keepResponsiveAndCheckCancel()) {
                cancelled_ = true;
                return;
            }
        }
    }

    ExtractionContext& context_;
    const ExtractionRequest& request_;
    common::Interaction& interaction_;
    ExtractionResult result_;
    std::unique_ptr<OutputFile> output_;
    std::pair<std::int32_t, std::int32_t> pages_{1, 1};
    int firstLine_ = 1;
    int lastLine_ = kAllLines;
    bool stopped_ = false;
    bool cancelled_ = false;
};

}  // namespace

// Checks a script without a document: its fields, page edits and line edits as a run reads them,
// but with the largest int32 as page count so no report size refuses it.
common::Status checkScript(const ExtractScript& script) {
    if (auto fields = ExtractFields::prepare(script); !fields) return fields.error();
    // A last page "*" fits any report; a number is checked against the first page only.
    const std::string& last = script.lastPage.starts_with('*') ? script.firstPage : script.lastPage;
    auto pages =
        pageRangeFromEdits(script.firstPage, last, std::numeric_limits<std::int32_t>::max());
    if (!pages) return pages.error();
    if (auto lines = lineRange(script); !lines) return lines.error();
    return common::Ok{};
}

ExtractionResult runExtraction(ExtractionContext& context, const ExtractionRequest& request) {
    return ExtractionRun(context, request).run();
}

}  // namespace vellumark::exporting
