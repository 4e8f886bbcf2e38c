#pragma once
// Every command that opens a report goes through here, so checks that apply to every open
// live in one place.
#include <optional>
#include <string>

#include "core/common/interaction.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"

namespace vellumark::cli {

// Opens the report named on the command line; on failure shows the system's message through
// `interaction` and returns nothing.
std::optional<store::ReportDocument> openReportForCommand(const std::string& path,
                                                          store::StoreSession& session,
                                                          common::Interaction& interaction);

// A work session for one command; shows the message and returns nothing on failure.
std::optional<store::StoreSession> startSessionForCommand(common::Interaction& interaction);

}  // namespace vellumark::cli
