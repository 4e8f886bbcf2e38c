/*
 * Carries out one print request on a PrintDevice. PrintRun chooses pages by scope (current page,
 * search hits, a range or all) and can print notes as separate text jobs. Each page is read as
 * whole page text or as display lines, then sent as text lines, a drawn page or an image page. The
 * flags `textJobOpen_` and `documentOpen_` let closeOpenOutput end any open output before another
 * kind starts. A device failure aborts the device and stops the run, while an unreadable page is
 * reported, counted and skipped. printLine turns a marked line into bold and applies first-column
 * carriage control.
 */
#include "core/print/print_engine.h"

#include <algorithm>
#include <string>

#include "core/common/cp1252.h"
#include "core/render/page_lines.h"
#include "core/render/page_text.h"

namespace vellumark::print {
namespace {

// Report lines a hit-line selection can hold, as the system's line set did.
constexpr int kMaxSelectableHitLine = 255;

std::string_view withoutTrailingBlanks(std::string_view line) {
    // Only spaces count as trailing blanks; a line of spaces becomes empty.
    const std::size_t end = line.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

// Calls `each` with every CR LF (or LF) line of `text`, numbered from 1.
template <typename Each>
bool forEachTextLine(std::string_view text, Each&& each) {
    // A final line end adds no empty line: "a\r\nb\r\n" gives 1 "a" and 2 "b". Empty text calls
    // `each` never, and a false from `each` ends the walk.
    int number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!each(++number, line)) return false;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return true;
}

class PrintRun {
  public:
    // Notes before each page apply to every scope except the current page, whose note
    // runCurrentPage prints itself.
    PrintRun(PrintContext& context, const PrintRequest& request)
        : context_(context),
          request_(request),
          interaction_(context.interaction),
          device_(context.device),
          report133CC_(context.document.flags().report133CC),
          notePerPage_(request.notes && request.noteBeforeEachPage &&
                       request.scope != PrintScope::kCurrentPage) {}

    PrintResult run() {
        bool completed = false;
        switch (request_.scope) {
            case PrintScope::kCurrentPage:
                completed = runCurrentPage();
                break;
            case PrintScope::kSearch:
                completed = runSearch();
                break;
            case PrintScope::kRange:
            case PrintScope::kAll:
                completed = runRange();
                break;
        }
        // finishOutput runs only after the scope completed. A stopped scope returns the result
        // with the outcome stop() set.
        if (!completed || !finishOutput()) return result_;
        interaction_.showMessage(
            std::string(cancelled_ ? exporting::kCancelledMessage : kPrintEndMessage));
        result_.outcome = cancelled_ ? PrintOutcome::kCancelled : PrintOutcome::kFinished;
        return result_;
    }

  private:
    bool stop(const std::string& message) {
        // An empty message stops without showing anything, as when the printer choice is
        // dismissed.
        if (!message.empty()) interaction_.showMessage(message);
        result_.outcome = PrintOutcome::kStopped;
        return false;
    }

    // A printer failure: nothing more is sent, and the person learns how far it got.
    bool printerFailed(const common::Error& error) {
        // Clearing both flags keeps closeOpenOutput from ending output that abort already dropped.
        // The message ends like "Páginas enviadas à impressora: 3".
        device_.abort();
        textJobOpen_ = false;
        documentOpen_ = false;
        redisplay();
        return stop(error.message +
                    "\nPáginas enviadas à impressora: " + std::to_string(result_.pagesPrinted));
    }

    bool finishOutput() {
        if (!context_.finishOutput) return true;
        if (auto finished = context_.finishOutput(); !finished) {
            device_.abort();
            return stop(finished.error().message);
        }
        return true;
    }

    bool sent(const common::Status& status) {
        return status ? true : printerFailed(status.error());
    }

    // With no chooser set, the printer counts as chosen.
    bool choosePrinter() { return !context_.choosePrinter || context_.choosePrinter(); }

