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

bool isStar(const std::string& box) {
    return box == "*";
}

}  // namespace

FindPageReader documentPageReader(store::ReportDocument& document,
                                  render::DisplayLineOptions options) {
    auto scratch = std::make_shared<std::string>();
    return [&document, options = std::move(options), scratch](std::int32_t page,
                                                              render::PageDisplayLines& out) {
        return render::readPageLines(document, page, options, *scratch, out);
    };
}

bool splitRange(const std::string& text, std::string& first, std::string& last) {
    std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) return false;
    first = text.substr(0, dash);
    last = text.substr(dash + 1);
    return true;
}

FindOutcome TextFind::search(const FindBoxes& boxes, bool fresh, std::int32_t pageCount,
                             const std::vector<TgRegPsq>* hitPages, const FindPageReader& readPage,
                             common::Interaction& interaction) {
    using Kind = FindOutcome::Kind;
    if (!restart_ && !fresh && firstPage_ > lastPage_) return {Kind::kEnd, "Fim da pesquisa."};
    if (restart_ || fresh) {
        firstPage_ = 1;
        lastPage_ = pageCount;
        firstLine_ = 1;
        lastLine_.reset();
        column_.reset();
        lastOccurrence_ = -1;
        auto invalid = [](const char* message) { return FindOutcome{Kind::kInvalid, message}; };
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
        restart_ = false;
    }

    stop_ = false;
    std::int32_t startLine = firstLine_;
    if (lastOccurrence_ >= 0) {
        startLine = lastOccurrence_ + 1;
        lastOccurrence_ = -1;
    }
    const std::string& wanted = boxes.text;
    render::PageDisplayLines lines;
    std::int32_t i = firstPage_;
    for (; i >= 1 && i <= lastPage_; ++i) {
        if (i != firstPage_) {
            startLine = firstLine_;
            firstPage_ = i;
        }
        std::int32_t page = i;
        if (hitPages != nullptr) {
            if (static_cast<std::size_t>(i) > hitPages->size()) {
                return {Kind::kEnd, "Fim da pesquisa."};
            }
            page = (*hitPages)[static_cast<std::size_t>(i) - 1].Pagina;
        }
        if (auto read = readPage(page, lines); !read) interaction.showMessage(read.error().message);
        if (interaction.keepResponsiveAndCheckCancel()) stop_ = true;

        const std::int32_t lineCount = lines.lineCount();
        const std::int32_t last = std::min(lastLine_.value_or(lineCount), lineCount);
        for (std::int32_t line = startLine; line <= last; ++line) {
            const std::string& text = lines.ArrPag[static_cast<std::size_t>(line - 1)].LinhaRel;
            std::size_t at = std::string::npos;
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
            lastOccurrence_ = line;
            return {Kind::kFound,
                    {},
                    i,
                    page,
                    line - 1,
                    static_cast<int>(at) + 1,
                    static_cast<int>(wanted.size())};
        }
        if (stop_) break;
    }
    firstPage_ = i + (i <= lastPage_ ? 1 : 0);
    if (firstPage_ > lastPage_) {
        restart_ = true;
        return {Kind::kEnd, "Fim da pesquisa..."};
    }
    return {Kind::kStopped, {}};
}

}  // namespace vellumark::search
