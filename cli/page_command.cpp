#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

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

// Standard output in large blocks, straight to the descriptor: pages pass through once.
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

    void write(const std::string& text) {
        buffer_ += text;
        if (buffer_.size() >= kBlock) flush();
    }

    bool flush() {
        for (std::size_t done = 0; done < buffer_.size() && !error_;) {
            ssize_t n = ::write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                error_ = errno;
            else
                done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
        return error_ == 0;
    }

    int error() const { return error_; }

  private:
    static constexpr std::size_t kBlock = std::size_t{256} * 1024;
    static constexpr std::size_t kPipeBytes = std::size_t{1024} * 1024;
    std::string buffer_;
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
                             out.write(page.text);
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
