/*
 * Decides whether an access grant lets a report open for a given use of its page text. If it does,
 * opens the report from a local data file or another page source and pairs it with the grant's
 * blocker.
 */
#include "core/catalog/checked_open.h"

namespace vellumark::catalog {

common::Status admit(const AccessGrant& grant, PageTextUse use, const std::string& refusalTail) {
    // The checks run in order. A refused grant fails with its refusal built from `refusalTail`.
    // With no blocking rules, every use passes. With blocking rules, only kExported and kExtracted
    // are refused, while kNone and kShown pass.
    if (!grant.allowed)
        return common::makeError(common::ErrorCode::kRefused, grant.refusal(refusalTail));
    if (!grant.hasBlockingRules()) return common::Ok{};
    if (use == PageTextUse::kExported) {
        return common::makeError(common::ErrorCode::kRefused,
                                 std::string(render::kExportBlockedMessage));
    }
    if (use == PageTextUse::kExtracted) {
        return common::makeError(common::ErrorCode::kRefused,
                                 std::string(render::kExtractionBlockedMessage));
    }
    return common::Ok{};
}

common::Result<CheckedReport> openCheckedReport(const AccessGrant& grant, ReportSource source,
                                                store::StoreSession& session,
                                                common::Interaction& interaction,
                                                const CheckedOpenOptions& options) {
    // The messages are shown before admission, so the user sees them even when the open is
    // refused.
    for (const std::string& message : grant.messages) interaction.showMessage(message);
    if (common::Status admitted = admit(grant, options.use, options.refusalTail); !admitted) {
        return admitted.error();
    }
    // A null `pages` selects the local file set, found by turning `name` into a path.
    auto document =
        source.pages ? store::ReportDocument::open(std::move(source.name), std::move(source.pages),
                                                   session, options.workFiles)
                     : store::ReportDocument::open(std::filesystem::path(source.name), session,
                                                   options.workFiles);
    if (!document) return document.error();
    // The report keeps the grant's blocker, so later text from its pages goes through the rules
    // that admitted it.
    return CheckedReport{std::move(*document), grant.blocker};
}

}  // namespace vellumark::catalog
