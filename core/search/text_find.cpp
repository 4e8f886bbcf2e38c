/*
 * Runs the "Localizar" text find. search and searchAll read the boxes through startAnew, then walk
 * asks a FindPageReader for the range's pages and calls searchPage on each. The consumer's return
 * value decides whether reading goes on. Between clicks the object keeps its place in firstPage_,
 * which advances as pages finish, and in lastOccurrence_, after which "Próxima" resumes.
 * documentPageReader screens and lays out report pages on workers; pageByPageReader calls a given
 * function once per page.
 */
#include "core/search/text_find.h"

#include <algorithm>
#include <memory>

#include "core/render/page_lines.h"

namespace vellumark::search {
namespace {

// A whole number as typed in a box: optional blanks before, optional sign, digits.
std::optional<std::int32_t> wholeNumber(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return std::nullopt;
    bool negative = text[at] == '-' || text[at] == '+' ? text[at++] == '-' : false;
    // At most 10 digits keep the int64 accumulator from overflowing, and the int32 range is
    // checked afterwards. So "-2147483648" passes and "2147483648" does not.
    if (at == text.size() || text.size() - at > 10) return std::nullopt;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

common::Status pageTooLarge(std::int32_t page) {
    return common::makeError(common::ErrorCode::kFormat, render::pageBudgetMessage(page));
}

bool isStar(const std::string& box) {
    return box == "*";
}

}  // namespace

FindPageReader documentPageReader(store::ReportDocument& document,
                                  render::DisplayLineOptions options, unsigned threads,
                                  FindTarget target) {
    return [&document, options = std::move(options), threads, target = std::move(target)](
               std::int32_t first, std::int32_t last, const FindPageConsumer& consume) {
        const FindScreen screen(target, options);
        render::DisplayLineTexts lines;
        // A range reaching outside the report is read page by page, so each missing page reports
        // its own error and is still handed on.
        if (first < 1 || last > document.Paginas()) {
            // Pages the report does not have fail one by one with the reader's own message.
            std::string bytes;
            for (std::int32_t page = first; page <= last; ++page) {
                const common::Status status =
                    render::readPageLineTexts(document, page, options, bytes, lines);
                screen.linesMayHold(lines);
                if (!consume(page, status, lines)) return;
            }
            return;
        }
        store::PageRangeOptions reading;
        reading.threads = threads;
        // Screened and, when it may hold the text, laid out on the workers; the lines travel
        // in `text`, one '\n' after each (no display line holds one). A page left without
        // text is searched as one empty line, where a text that is not empty is never found.
        reading.prepare = [&screen, &options](store::RangePage& page) {
            // Per-worker buffers, reused across pages and calls, so layout does not allocate
            // afresh for every page.
            thread_local std::string scratch;
            thread_local render::DisplayLineTexts laidOut;
            // Cleared first, so every early return leaves the page without text, which the
            // consumer turns into one empty line.
            page.text.clear();
            if (!screen.needsLayout(page.bytes, scratch)) return common::Status(common::Ok{});
            render::buildDisplayLineTexts(page.bytes, options, laidOut);
            if (laidOut.budgetExceeded) return pageTooLarge(page.page);
            if (!screen.linesMayHold(laidOut)) return common::Status(common::Ok{});
            for (int i = 0; i < laidOut.lineCount; ++i) {
                page.text += laidOut.lines[static_cast<std::size_t>(i)];
                page.text += '\n';
            }
            return common::Status(common::Ok{});
        };
        store::readPageRange(document, first, last, reading, [&](store::RangePage& page) {
            // The same DisplayLineTexts is reused for every page: lineCount restarts at 0, the
            // strings keep their storage and the vector only grows.
            lines.lineCount = 0;
            std::string_view rest = page.text;
            for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
                 rest.remove_prefix(end + 1)) {
                const auto slot = static_cast<std::size_t>(lines.lineCount++);
                if (lines.lines.size() <= slot) lines.lines.resize(slot + 1);
                lines.lines[slot].assign(rest.substr(0, end));
            }
            if (lines.lineCount == 0) {
                lines.lineCount = 1;
                if (lines.lines.empty()) lines.lines.resize(1);
                lines.lines[0].clear();
            }
            return consume(page.page, page.status, lines);
        });
    };
}

FindPageReader pageByPageReader(
    std::function<common::Status(std::int32_t page, render::DisplayLineTexts& out)> read) {
    return [read = std::move(read)](std::int32_t first, std::int32_t last,
                                    const FindPageConsumer& consume) {
        render::DisplayLineTexts lines;
        for (std::int32_t page = first; page <= last; ++page) {
            const common::Status status = read(page, lines);
            if (!consume(page, status, lines)) return;
        }
    };
}

bool TextFind::searchPage(const render::DisplayLineTexts& lines, std::int32_t startLine,
                          const std::string& wanted, FindOutcome& found) const {
    const std::int32_t lineCount = lines.lineCount;
    // The last line is the "Linha Final" box clamped to the page's line count. A startLine past
    // it, or a last line below 1, searches nothing.
    const std::int32_t last = std::min(lastLine_.value_or(lineCount), lineCount);
    for (std::int32_t line = startLine; line <= last; ++line) {
        const std::string& text = lines.lines[static_cast<std::size_t>(line - 1)];
        std::size_t at = std::string::npos;
        // With a column, the text must start exactly there and fit inside the line: column 5 and
        // "AB" match in "xxxxAB". An empty text matches at that column on every line, even past
        // the line's end.
        if (column_) {
            auto from = static_cast<std::size_t>(*column_ - 1);
            if (wanted.empty() ||
                (from <= text.size() && text.compare(from, wanted.size(), wanted) == 0 &&
                 from + wanted.size() <= text.size())) {
                at = from;
            }
        } else if (!wanted.empty()) {
            at = text.find(wanted);
        }
        if (at == std::string::npos) continue;
        // The column becomes 1-based and the line a 0-based index; position and page stay 0 for
        // walk to fill.
        found = {FindOutcome::Kind::kFound,      {}, 0, 0, line - 1, static_cast<int>(at) + 1,
                 static_cast<int>(wanted.size())};
        return true;
    }
    return false;
}

bool splitRange(const std::string& text, std::string& first, std::string& last) {
    // The search starts at index 1, so a leading minus belongs to the first bound. "-3-5" gives
    // "-3" and "5", and "5--2" gives "5" and "-2".
    std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) return false;
    first = text.substr(0, dash);
    last = text.substr(dash + 1);
    return true;
}

