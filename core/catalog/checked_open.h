#pragma once
// The one way a checked report is opened, by the viewer, the command line and the server:
// from the access grant and a page source. A refused report is never read, and page text
// that would leave as data is refused while blocking rules exist.
#include <filesystem>
#include <memory>
#include <string>

#include "core/catalog/access_control.h"
#include "core/catalog/access_grant.h"
#include "core/common/interaction.h"
#include "core/common/result.h"
#include "core/render/field_blocker.h"
#include "core/store/page_source.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"

namespace vellumark::catalog {

// What the caller does with page text; it decides how field blocking applies.
enum class PageTextUse {
    kNone,       // no page text is output
    kShown,      // page text is shown or output through the report's blocker
    kExported,   // page text leaves as an export: refused while blocking rules exist
    kExtracted,  // page text leaves as extracted records: refused while blocking rules exist
};

// Where the pages come from: the local file set of a data file, or a source such as the
// remote service.
struct ReportSource {
    // The local data file's path, or the report's path as `pages` knows it.
    std::string name;
    // Null for the local file set at `name`.
    std::unique_ptr<store::PageSource> pages;

    static ReportSource local(const std::filesystem::path& dataFile) {
        return {dataFile.string(), nullptr};
    }
    static ReportSource remote(std::string name, std::unique_ptr<store::PageSource> pages) {
        return {std::move(name), std::move(pages)};
    }
};

struct CheckedOpenOptions {
    PageTextUse use = PageTextUse::kShown;
    // The tail of the refusal "Usuário " + user code + tail.
    std::string refusalTail = kRefusedOpenDialog;
    store::WorkFileOptions workFiles{};
};

// An opened report and the blocker every text taken from its pages goes through.
struct CheckedReport {
    store::ReportDocument document;
    render::FieldBlocker blocker;  // empty when no rule applies

    bool hasBlockingRules() const { return static_cast<bool>(blocker); }
};

// Whether `grant` lets page text be used as `use`; the error (kRefused) carries the refusal
// or the blocking message. The grant's own messages are not shown.
common::Status admit(const AccessGrant& grant, PageTextUse use, const std::string& refusalTail);

// Shows the grant's messages through `interaction`, then opens the report if `admit` lets
// it. The error's message is the one to show next: the refusal (kRefused) or why the report
// does not open.
common::Result<CheckedReport> openCheckedReport(const AccessGrant& grant, ReportSource source,
                                                store::StoreSession& session,
                                                common::Interaction& interaction,
                                                const CheckedOpenOptions& options = {});

}  // namespace vellumark::catalog
