#pragma once
// What the notes and drawings commands share: the report opened through the access check, the
// page asked for checked against it, and the user's view of its annotations.
#include <memory>
#include <optional>
#include <string>

#include "cli/command_catalogue.h"
#include "core/annotations/annotation_repository.h"
#include "core/common/interaction.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"

namespace vellumark::cli {

struct AnnotatedReport {
    store::StoreSession session;
    store::ReportDocument document;
    std::unique_ptr<CommandCatalogue> catalogue;
    annotations::ReportKey key;
    annotations::AnnotationRepository repository;
};

// Shows the message and returns nothing when the report cannot be opened, is refused, or does
// not have page `page`.
std::unique_ptr<AnnotatedReport> openAnnotatedReport(const std::string& path,
                                                     std::optional<std::int32_t> page,
                                                     common::Interaction& interaction);

}  // namespace vellumark::cli
