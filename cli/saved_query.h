#pragma once
// What the query and find commands share: the date format of "DT" values and running a saved
// easy query on the report a command opened.
#include <optional>
#include <string>

#include "core/common/interaction.h"
#include "core/render/field_blocker.h"
#include "core/search/hit.h"
#include "core/search/typed_value.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"

namespace vellumark::cli {

// `--date-format` (default DD/MM/YYYY); a UsageError with the reason when invalid.
search::DateFormat dateFormatForCommand(const std::optional<std::string>& pattern);

// Reads `queryFile` and runs it on `document`. Shows the message ("Nada encontrado." for no
// hits) and returns nothing unless there are hits.
std::optional<search::HitList> runSavedQuery(const std::string& queryFile,
                                             const store::ReportDocument& document,
                                             const store::StoreSession& session,
                                             const search::DateFormat& dates,
                                             render::FieldBlocker blocker,
                                             common::Interaction& interaction);

}  // namespace vellumark::cli
