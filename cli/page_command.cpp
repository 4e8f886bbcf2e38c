#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "cli/cli_interaction.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_report.h"
#include "cli/page_range.h"
#include "cli/usage_error.h"
#include "core/common/cp1252.h"
#include "core/render/page_lines.h"
#include "core/store/page_decoder.h"
#include "core/store/page_range_reader.h"

namespace vellumark::cli {

namespace {

// Standard output in large blocks, straight to the descriptor. Page texts are taken over
// whole and written together with one gathered write, so the text is never copied on the
// way out; the strings given back in exchange keep their room for the next pages.
class BlockOutput {
  public:
    BlockOutput() {
        // A reader on the other end of a pipe of a few pages puts us to sleep many times a
        // block; a pipe that holds a few blocks lets both sides run. Where the system refuses,
        // the pipe stays as it was.
        struct stat target {};
        if (::fstat(STDOUT_FILENO, &target) == 0 && S_ISFIFO(target.st_mode) &&
            ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ) < static_cast<int>(kPipeBytes)) {
            ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(kPipeBytes));
        }
    }
    ~BlockOutput() { flush(); }

    // Takes `text` over; `text` gets the string of an earlier page in return, text and all:
    // the next page is decoded over it, and a string that keeps its length is not filled
    // with zeros first.
    void take(std::string& text) {
        if (text.empty()) return;
        if (held_ == texts_.size()) texts_.emplace_back();
        std::string& kept = texts_[held_++];
        kept.swap(text);
        bytes_ += kept.size();
        if (bytes_ >= kBlock || held_ == kMaxTexts) flush();
    }

    bool flush() {
        std::vector<iovec> parts;
        parts.reserve(held_);
        for (std::size_t i = 0; i < held_; ++i)
            parts.push_back({texts_[i].data(), texts_[i].size()});
        for (std::size_t next = 0; next < parts.size() && !error_;) {
            const auto count =
                static_cast<int>(std::min<std::size_t>(parts.size() - next, kMaxTexts));
            ssize_t n = ::writev(STDOUT_FILENO, &parts[next], count);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error_ = errno;
                break;
            }
            // A short write leaves the rest of a part, or whole parts, to go.
            for (auto left = static_cast<std::size_t>(n); left > 0;) {
                const std::size_t step = std::min(left, parts[next].iov_len);
                parts[next].iov_base = static_cast<char*>(parts[next].iov_base) + step;
                parts[next].iov_len -= step;
                left -= step;
                if (parts[next].iov_len == 0) ++next;
            }
            while (next < parts.size() && parts[next].iov_len == 0) ++next;
        }
        held_ = 0;
        bytes_ = 0;
        return error_ == 0;
    }

    int error() const { return error_; }

  private:
    static constexpr std::size_t kBlock = std::size_t{256} * 1024;
    static constexpr std::size_t kMaxTexts = 1024;  // what one gathered write takes
    static constexpr std::size_t kPipeBytes = std::size_t{1024} * 1024;
    std::vector<std::string> texts_;
    std::size_t held_ = 0;
    std::size_t bytes_ = 0;
    int error_ = 0;
};

}  // namespace

int runPage(const Arguments& args) {
    const CommandLine line(args, {{"--orig"}, {"--raw"}, {"--threads", true}}, 2);
    const bool orig = line.has("--orig");
    const bool raw = line.has("--raw");
    store::PageRangeOptions reading;
    if (const std::optional<std::string> text = line.value("--threads")) {
        auto threads = pageNumber(*text);
        requireUsage(threads || *text == "0",
                     "--threads takes a whole number, not '" + *text + "'");
        reading.threads = threads ? static_cast<unsigned>(std::min(*threads, 64)) : 0;
    }
    const std::optional<std::string> report = line.operand(0);
    const std::optional<std::string> pages = line.operand(1);
    requireUsage(report.has_value(), "missing REPORT");
    requireUsage(pages.has_value(), "missing the pages (N, FIRST-LAST or all)");
    // The syntax is checked before the report is opened.
    requireUsage(pageRange(*pages, std::numeric_limits<std::int32_t>::max()).has_value(),
                 "pages '" + *pages + "' are not N, FIRST-LAST or all (pages count from 1)");

    CliInteraction interaction;
    // The page as stored, or its bytes as they are, would carry blocked columns: while rules
    // apply they are refused like an export.
    auto opened = openReportForCommand(*report, interaction,
                                       orig || raw ? PageTextUse::kExported : PageTextUse::kShown);
    if (!opened) return kExitFailure;
    store::ReportDocument& document = opened->document;
    auto range = pageRange(*pages, document.Paginas());
    if (!pageIsInReport(range->second, document.Paginas(), interaction)) return kExitFailure;

    const store::ReportFlags flags = document.flags();
    const render::DisplayLineOptions options =
        render::displayLineOptionsFor(flags, opened->blocker);
    if (opened->blocker) {
        // The masked display lines, numbered as the window numbers them: what the screen
        // shows, and nothing else.
        reading.prepare = [&options](store::RangePage& page) -> common::Status {
            render::PageDisplayLines lines = render::buildDisplayLines(page.bytes, options);
            if (lines.budgetExceeded) {
                return common::makeError(common::ErrorCode::kFormat,
                                         render::pageBudgetMessage(page.page));
            }
            page.text = common::cp1252ToUtf8(lines.pageText);
            return common::Ok{};
        };
    } else {
        reading.prepare = [flags, orig, raw](store::RangePage& page) -> common::Status {
            thread_local std::string scratch;
            if (!store::decodePageText(page.bytes, flags.comprimeBrancos, flags.report133CC, orig,
                                       page.text, scratch)) {
                return common::makeError(common::ErrorCode::kFormat,
                                         store::decodedPageBudgetMessage(page.page));
            }
            if (!raw) page.text = common::cp1252ToUtf8(page.text);
            return common::Ok{};
        };
    }

    int status = kExitSuccess;
    BlockOutput out;
    store::readPageRange(document, range->first, range->second, reading,
                         [&](store::RangePage& page) {
                             // A page that cannot be read gives its message and no text.
                             if (!page.status) {
                                 interaction.showMessage(page.status.error().message);
                                 status = kExitFailure;
                             }
                             out.take(page.text);
                             return out.error() == 0;
                         });
    if (!out.flush()) {
        interaction.showMessage(std::string("Erro ao escrever a saída: ") +
                                std::strerror(out.error()));
        return kExitFailure;
    }
    return status;
}

}  // namespace vellumark::cli