    void redisplay() {
        if (context_.redisplay) context_.redisplay(request_.currentPage);
    }

    bool runCurrentPage() {
        if (!choosePrinter()) return stop("");
        const std::int32_t page = request_.currentPage;
        if (request_.notes && !printNote(page)) return false;
        // The window's page text goes out as one text job, with carriage control per report flag.
        // Otherwise the page prints as in any scope and is closed at once.
        if (request_.mode == PrintMode::kText && context_.shownPageText) {
            if (!beginTextJob()) return false;
            const bool printed = forEachTextLine(*context_.shownPageText, [&](int, auto line) {
                return sent(printLine(device_, withoutTrailingBlanks(line), report133CC_));
            });
            if (!printed || !endTextJob()) return false;
            ++result_.pagesPrinted;
        } else if (!printPage(page, nullptr) || !closeOpenOutput()) {
            return false;
        }
        redisplay();
        return true;
    }

    bool runSearch() {
        exporting::HitList* hits = context_.hits;
        if (hits == nullptr || hits->count() == 0) return stop(std::string(kNoSearchMessage));
        // Hit-line printing is refused in form mode before any printer is chosen.
        if (context_.formMode && request_.onlyHitLines) {
            return stop(std::string(kHitLinesInFormModeMessage));
        }
        // With a run state the printer is chosen once and the flag persists, so later search
        // prints skip the choice.
        if (context_.runState == nullptr || !context_.runState->printerChosen) {
            if (!choosePrinter()) return stop("");
            if (context_.runState != nullptr) context_.runState->printerChosen = true;
        }
        const std::int64_t count = hits->count();
        interaction_.progress(0, count);
        for (std::int64_t i = 1; i <= count && !cancelled_; ++i) {
            auto record = hits->record(i);
            if (!record) {
                if (!closeOpenOutput()) return false;
                redisplay();
                return stop(std::string(kSeekErrorMessage));
            }
            // Empty records are skipped. A failed lookup closes what is open and stops with
            // kSeekErrorMessage.
            if (*record && !printPage((*record)->page, &**record)) return false;
            interaction_.progress(i, count);
            if (interaction_.keepResponsiveAndCheckCancel()) cancelled_ = true;
        }
        if (!closeOpenOutput()) return false;
        redisplay();
        interaction_.progress(0, 0);
        return true;
    }

    bool runRange() {
        std::int32_t first = 1;
        std::int32_t last = context_.document.Paginas();
        if (request_.scope == PrintScope::kRange) {
            auto range = exporting::pageRangeFromEdits(request_.firstPage, request_.lastPage,
                                                       context_.document.Paginas());
            if (!range) return stop(range.error().message);
            first = range->first;
            last = range->second;
        }
        if (!choosePrinter()) return stop("");
        // 64-bit so the count cannot overflow: first 3 and last 7 give 5, and progress reports
        // page-first+1.
        const std::int64_t total = std::int64_t{last} - first + 1;
        interaction_.progress(0, total);
        if (request_.notes && !request_.noteBeforeEachPage) {
            // Every note goes out before the first page; cancel waits for the pages.
            for (std::int32_t page = first; page <= last; ++page) {
                if (!printNote(page)) return false;
            }
        }
        for (std::int32_t page = first; page <= last && !cancelled_; ++page) {
            if (!printPage(page, nullptr)) return false;
            interaction_.progress(page - first + 1, total);
            if (interaction_.keepResponsiveAndCheckCancel()) cancelled_ = true;
        }
        if (!closeOpenOutput()) return false;
        redisplay();
        interaction_.progress(0, 0);
        return true;
    }

