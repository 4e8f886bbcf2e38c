#include "core/export/extraction.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "core/export/extract_records.h"
#include "core/export/filter_set.h"
#include "core/export/output_file.h"
#include "core/render/display_lines.h"
#include "core/render/page_lines.h"

namespace vellumark::exporting {
namespace {

namespace fs = std::filesystem;

// The stop button is looked at this often inside a page, and after every page.
constexpr int kLinesBetweenStopChecks = 64;
constexpr int kAllLines = 99999;

// A page's display lines travel from the worker that laid them out in RangePage::text: one
// byte for the line limit, then every line as a 4-byte length and its bytes. Only the texts
// are laid out: the records read nothing else of a line.
common::Status packPageLines(store::RangePage& page, const render::DisplayLineOptions& options) {
    thread_local render::DisplayLineTexts lines;
    render::buildDisplayLineTexts(page.bytes, options, lines);
    if (lines.budgetExceeded) {
        return common::makeError(common::ErrorCode::kFormat, render::pageBudgetMessage(page.page));
    }
    std::string& text = page.text;
    text.clear();
    text += lines.lineLimitExceeded ? '\1' : '\0';
    for (int i = 0; i < lines.lineCount; ++i) {
        const std::string& line = lines.lines[static_cast<std::size_t>(i)];
        // A slot no carriage return ended is not a line of the page. It is the only empty
        // one: without search marks every ended line is padded to the report width.
        if (line.empty()) continue;
        const auto size = static_cast<std::uint32_t>(line.size());
        char length[sizeof size];
        std::memcpy(length, &size, sizeof size);
        text.append(length, sizeof size).append(line);
    }
    return common::Ok{};
}

bool unpackPageLines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    const bool limitExceeded = !text.empty() && text.front() == '\1';
    if (!text.empty()) text.remove_prefix(1);
    std::uint32_t size = 0;
    while (text.size() >= sizeof size) {
        std::memcpy(&size, text.data(), sizeof size);
        text.remove_prefix(sizeof size);
        lines.push_back(text.substr(0, size));
        text.remove_prefix(std::min<std::size_t>(size, text.size()));
    }
    return limitExceeded;
}

class ExtractionRun {
  public:
    ExtractionRun(ExtractionContext& context, const ExtractionRequest& request)
        : context_(context), request_(request), interaction_(context.interaction) {}

    ExtractionResult run() {
        if (context_.hasBlockingRules) return stop(std::string(kExtractionBlockedMessage));
        auto fields = ExtractFields::prepare(request_.script);
        if (!fields) return stop(fields.error().message);
        if (!readRanges() || !openOutput()) return result_;

        RecordBuilder builder(*fields);
        if (request_.script.header && !write(fields->header() + "\r\n")) return result_;
        walkPages(builder, fields->recordPerPage());
        if (stopped_) return result_;
        if (auto closed = output_->close(); !closed) return stop(closed.error().message);
        output_.reset();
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
    ExtractionResult stop(const std::string& message) {
        if (!message.empty()) interaction_.showMessage(message);
        stopped_ = true;
        result_.outcome = ExtractionOutcome::kStopped;
        return result_;
    }

    bool readRanges() {
        const ExtractScript& script = request_.script;
        const std::int32_t pageCount = context_.document.Paginas();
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
        // Lines before the first cannot hold a record; a first line below 1 would walk
        // billions of them.
        if (!readInteger(script.firstLine, firstLine_) || firstLine_ < 1) {
            return stop(std::string(kFirstLineMessage)), false;
        }
        if (script.lastLine.starts_with('*')) {
            lastLine_ = kAllLines;
        } else if (!readInteger(script.lastLine, lastLine_)) {
            return stop(std::string(kLastLineMessage)), false;
        }
        return true;
    }

    bool openOutput() {
        if (request_.toStandardOutput) {
            output_ = std::make_unique<OutputFile>(OutputFile::standardOutput());
            return true;
        }
        OpenMode mode = OpenMode::kCreate;
        std::error_code error;
        if (fs::exists(fs::symlink_status(request_.output, error))) {
            switch (request_.existingFile) {
                case ExistingFilePolicy::kAsk:
                    switch (interaction_.askYesNoCancel(std::string(kReplaceOrAppendQuestion))) {
                        case common::Answer::kYes:
                            mode = OpenMode::kReplace;
                            break;
                        case common::Answer::kNo:
                            mode = OpenMode::kAppend;
                            break;
                        case common::Answer::kCancel:
                            result_.outcome = ExtractionOutcome::kCancelled;
                            return false;
                    }
                    break;
                case ExistingFilePolicy::kReplace:
                    mode = OpenMode::kReplace;
                    break;
                case ExistingFilePolicy::kAppend:
                    mode = OpenMode::kAppend;
                    break;
                case ExistingFilePolicy::kRefuse:
                    return stop(std::string(kExistingFileMessage)), false;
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

    void walkPages(RecordBuilder& builder, bool recordPerPage) {
        const render::DisplayLineOptions options =
            render::displayLineOptionsFor(context_.document.flags(), context_.blocker);
        store::PageRangeOptions reading;
        reading.threads = request_.threads;
        reading.prepare = [&options](store::RangePage& page) {
            return packPageLines(page, options);
        };
        const std::int64_t total = std::int64_t{pages_.second} - pages_.first + 1;
        std::vector<std::string_view> lines;
        std::string chunk;
        store::readPageRange(
            context_.document, pages_.first, pages_.second, reading, [&](store::RangePage& page) {
                if (!page.status) {
                    interaction_.showMessage(page.status.error().message);
                    ++result_.pageErrors;
                } else {
                    if (unpackPageLines(page.text, lines)) {
                        interaction_.showMessage(std::string(render::kLineLimitMessage));
                    }
                    chunk.clear();
                    extractPage(builder, page.page, lines, chunk);
                    if (recordPerPage) chunk += "\r\n";
                    if (!write(chunk)) return false;
                }
                interaction_.progress(page.page - pages_.first + 1, total);
                if (!stopped_ && !cancelled_ && interaction_.keepResponsiveAndCheckCancel()) {
                    cancelled_ = true;
                }
                return !stopped_ && !cancelled_;
            });
    }

    void extractPage(RecordBuilder& builder, std::int32_t page,
                     const std::vector<std::string_view>& lines, std::string& chunk) {
        const int last = std::min(static_cast<int>(lines.size()), lastLine_);
        for (int line = firstLine_; line <= last; ++line) {
            if (auto added = builder.addLine(lines, line, chunk); !added) {
                // What was written before stays; the record that failed is not written.
                stop(added.error().message + " (página " + std::to_string(page) + ", linha " +
                     std::to_string(line) + ")");
                return;
            }
            if ((line - firstLine_ + 1) % kLinesBetweenStopChecks == 0 &&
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

ExtractionResult runExtraction(ExtractionContext& context, const ExtractionRequest& request) {
    return ExtractionRun(context, request).run();
}

}  // namespace vellumark::exporting
