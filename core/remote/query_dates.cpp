/*
 * Rewrites the date values of an easy query in place on a copy, reading each one with the typed
 * format and writing it as day, month and year.
 */
#include "core/remote/query_dates.h"

#include <cstdio>

#include "core/search/condition.h"
#include "core/search/query_runner.h"

namespace vellumark::remote {
namespace {

// Splits the packed number by division: the last two digits are the day, the next two the month,
// and the rest the year, each zero-padded.
std::string dayMonthYear(std::int32_t yyyymmdd) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", yyyymmdd % 100, yyyymmdd / 100 % 100,
                  yyyymmdd / 10000);
    return text;
}

}  // namespace

common::Result<search::EasyQuery> withServiceDates(const search::EasyQuery& query,
                                                   const store::DefChave& defChave,
                                                   const search::DateFormat& typed) {
    search::EasyQuery sent = query;
    for (search::QueryRow& row : sent.rows) {
        if (search::trimBlanks(row.campo).empty()) continue;
        // Index 0 means the field is not in the key definition. Such rows, like rows of any other
        // kind, are sent as typed.
        const std::size_t field = search::indexFieldRow(defChave, row.campo);
        if (field == 0 || search::fieldKindOf(defChave.cell(field, store::DefChave::kColumnType)) !=
                              search::FieldKind::kDate) {
            continue;
        }
        // A list or range that does not parse returns the error from valueItems unchanged.
        auto items = search::valueItems(row);
        if (!items) return items.error();
        // The items are views into the value, in order: each is replaced where it stands.
        std::string value;
        std::size_t done = 0;
        for (std::string_view item : *items) {
            auto date = typed.read(item);
            if (!date) {
                return common::makeError(common::ErrorCode::kInvalidArgument,
                                         search::kInvalidDateMessage);
            }
            // Each item's offset inside row.valor is valid because the items view that same
            // string. The text between items, such as quotes, commas and AND, is copied unchanged.
            const auto at = static_cast<std::size_t>(item.data() - row.valor.data());
            value += row.valor.substr(done, at - done) + dayMonthYear(*date);
            done = at + item.size();
        }
        // row.valor is replaced only after the loop; changing it earlier would invalidate the
        // views still being read.
        row.valor = value + row.valor.substr(done);
    }
    return sent;
}

}  // namespace vellumark::remote
