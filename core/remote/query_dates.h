#pragma once
// Dates in a remote easy query. The user types a date as the desktop writes it (the local
// search reads it that way); the service reads dd/mm/yyyy, so the viewer rewrites the values
// of date fields before sending them.
#include "core/common/result.h"
#include "core/search/easy_query.h"
#include "core/search/typed_value.h"
#include "core/store/def_chave.h"

namespace vellumark::remote {

// `query` with every value of a "DT" index field of `defChave` (a lone value, the items of an
// IN list, the ends of a BETWEEN range) read with `typed` and written as dd/mm/yyyy; quotes,
// parentheses and "AND" stay as typed, and other rows are left alone. A date that does not
// read is the local search's date message; a list or range that does not read is its message.
common::Result<search::EasyQuery> withServiceDates(const search::EasyQuery& query,
                                                   const store::DefChave& defChave,
                                                   const search::DateFormat& typed);

}  // namespace vellumark::remote
