#include "core/remote/query_grid_text.h"

#include <cstdio>

namespace vellumark::remote {

std::string writeQueryGridText(const std::vector<QueryGridRow>& rows) {
    std::string text;
    for (const QueryGridRow& row : rows) {
        for (const std::string& item : row) {
            char length[8];
            if (item.size() > 999) {
                text += "***";
            } else {
                std::snprintf(length, sizeof length, "%03zu", item.size());
                text += length;
            }
            text += item;
        }
    }
    return text;
}

std::optional<std::vector<QueryGridRow>> readQueryGridText(std::string_view text) {
    std::vector<QueryGridRow> rows;
    std::size_t at = 0;
    while (at < text.size()) {
        QueryGridRow row;
        for (std::string& item : row) {
            if (text.size() - at < 3) return std::nullopt;
            std::size_t length = 0;
            for (int i = 0; i < 3; ++i) {
                char c = text[at + static_cast<std::size_t>(i)];
                if (c < '0' || c > '9') return std::nullopt;
                length = length * 10 + static_cast<std::size_t>(c - '0');
            }
            at += 3;
            if (text.size() - at < length) return std::nullopt;
            item = text.substr(at, length);
            at += length;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vellumark::remote
