#pragma once
// Runs an easy query over a local report's index tables. Each condition is read from its
// field's table in page, then RELATIVO order; AND and OR combine them over the postfix
// connector expression with a stack, merging page-ordered evaluation files in the private
// work folder in one pass each. Memory stays small whatever the number of hits: only the
// final hit list is held. Every condition is checked (field, operator, values, table, field
// blocking) before any table is scanned, so bad input stops the search with its message and
// no partial hit list.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/render/field_blocker.h"
#include "core/search/easy_query.h"
#include "core/search/hit.h"
#include "core/search/typed_value.h"
#include "core/store/def_chave.h"

namespace vellumark::search {

struct QueryContext {
    std::filesystem::path
        dataFile;  // the report's ".DAT": its folder and base name name the tables
    const store::DefChave* defChave = nullptr;  // the report's index fields
    std::filesystem::path workDirectory;        // the private folder for evaluation files
    DateFormat dates = DateFormat::dayMonthYear();
    // The user's field blocking: a condition on a field whose columns it blanks is refused.
    render::FieldBlocker blocker;
};

// Evaluates `expression` (postfix, or "(A)" for one row) over `rows` (row k has letter
// 'A' + k). "()" gives an empty list.
common::Result<HitList> runQueryExpression(std::string_view expression,
                                           const std::vector<QueryRow>& rows,
                                           const QueryContext& context);

// The query's own rows and connectors.
common::Result<HitList> runEasyQuery(const EasyQuery& query, const QueryContext& context);

// The row of `defChave` whose name (column 6) is `field` exactly; 0 when there is none.
std::size_t indexFieldRow(const store::DefChave& defChave, std::string_view field);

}  // namespace vellumark::search

namespace vellumark::store {
class ReportDocument;
}

namespace vellumark::search {

// Runs `query` on `document`, a local report (a remote one is refused with the system's
// message: the remote service runs its own queries).
common::Result<HitList> runEasyQueryOnReport(const EasyQuery& query,
                                             const store::ReportDocument& document,
                                             const std::filesystem::path& workDirectory,
                                             const DateFormat& dates, render::FieldBlocker blocker);

}  // namespace vellumark::search
