#include "core/render/page_text.h"

namespace vellumark::render {
namespace {

// Calls `visit(begin, contentEnd, end)` for each line of `text`: the line's bytes are
// [begin, contentEnd), its line end [contentEnd, end).
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t feed = text.find('\n', pos);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        std::size_t contentEnd = feed == std::string_view::npos ? text.size() : feed;
        if (contentEnd > pos && text[contentEnd - 1] == '\r') --contentEnd;
        visit(pos, contentEnd, end);
        pos = end;
    }
}

// Blank runs read as the screen reads them (0x80 takes its count from the next byte), so that
// a masked page has its blocked columns where the screen has them.
bool expandRunsAsOnScreen(std::string_view bytes, std::string& out) {
    out.clear();
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            continue;
        }
        std::size_t count = byte - 0x80u;
        if (byte == 0x80) {
            count = 256;
            if (k + 1 < bytes.size()) {
                const auto n = static_cast<unsigned char>(bytes[++k]);
                if (n != 0) count = n;
            }
        }
        if (out.size() + count > store::kMaxDecodedPageBytes) return false;
        out.append(count, ' ');
    }
    return out.size() <= store::kMaxDecodedPageBytes;
}

// The number each line of a page with its carriage control in place has once the control is
// converted (the page as shown): the walk of the conversion, counting the lines it puts out.
void convertedLineNumbers(std::string_view stored, std::vector<int>& numbers) {
    numbers.clear();
    if (stored.empty()) return;
    numbers.push_back(1);
    int linesOut = 0;
    bool blankLinePending = false;
    for (std::size_t k = 1; k < stored.size(); ++k) {
        const char c = stored[k];
        const bool lineStart = stored[k - 1] == '\n';
        if (lineStart && c != '\r') {
            if (blankLinePending) ++linesOut;
            blankLinePending = c == '-';
            if (c == '0') ++linesOut;
            numbers.push_back(linesOut + 1);
            continue;  // the control character becomes a blank
        }
        if (lineStart) numbers.push_back(linesOut + 1);
        if (c == '\n') ++linesOut;
    }
}

}  // namespace

void PageText::indexLines() {
    lines_.clear();
    forEachLine(text_, [this](std::size_t begin, std::size_t contentEnd, std::size_t) {
        lines_.push_back({begin, contentEnd - begin});
    });
}

void PageText::moveTextTo(std::string& into) {
    into.swap(text_);
    text_.clear();
    lines_.clear();
}

void PageText::takeText(std::string& from) {
    text_.swap(from);
    budgetExceeded_ = false;
    indexLines();
}

void buildPageText(std::string_view pageBytes, const PageTextOptions& options, PageText& out) {
    out.text_.clear();
    out.lines_.clear();
    out.budgetExceeded_ = false;
    const bool stored = options.form == PageTextForm::kStored;
    std::string_view bytes = pageBytes;
    bool runs = options.comprimeBrancos;
    if (options.blocker && runs) {
        if (!expandRunsAsOnScreen(pageBytes, out.expanded_)) {
            out.budgetExceeded_ = true;
            return;
        }
        bytes = out.expanded_;
        runs = false;
    }
    if (!options.blocker) {
        // Decoded straight into the text: nothing to mask, so no other copy is needed.
        if (!store::decodePageText(bytes, runs, options.report133CC, stored, out.text_,
                                   out.expanded_)) {
            out.budgetExceeded_ = true;
            return;
        }
        out.indexLines();
        return;
    }
    if (!store::Decripta(bytes, runs, options.report133CC, stored, out.decoded_)) {
        out.budgetExceeded_ = true;
        return;
    }
    std::string& decoded = stored ? out.decoded_.PaginaNormal : out.decoded_.PaginaAcertada;

    std::vector<int>& numbers = out.numbers_;
    if (stored && options.report133CC) {
        convertedLineNumbers(decoded, numbers);
    } else {
        numbers.clear();
    }
    std::size_t index = 0;
    std::string piece;
    forEachLine(decoded, [&](std::size_t begin, std::size_t contentEnd, std::size_t end) {
        const int number = numbers.empty() ? static_cast<int>(index) + 1 : numbers[index];
        ++index;
        const std::size_t offset = out.text_.size();
        // Each overprinted piece is masked as the line it prints on.
        for (std::size_t at = begin; at <= contentEnd;) {
            std::size_t stop = decoded.find('\r', at);
            if (stop == std::string::npos || stop > contentEnd) stop = contentEnd;
            piece.assign(decoded, at, stop - at);
            out.text_ += options.blocker(piece, number);
            if (stop < contentEnd) out.text_.push_back('\r');
            at = stop + 1;
        }
        out.lines_.push_back({offset, out.text_.size() - offset});
        out.text_.append(decoded, contentEnd, end - contentEnd);
    });
}

}  // namespace vellumark::render
