/*
 * Turns a text spool stream into archived pages. archiveSpool reads lines, strips a trailing
 * carriage return and hands each one to PageSplitter, which decides where pages break and forwards
 * the text to the ReportWriter; finish then completes the set. Pages break at form feeds, before a
 * line starting with '1' when carriage control is on, and after linesPerPage lines when that is
 * positive.
 */
#include "core/store/spool_archiver.h"

#include <string>
#include <string_view>

namespace vellumark::store {
namespace {

class PageSplitter {
  public:
    PageSplitter(const SpoolLayout& layout, ReportWriter& writer)
        : layout_(layout), writer_(writer) {}

    common::Status line(std::string_view text) {
        // The '1' line starts the new page; on a page with no lines yet, endPage writes nothing.
        if (layout_.carriageControl && !text.empty() && text[0] == '1') {
            if (auto ended = writer_.endPage(); !ended) return ended;
        }
        if (auto added = writer_.addLine(text); !added) return added;
        // A value of 0 or less turns counting off; with 60, adding the 60th line ends the page.
        if (layout_.linesPerPage > 0 && writer_.linesOnPage() >= layout_.linesPerPage) {
            return writer_.endPage();
        }
        return common::Ok{};
    }

    // A spool line may hold form feeds: the text before one ends its page, the text after
    // starts the next. A form feed alone on its line only breaks the page.
    common::Status spoolLine(std::string_view text) {
        bool hadFormFeed = false;
        // "A\fB" adds "A", ends the page, then adds "B"; "A\f" adds "A" and ends the page, leaving
        // nothing to add.
        for (std::size_t ff; (ff = text.find('\f')) != std::string_view::npos;) {
            if (ff > 0) {
                if (auto added = line(text.substr(0, ff)); !added) return added;
            }
            if (auto ended = writer_.endPage(); !ended) return ended;
            text.remove_prefix(ff + 1);
            hadFormFeed = true;
        }
        // An empty line with no form feed still reaches line() and adds an empty line to the page.
        if (hadFormFeed && text.empty()) return common::Ok{};
        return line(text);
    }

  private:
    const SpoolLayout& layout_;
    ReportWriter& writer_;
};

}  // namespace

common::Result<ArchiveSummary> archiveSpool(std::istream& spool, const SpoolLayout& layout,
                                            ReportWriter& writer) {
    PageSplitter splitter(layout, writer);
    std::string text;
    while (std::getline(spool, text)) {
        // getline leaves the '\r' of CRLF spool lines in place.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (auto done = splitter.spoolLine(text); !done) return done.error();
    }
    // bad(), not fail(): reaching end of input sets failbit normally, and only bad() marks a real
    // read error.
    if (spool.bad()) {
        return common::makeError(common::ErrorCode::kIo, "Erro de leitura no arquivo de spool");
    }
    return writer.finish();
}

}  // namespace vellumark::store
