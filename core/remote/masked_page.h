#pragma once
// How a page leaves the server for a user with field-blocking rules: the page is laid out by
// the one masked display-line builder and the masked lines are what travel. The wire form is
// a page whose bytes are each display line's text followed by CR LF, with no blank runs and
// no carriage-control column, so AbreRelatorio reports Rel133 = 0 and CmprBrncs = 0 for such a
// user; the client's own decoding then gives back exactly the masked lines. No byte of a
// blocked column is ever packed.
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/render/field_blocking.h"
#include "core/store/page_source.h"

namespace vellumark::remote {

// The inflated page `inflated` (read with `flags`) masked by `blocker`, as the inflated bytes
// of the wire page. A page over the display budget is an error (nothing of it is sent).
common::Result<std::string> maskedPageBytes(std::string_view inflated,
                                            const store::ReportFlags& flags,
                                            const render::FieldBlocker& blocker, int page);

// The flags a user with blocking rules is given for a report, whatever its own flags.
store::ReportFlags maskedPageFlags(const store::ReportFlags& reportFlags);

}  // namespace vellumark::remote
