#pragma once
// How a page leaves the server for a user with field-blocking rules: the page text as stored,
// masked in place by the one masked line builder, is what travels (no padding, no line cap).
// Its blank runs are expanded and its carriage control converted, so AbreRelatorio reports
// Rel133 = 0 and CmprBrncs = 0 for such a user; the client's own decoding then gives back the
// masked page. No byte of a blocked column is ever packed.
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/render/field_blocker.h"
#include "core/store/page_source.h"

namespace vellumark::remote {

// The inflated page `inflated` (read with `flags`) masked by `blocker`, as the inflated bytes
// of the wire page. A page over the decoded-size budget is an error (nothing of it is sent).
common::Result<std::string> maskedPageBytes(std::string_view inflated,
                                            const store::ReportFlags& flags,
                                            const render::FieldBlocker& blocker, int page);

// The flags a user with blocking rules is given for a report, whatever its own flags.
store::ReportFlags maskedPageFlags(const store::ReportFlags& reportFlags);

// The blanked columns of the wire page `masked` (maskedPageBytes of `inflated`) in the text
// of blanked_columns.h: those of the lines the viewer will show as the masking built them.
std::string maskedPageBlankedColumns(std::string_view inflated, std::string_view masked,
                                     const store::ReportFlags& flags,
                                     const render::FieldBlocker& blocker);

}  // namespace vellumark::remote