    bool printNote(std::int32_t page) {
        if (!context_.noteLines) return true;
        const std::vector<std::string> note = context_.noteLines(page);
        if (note.empty()) return true;
        // The note is a document of its own: pages printed so far close theirs first.
        if (!closeOpenOutput() || !beginTextJob()) return false;
        const std::string heading = common::utf8ToCp1252(kNoteHeading) + std::to_string(page);
        if (!sent(device_.printTextLine(heading, false)) ||
            !sent(device_.printTextLine("", false))) {
            return false;
        }
        for (const std::string& line : note) {
            const std::string text = "   " + common::utf8ToCp1252(line);
            if (!sent(device_.printTextLine(withoutTrailingBlanks(text), false))) return false;
        }
        return endTextJob();
    }

    // False when the print stopped (its message shown). A page that does not read shows its
    // message and is left out.
    bool printPage(std::int32_t page, const exporting::HitPage* hit) {
        // The page is shown before its note and before it is read.
        if (context_.showPage) context_.showPage(page);
        if (notePerPage_ && !printNote(page)) return false;
        const bool hitLines = hit != nullptr && request_.onlyHitLines;
        const bool text = request_.mode == PrintMode::kText || hitLines;
        // The current page keeps the window's lines; every other scope prints the page as
        // stored, whole.
        const bool wholePage = text && request_.scope != PrintScope::kCurrentPage;
        // Returning true for a page that did not read lets the run go on to the next one.
        const bool read = wholePage ? readWholePage(page, hitLines) : readDisplayLines(page);
        if (!read) return true;
        bool printed = false;
        if (wholePage) {
            printed = printPageText(hitLines ? hit : nullptr);
        } else if (text) {
            printed = printDisplayLines();
        } else if (request_.mode == PrintMode::kGraphic) {
            // A graphic page is a document of its own; image pages share documents through
            // nextImagePage.
            printed = beginDocument() && sent(device_.drawPage(layout(page))) && endDocument();
        } else {
            printed = nextImagePage() && printPageImage(page);
        }
        if (printed) ++result_.pagesPrinted;
        return printed;
    }

    // False when the page is left out, its message shown.
    bool pageLeftOut(const common::Status& read) {
        // Returns true when the read failed, meaning the page is left out.
        if (read) return false;
        interaction_.showMessage(read.error().message);
        ++result_.pageErrors;
        return true;
    }

    // Hit lines of a report with carriage control are taken as stored, the control still in
    // their first column, and numbered so.
    bool readWholePage(std::int32_t page, bool hitLines) {
        const render::PageTextForm form = hitLines && report133CC_
                                              ? render::PageTextForm::kStored
                                              : render::PageTextForm::kConverted;
        const render::PageTextOptions options =
            render::pageTextOptionsFor(context_.document.flags(), context_.blocker, form);
        return !pageLeftOut(
            render::readPageText(context_.document, page, options, scratch_, pageText_));
    }

    bool readDisplayLines(std::int32_t page) {
        const render::DisplayLineOptions options =
            render::displayLineOptionsFor(context_.document.flags(), context_.blocker);
        if (pageLeftOut(render::readPageLines(context_.document, page, options, scratch_, lines_)))
            return false;
        // The message is shown, but the page still prints with the lines read.
        if (lines_.lineLimitExceeded) {
            interaction_.showMessage(std::string(render::kLineLimitMessage));
        }
        return true;
    }

    bool printPageText(const exporting::HitPage* hit) {
        // With hit lines every page goes into one document, else each page is a document.
        if (!textJobOpen_ && !beginTextJob()) return false;
        // Carriage control is applied only to hit lines, which keep their control column in stored
        // form.
        const bool rules = report133CC_ && hit != nullptr;
        for (std::size_t i = 0; i < pageText_.lineCount(); ++i) {
            const int lineNumber = static_cast<int>(i) + 1;
            // A line numbered above 255, or absent from the hit's lines, is skipped.
            if (hit != nullptr &&
                (lineNumber > kMaxSelectableHitLine ||
                 std::find(hit->lines.begin(), hit->lines.end(), lineNumber) == hit->lines.end())) {
                continue;
            }
            if (!sent(printLine(device_, withoutTrailingBlanks(pageText_.line(i)), rules)))
                return false;
        }
        // With hits the job stays open for the next hit page; runSearch closes it through
        // closeOpenOutput.
        return hit != nullptr || endTextJob();
    }

