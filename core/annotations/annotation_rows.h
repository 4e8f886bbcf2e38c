#pragma once
// Rows of COMENTARIOSTXT (notes) and COMENTARIOSBIN (drawings) as plain values, and the keys
// that tie them to a report page.
#include <cstdint>
#include <string>

namespace vellumark::annotations {

// FLAGPUBLICO of a public row; any other value is private.
inline constexpr const char* kPublicFlag = "T";
inline constexpr const char* kPrivateFlag = "F";

// The report a row belongs to: its code (CODREL, upper case; empty for a report without a
// definition file) and its data file's name without folder (PATHREL).
struct ReportKey {
    std::string codRel;
    std::string pathRel;
};

// A page of a report, counted from 1.
struct PageKey {
    ReportKey report;
    std::int32_t page = 1;
};

// Columns shared by both tables.
struct AnnotationRow {
    std::int64_t id = 0;  // COMENTARIOID
    std::string user;     // CODUSUARIO
    std::string flag;     // FLAGPUBLICO as stored
    std::int32_t page = 0;

    bool isPublic() const { return flag == kPublicFlag; }
};

// COMENTARIOTXT is the database's text (UTF-8), kept whole.
struct TextNote : AnnotationRow {
    std::string text;
};

// COMENTARIOBIN: the stored drawing's compressed bytes (see stored_drawing.h).
struct StoredDrawing : AnnotationRow {
    std::string bytes;
};

}  // namespace vellumark::annotations