FindOutcome TextFind::search(const FindBoxes& boxes, bool fresh, std::int32_t pageCount,
                             const std::vector<TgRegPsq>* hitPages, const FindPageReader& readPage,
                             common::Interaction& interaction) {
    // Without a restart or a fresh click, a range already passed answers the end message without
    // reading.
    if (!restart_ && !fresh && firstPage_ > lastPage_) {
        return {FindOutcome::Kind::kEnd, "Fim da pesquisa."};
    }
    if (restart_ || fresh) {
        if (auto invalid = startAnew(boxes, pageCount, hitPages)) return *invalid;
    }
    return walk(boxes.text, hitPages, readPage, interaction,
                [](const FindOutcome&) { return false; });
}

FindOutcome TextFind::searchAll(const FindBoxes& boxes, std::int32_t pageCount,
                                const std::vector<TgRegPsq>* hitPages,
                                const FindPageReader& readPage, common::Interaction& interaction,
                                const std::function<void(const FindOutcome&)>& onHit) {
    if (auto invalid = startAnew(boxes, pageCount, hitPages)) return *invalid;
    return walk(boxes.text, hitPages, readPage, interaction, [&onHit](const FindOutcome& hit) {
        onHit(hit);
        return true;
    });
}

std::optional<FindOutcome> TextFind::startAnew(const FindBoxes& boxes, std::int32_t pageCount,
                                               const std::vector<TgRegPsq>* hitPages) {
    firstPage_ = 1;
    lastPage_ = pageCount;
    firstLine_ = 1;
    lastLine_.reset();
    column_.reset();
    lastOccurrence_ = -1;
    auto invalid = [](const char* message) {
        return FindOutcome{FindOutcome::Kind::kInvalid, message};
    };
    // The last page is read first so the first page can be clamped to it. In results mode it
    // counts positions in hitPages, not report pages.
    if (!isStar(boxes.lastPage)) {
        auto n = wholeNumber(boxes.lastPage);
        if (!n) return invalid("Página Final inválida, verifique...");
        lastPage_ = *n;
    }
    lastPage_ = std::min(lastPage_, pageCount);
    if (hitPages != nullptr) {
        lastPage_ = static_cast<std::int32_t>(
            std::min<std::int64_t>(lastPage_, static_cast<std::int64_t>(hitPages->size())));
    }
    if (!isStar(boxes.firstPage)) {
        auto n = wholeNumber(boxes.firstPage);
        if (!n) return invalid("Página Inicial inválida, verifique...");
        firstPage_ = std::max(*n, 1);
    }
    // Keeps first no greater than last. With no pages both end at 0, and walk then reads nothing
    // and reports the end.
    firstPage_ = std::min(firstPage_, lastPage_);
    if (!isStar(boxes.firstLine)) {
        auto n = wholeNumber(boxes.firstLine);
        if (!n) return invalid("Linha Inicial inválida, verifique...");
        firstLine_ = std::max(*n, 1);
    }
    if (!isStar(boxes.lastLine)) {
        auto n = wholeNumber(boxes.lastLine);
        if (!n) return invalid("Linha Final inválida, verifique...");
        lastLine_ = *n;
    }
    if (!isStar(boxes.column)) {
        auto n = wholeNumber(boxes.column);
        if (!n) return invalid("Coluna inválida, verifique...");
        column_ = std::max(*n, 1);
    }
    // Only a full set of valid boxes clears restart_. After an invalid box, the position fields
    // are already reset.
    restart_ = false;
    return std::nullopt;
}

