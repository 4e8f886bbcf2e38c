/*
 * Turns the blanked column spans of a masked page into short text and back, and keeps the text
 * received for each fetched page. writeBlankedColumns walks both layouts of the page and names
 * only lines whose text matches. readBlankedColumns checks that grammar strictly and rebuilds a
 * list indexed by line, with empty lists for lines not named. ServiceBlanks stores the raw texts
 * under a mutex and parses them only when asked.
 */
#include "core/remote/blanked_columns.h"

#include <algorithm>
#include <charconv>

namespace vellumark::remote {
namespace {

common::Error malformed() {
    return common::makeError(common::ErrorCode::kFormat, "Colunas bloqueadas inválidas");
}

// Reads a decimal number from 1 to `most` at the start of `text` and moves past it.
bool takeNumber(std::string_view& text, int most, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() || value < 1 || value > most) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool takeChar(std::string_view& text, char wanted) {
    if (text.empty() || text.front() != wanted) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::string writeBlankedColumns(const render::PageDisplayLines& masked,
                                const render::PageDisplayLines& shown) {
    std::string out;
    // ILinha is the last line index, so +1 turns it into a count; stopping at the shorter page
    // means a line the viewer will not build is never named.
    const int count = std::min(masked.ILinha, shown.ILinha) + 1;
    for (int i = 0; i < count; ++i) {
        const render::TgArrPag& line = masked.ArrPag[static_cast<std::size_t>(i)];
        if (line.blanked.empty() ||
            line.LinhaRel != shown.ArrPag[static_cast<std::size_t>(i)].LinhaRel) {
            continue;
        }
        if (!out.empty()) out += ';';
        // Lines are numbered from 1 in the text: index 2 with spans {5,3} and {20,4} becomes
        // "3:5+3,20+4", joined to any earlier entry by ';'.
        out += std::to_string(i + 1) + ':';
        for (std::size_t s = 0; s < line.blanked.size(); ++s) {
            if (s > 0) out += ',';
            out +=
                std::to_string(line.blanked[s].first) + '+' + std::to_string(line.blanked[s].count);
        }
    }
    return out;
}

common::Result<PageBlankedColumns> readBlankedColumns(std::string_view text) {
    if (text.size() > kMaxBlankedColumnsText) return malformed();
    PageBlankedColumns columns;
    int previous = 0;
    while (!text.empty()) {
        // Each entry after the first must start with ';', and line numbers must strictly rise, so
        // a repeated or reordered line is rejected.
        if (previous > 0 && !takeChar(text, ';')) return malformed();
        int line = 0;
        if (!takeNumber(text, render::kMaxDisplayLines, line) || line <= previous ||
            !takeChar(text, ':')) {
            return malformed();
        }
        previous = line;
        // Resizing to the line number leaves empty span lists for the lines skipped and makes
        // back() the list at index line-1; "1:..." then "3:..." gives sizes 1 and then 3.
        columns.resize(static_cast<std::size_t>(line));
        std::vector<render::ColumnSpan>& spans = columns.back();
        // At least one span must follow ':'; each ',' asks for one more.
        do {
            render::ColumnSpan span;
            if (!takeNumber(text, kMaxBlankedColumn, span.first) || !takeChar(text, '+') ||
                !takeNumber(text, kMaxBlankedColumn, span.count)) {
                return malformed();
            }
            spans.push_back(span);
        } while (takeChar(text, ','));
    }
    return columns;
}

void ServiceBlanks::record(std::int32_t page, std::string text) {
    // A long paging run keeps the recent pages only.
    constexpr std::size_t kMaxPagesKept = 4096;
    const std::lock_guard lock(mutex_);
    if (text.empty()) {
        texts_.erase(page);
        return;
    }
    // At the limit the whole map is dropped, not just the oldest page, so earlier pages show no
    // tint until they are recorded again.
    if (texts_.size() >= kMaxPagesKept) texts_.clear();
    texts_[page] = std::move(text);
}

PageBlankedColumns ServiceBlanks::of(std::int32_t page) const {
    std::string text;
    {
        const std::lock_guard lock(mutex_);
        const auto found = texts_.find(page);
        if (found == texts_.end()) return {};
        // The text is copied under the lock and parsed after the lock is released, so parsing
        // never holds up other threads.
        text = found->second;
    }
    auto columns = readBlankedColumns(text);
    return columns ? std::move(*columns) : PageBlankedColumns{};
}

}  // namespace vellumark::remote
