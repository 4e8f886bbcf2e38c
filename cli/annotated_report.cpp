/*
 * Gathers what the notes and drawings commands work on: the report opened with no page-text use,
 * the optional page checked against the report's page count, the started catalogue, the report's
 * key, and an annotation repository for the current user's code in the catalogue database. It
 * returns null at the first step that fails.
 */
#include "cli/annotated_report.h"

#include "cli/open_report.h"
#include "cli/page_range.h"
#include "core/annotations/report_key.h"

namespace vellumark::cli {

std::unique_ptr<AnnotatedReport> openAnnotatedReport(const std::string& path,
                                                     std::optional<std::int32_t> page,
                                                     common::Interaction& interaction) {
    // Notes are not page text: field blocking has nothing to mask in them.
    auto opened = openReportForCommand(path, interaction, PageTextUse::kNone);
    if (!opened) return nullptr;
    store::ReportDocument& document = opened->document;
    if (page && !pageIsInReport(*page, document.Paginas(), interaction)) return nullptr;
    auto catalogue = CommandCatalogue::start(interaction);
    if (!catalogue) return nullptr;
    annotations::ReportKey key = annotations::reportKeyOf(document);
    annotations::AnnotationRepository repository(catalogue->databases().catalogue(),
                                                 catalogue->access().userCode());
    return std::unique_ptr<AnnotatedReport>(
        new AnnotatedReport{std::move(opened->session), std::move(document), std::move(catalogue),
                            std::move(key), std::move(repository)});
}

}  // namespace vellumark::cli
