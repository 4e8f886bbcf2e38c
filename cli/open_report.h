#pragma once
// How a command opens the report named on its command line: a work session, the user's
// access check, then the checked open every program shares.
#include <optional>
#include <string>

#include "core/catalog/checked_open.h"
#include "core/common/interaction.h"
#include "core/render/field_blocker.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"

namespace vellumark::cli {

using catalog::PageTextUse;

// A command's report: its work session, the report opened through the user's access check,
// and the user's field blocker (empty when no rule applies).
struct CommandReport {
    store::StoreSession session;
    store::ReportDocument document;
    render::FieldBlocker blocker;
};

// Starts a work session and opens the report named on the command line; on failure or refusal
// shows the system's message through `interaction` and returns nothing.
std::optional<CommandReport> openReportForCommand(const std::string& path,
                                                  common::Interaction& interaction,
                                                  PageTextUse use);

// A work session for one command; shows the message and returns nothing on failure.
std::optional<store::StoreSession> startSessionForCommand(common::Interaction& interaction);

}  // namespace vellumark::cli