    // The current page without the window's page text: its masked display lines.
    bool printDisplayLines() {
        if (!beginTextJob()) return false;
        for (int i = 0; i < lines_.lineCount(); ++i) {
            const std::string_view line = withoutTrailingBlanks(lines_.ArrPag[i].LinhaRel);
            if (!sent(printLine(device_, line, false))) return false;
        }
        return endTextJob();
    }

    bool printPageImage(std::int32_t page) {
        std::optional<annotations::Bitmap> overlay;
        if (context_.drawing) overlay = context_.drawing(page);
        return sent(device_.drawPageImage(layout(page), overlay ? &*overlay : nullptr));
    }

    render::Page layout(std::int32_t page) {
        // Uses `lines_`, so it must follow readDisplayLines for the same page.
        if (context_.layout) return context_.layout(page, lines_);
        std::optional<render::FindMark> noMark;
        return render::buildGraphicPage(lines_, context_.graphic, noMark).page;
    }

    // Image pages share documents of at most kImagePagesPerDocument pages.
    bool nextImagePage() {
        if (!documentOpen_) return beginDocument();
        // When the device's page number is a multiple of kImagePagesPerDocument, the document ends
        // and a new one starts for the next page.
        if (device_.pageNumber() % kImagePagesPerDocument == 0) {
            return endDocument() && beginDocument();
        }
        return sent(device_.newPage());
    }

    bool beginTextJob() {
        if (!sent(device_.beginTextJob())) return false;
        textJobOpen_ = true;
        return true;
    }

    bool endTextJob() {
        // The flag is cleared before the call so a failed end is not retried. A document is
        // counted only when the end succeeds.
        textJobOpen_ = false;
        if (!sent(device_.endTextJob())) return false;
        ++result_.documents;
        return true;
    }

    bool beginDocument() {
        if (!sent(device_.beginDocument())) return false;
        documentOpen_ = true;
        return true;
    }

    bool endDocument() {
        documentOpen_ = false;
        if (!sent(device_.endDocument())) return false;
        ++result_.documents;
        return true;
    }

    bool closeOpenOutput() {
        // An open text job is ended before an open document.
        if (textJobOpen_ && !endTextJob()) return false;
        return !documentOpen_ || endDocument();
    }

    PrintContext& context_;
    const PrintRequest& request_;
    common::Interaction& interaction_;
    PrintDevice& device_;
    const bool report133CC_;
    const bool notePerPage_;  // each page's note right before it (the current page's always is)
    PrintResult result_;
    std::string scratch_;
    render::PageDisplayLines lines_;
    render::PageText pageText_;
    bool cancelled_ = false;
    bool textJobOpen_ = false;
    bool documentOpen_ = false;
};

}  // namespace

PrintResult runPrint(PrintContext& context, const PrintRequest& request) {
    // Each call builds a fresh PrintRun; only the context's run state carries over between calls.
    return PrintRun(context, request).run();
}

common::Status printLine(PrintDevice& device, std::string_view line, bool report133CC) {
    if (line.empty()) return device.printTextLine("", false);
    // The mark is stripped before the carriage control is read. With carriage control the first
    // character is replaced by a space, which keeps the columns. "0TOTAL" prints a blank line and
    // then " TOTAL"; a '-' adds a blank line after; any other control prints only the line.
    const bool bold = line.front() == render::kMarkedLinePrefix;
    if (bold) line.remove_prefix(1);
    std::string text(line);
    char control = ' ';
    if (report133CC && !text.empty()) {
        control = text.front();
        text.front() = ' ';
        if (control == '0') {
            if (auto blank = device.printTextLine("", false); !blank) return blank;
        }
    }
    if (auto printed = device.printTextLine(text, bold); !printed) return printed;
    if (control == '-') return device.printTextLine("", false);
    return common::Ok{};
}

}  // namespace vellumark::print
