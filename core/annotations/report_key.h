#pragma once
// Which report rows belong to, as the report window and the commands name it.
#include <string_view>
#include "core/annotations/annotation_rows.h"

#include "core/store/report_definition.h"
#include "core/store/report_document.h"

namespace vellumark::annotations {

// CODREL: the report code of the definition file, upper case; empty for a report without one
// (a .IAP or .IAPS index, or a remote report). PATHREL: the file name without folder.
ReportKey reportKeyOf(const store::ReportDocument& document);
// The same from a report's name as opened and its definition file (null when it has none).
ReportKey reportKeyOf(std::string_view filename, const store::ReportDefinition* definition);

}  // namespace vellumark::annotations