FindOutcome TextFind::walk(const std::string& wanted, const std::vector<TgRegPsq>* hitPages,
                           const FindPageReader& readPage, common::Interaction& interaction,
                           const std::function<bool(const FindOutcome&)>& onHit) {
    using Kind = FindOutcome::Kind;
    // Cleared at the start, so a stop from an earlier walk does not end this one.
    stop_ = false;
    std::int32_t startLine = firstLine_;
    // lastOccurrence_ is the 1-based line of the last match, so the search resumes on the next
    // line.
    if (lastOccurrence_ >= 0) {
        startLine = lastOccurrence_ + 1;
        lastOccurrence_ = -1;
    }
    std::int32_t i = firstPage_;
    std::optional<FindOutcome> found;
    // One page at position `i`: the reader's pages come in order, one position each.
    auto searchPosition = [&](std::int32_t page, const common::Status& status,
                              const render::DisplayLineTexts& lines) {
        // A new position resets the start line and records progress in firstPage_. A stop or a
        // match then leaves "Próxima" on the right page.
        if (i != firstPage_) {
            startLine = firstLine_;
            firstPage_ = i;
        }
        if (!status) interaction.showMessage(status.error().message);
        if (interaction.keepResponsiveAndCheckCancel()) stop_ = true;
        FindOutcome outcome;
        // Each occurrence leaves the state where "Próxima" goes on from: the line after it.
        while (searchPage(lines, startLine, wanted, outcome)) {
            outcome.position = i;
            outcome.page = page;
            lastOccurrence_ = outcome.lineIndex + 1;
            if (!onHit(outcome)) {
                found = outcome;
                return false;
            }
            startLine = lastOccurrence_ + 1;
        }
        lastOccurrence_ = -1;
        // The stop is checked only after the page is searched and before i advances, so i stays on
        // the finished page.
        if (stop_) return false;
        ++i;
        return true;
    };
    if (hitPages == nullptr) {
        if (i >= 1 && i <= lastPage_) readPage(i, lastPage_, searchPosition);
    } else {
        // In results mode, each position maps to its hit record's page and is read alone. The
        // inner consumer returns false after one page, and more carries searchPosition's answer.
        for (bool more = true; more && i >= 1 && i <= lastPage_;) {
            if (static_cast<std::size_t>(i) > hitPages->size()) {
                return {Kind::kEnd, "Fim da pesquisa."};
            }
            const std::int32_t page = (*hitPages)[static_cast<std::size_t>(i) - 1].Pagina;
            more = false;
            readPage(page, page,
                     [&](std::int32_t p, const common::Status& status,
                         const render::DisplayLineTexts& lines) {
                         more = searchPosition(p, status, lines);
                         return false;
                     });
        }
    }
    if (found) return *found;
    // After a stop, i is the finished page, so the next click starts at i + 1. After the whole
    // range, i is already lastPage_ + 1. For example, range 1..3 stopped on page 2 gives
    // firstPage_ 3 and kStopped.
    firstPage_ = i + (i <= lastPage_ ? 1 : 0);
    if (firstPage_ > lastPage_) {
        restart_ = true;
        return {Kind::kEnd, "Fim da pesquisa..."};
    }
    return {Kind::kStopped, {}};
}

}  // namespace vellumark::search
