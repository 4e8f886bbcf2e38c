/*
 * Maps the four --to names to export targets by exact, case-sensitive match; any other name gives
 * nothing.
 */
#include "cli/export_target.h"

namespace vellumark::cli {

std::optional<exporting::ExportTarget> exportTargetNamed(const std::string& name) {
    using exporting::ExportTarget;
    if (name == "txt") return ExportTarget::kTextFile;
    if (name == "docx") return ExportTarget::kWord;
    if (name == "xlsx") return ExportTarget::kSpreadsheet;
    if (name == "pdf") return ExportTarget::kPdf;
    return std::nullopt;
}

}  // namespace vellumark::cli
