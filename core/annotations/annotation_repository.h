#pragma once
// The notes (COMENTARIOSTXT) and drawings (COMENTARIOSBIN) of report pages in the catalogue
// database, as one user sees them: their own rows and every public row. Every value reaches
// SQL as a bound parameter; rows come in insertion order (COMENTARIOID). Works on every
// database a data link file may name: SQLite, PostgreSQL and ODBC.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/annotations/annotation_rows.h"
#include "core/catalog/database_connection.h"
#include "core/common/result.h"

namespace vellumark::annotations {

class AnnotationRepository {
  public:
    // `userCode`: the current user, upper case. `connection` (the catalogue's) must outlive
    // this object; it is opened on first use.
    AnnotationRepository(catalog::DatabaseConnection& connection, std::string userCode);

    // The visible rows of `report`, of one page when `page` is given. Errors are kUnavailable
    // with the database's own text.
    common::Result<std::vector<TextNote>> visibleNotes(const ReportKey& report,
                                                       std::optional<std::int32_t> page);
    common::Result<std::vector<StoredDrawing>> visibleDrawings(const ReportKey& report,
                                                               std::optional<std::int32_t> page);

    // Adds a row written by the current user; the result is its COMENTARIOID. A note is
    // stored with CR LF line breaks (noteAsStored). Over ODBC, which has no portable way to
    // return the number, it is the highest of the user's rows on that page after the insert,
    // read in the insert's transaction.
    common::Result<std::int64_t> addNote(const PageKey& page, bool isPublic,
                                         const std::string& text);
    common::Result<std::int64_t> addDrawing(const PageKey& page, bool isPublic,
                                            const std::string& storedBytes);

    // Deletes the row `id` of `report` when the user may see it, whoever wrote it (the rule of
    // the annotation windows, which delete the row shown). kRefused when there is no such row.
    common::Status deleteNote(const ReportKey& report, std::int64_t id);
    common::Status deleteDrawing(const ReportKey& report, std::int64_t id);

    const std::string& userCode() const { return userCode_; }

  private:
    catalog::DatabaseConnection& connection_;
    std::string userCode_;
};

}  // namespace vellumark::annotations
