#pragma once
// The `--to` names of the commands that export.
#include <optional>
#include <string>

#include "core/export/export_engine.h"

namespace vellumark::cli {

// txt, docx, xlsx or pdf; nothing for any other name.
std::optional<exporting::ExportTarget> exportTargetNamed(const std::string& name);

}  // namespace vellumark::cli
