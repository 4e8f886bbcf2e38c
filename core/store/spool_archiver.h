#pragma once
// Turns a plain text spool (lines ending in LF or CR LF, Windows-1252) into pages for a
// ReportWriter: a page ends at a form feed, after `linesPerPage` lines (0: no limit) and, for
// carriage-control spools, before a line whose control character is "1". The spool is read
// line by line.
#include <istream>

#include "core/common/result.h"
#include "core/store/report_writer.h"

namespace vellumark::store {

struct SpoolLayout {
    int linesPerPage = 0;
    bool carriageControl = false;
};

common::Result<ArchiveSummary> archiveSpool(std::istream& spool, const SpoolLayout& layout,
                                            ReportWriter& writer);

}  // namespace vellumark::store
