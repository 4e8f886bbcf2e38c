/*
 * Writes and reads the length-prefixed condition text, and converts between easy-query rows and
 * five-item grid rows. queryGridRows and writeQueryGridText produce the text that is sent.
 * readQueryGridText and queryRowsFromGrid turn a received text back into query rows.
 */
#include "core/remote/query_grid_text.h"

#include <charconv>
#include <cstdio>

#include "core/common/text_routines.h"
#include "core/search/typed_value.h"

namespace vellumark::remote {

std::string writeQueryGridText(const std::vector<QueryGridRow>& rows) {
    std::string text;
    for (const QueryGridRow& row : rows) {
        for (const std::string& item : row) {
            char length[8];
            // An item over 999 bytes gets "***", but its bytes still follow, so readQueryGridText
            // cannot read such a text back.
            if (item.size() > 999) {
                text += "***";
            } else {
                // Example: "NOME" is written as "004NOME", and an empty item as "000".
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
            // Each item needs three digits first; a text that ends partway through a row gives
            // nothing, never a short row.
            if (text.size() - at < 3) return std::nullopt;
            std::size_t length = 0;
            for (int i = 0; i < 3; ++i) {
                char c = text[at + static_cast<std::size_t>(i)];
                if (c < '0' || c > '9') return std::nullopt;
                length = length * 10 + static_cast<std::size_t>(c - '0');
            }
            at += 3;
            // `at` never passes the text's size here, so this subtraction cannot wrap.
            if (text.size() - at < length) return std::nullopt;
            item = text.substr(at, length);
            at += length;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<QueryGridRow> queryGridRows(const search::EasyQuery& query) {
    std::vector<QueryGridRow> grid;
    for (std::size_t i = 0; i < query.rows.size(); ++i) {
        const search::QueryRow& row = query.rows[i];
        if (search::trimBlanks(row.campo).empty()) continue;
        auto code = search::operatorCode(common::upperCaseAscii(search::trimBlanks(row.operador)));
        // The letter comes from the row's position, not from a count of rows sent: if rows 0 and 2
        // are sent, they get "A" and "C". An operator with no code gives an empty item.
        grid.push_back({std::string(1, static_cast<char>('A' + i)), row.campo,
                        code ? std::to_string(*code) : std::string(), row.valor, row.conector});
    }
    return grid;
}

common::Result<std::vector<search::QueryRow>> queryRowsFromGrid(
    const std::vector<QueryGridRow>& grid) {
    std::vector<search::QueryRow> rows(search::kQueryRows);
    // `seen` is how a letter sent twice is caught.
    std::vector<bool> seen(search::kQueryRows);
    for (const QueryGridRow& item : grid) {
        const std::string& letter = item[0];
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z' ||
            seen[static_cast<std::size_t>(letter[0] - 'A')]) {
            return common::makeError(common::ErrorCode::kFormat,
                                     "Linha da query com letra inválida: \"" + letter + "\"");
        }
        const auto index = static_cast<std::size_t>(letter[0] - 'A');
        seen[index] = true;
        search::QueryRow& row = rows[index];
        row.campo = item[1];
        int code = 0;
        const std::string& codeText = item[2];
        // The code must be the whole item in decimal; "7x" or an empty item leaves the operator
        // empty. If several entries share a code, the last one wins.
        auto [end, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        if (ec == std::errc() && end == codeText.data() + codeText.size()) {
            for (const search::OperatorEntry& entry : search::kOperatorList) {
                if (entry.code == code) row.operador = entry.symbol;
            }
        }
        row.valor = item[3];
        row.conector = item[4];
    }
    return rows;
}

}  // namespace vellumark::remote
