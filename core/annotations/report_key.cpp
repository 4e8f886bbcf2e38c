/*
 * Derives a report key. CODREL is the definition's CP1252 report code, converted to UTF-8 and
 * upper-cased. PATHREL is the file name after the last / or \, so "VENDAS\VENDAS01.DAT" gives
 * "VENDAS01.DAT"; a name with neither separator is kept whole.
 */
#include "core/annotations/report_key.h"

#include "core/common/cp1252.h"
#include "core/common/text_routines.h"

namespace vellumark::annotations {

ReportKey reportKeyOf(const store::ReportDocument& document) {
    const store::LocalFileSet* local = document.localFileSet();
    return reportKeyOf(document.Filename(),
                       local && local->definition() ? &*local->definition() : nullptr);
}

ReportKey reportKeyOf(std::string_view filename, const store::ReportDefinition* definition) {
    ReportKey key;
    if (definition)
        key.codRel = common::upperCaseAscii(common::cp1252ToUtf8(definition->reportCode));
    // Remote names keep the server's separators; either one ends the folder.
    const std::size_t slash = filename.find_last_of("/\\");
    key.pathRel =
        std::string(slash == std::string_view::npos ? filename : filename.substr(slash + 1));
    return key;
}

}  // namespace vellumark::annotations
