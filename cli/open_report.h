#pragma once
// Every command that opens a report goes through here, so checks that apply to every open
// live in one place: the access check first (a refused report is never read), then the
// field-blocking rules of the user for that report.
#include <optional>
#include <string>

#include "core/common/interaction.h"
#include "core/render/field_blocking.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"

namespace vellumark::cli {

// What the command does with page text; it decides how field blocking applies.
enum class PageTextUse {
    kNone,       // no page text is output
    kShown,      // page text is output through the blocker given
    kExported,   // page text leaves as an export: refused while blocking rules exist
    kExtracted,  // page text leaves as extracted records: refused while blocking rules exist
};

// Opens the report named on the command line; on failure or refusal shows the system's
// message through `interaction` and returns nothing. With kShown, `blocker` receives the
// user's field blocker (empty when no rule applies).
std::optional<store::ReportDocument> openReportForCommand(const std::string& path,
                                                          store::StoreSession& session,
                                                          common::Interaction& interaction,
                                                          PageTextUse use,
                                                          render::FieldBlocker* blocker = nullptr);

// A work session for one command; shows the message and returns nothing on failure.
std::optional<store::StoreSession> startSessionForCommand(common::Interaction& interaction);

}  // namespace vellumark::cli
