#pragma once
// The report definition file ("<base>Dfn.Dfn" beside a report with a .IAPX index): 332-byte
// records, a 32-bit little-endian type first, read from first to last after skipping the
// first record. Text fields are Windows-1252 bytes, as stored.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace vellumark::store {

inline constexpr std::size_t kDefinitionRecordSize = 332;
// The index-field table of the archive has room for this many fields.
inline constexpr std::size_t kMaxIndexFields = 200;

// Record types of the definition file.
enum class DefinitionRecordType : std::int32_t {
    kGroup = 0,
    kHeader = 1,
    kIndexField = 2,
    kAccess = 3,
    kSystem = 4,
    kType5 = 5,
    kType6 = 6,
};

// One type 2 record: an indexed field of the report. Numbers count from 1.
struct IndexField {
    std::int32_t firstLine = 0;  // "Linha Inicial"
    std::int32_t lastLine = 0;   // "Linha Final"
    std::int32_t column = 0;     // "Col"
    std::int32_t width = 0;      // "Tam"
    std::string blankTreatment;  // up to 1 character
    std::string name;            // "Campo"; also the suffix of the field's index table
    std::string type;            // "Tipo"; "C" and "DT" mean something to the search
    std::string acceptedCharacters;
    std::string refusedCharacters;
    std::string requiredString;
    std::string refusedString;

    bool operator==(const IndexField&) const = default;
};

struct ReportDefinition {
    // Type 0.
    bool hasGroupRecord = false;
    std::int32_t groupRecordCode = 0;
    // Type 1.
    bool hasHeaderRecord = false;
    std::string reportCode;  // CODREL
    std::int32_t headerGroupCode = 0;
    std::int32_t headerSubgroupCode = 0;
    std::int32_t lineFormat = 0;  // 1 = 133 columns with carriage control
    bool blankCompression = false;
    std::uint8_t automaticGroupFlag = 0;
    std::uint8_t groupRecordFlag = 0;
    // Type 3. A file without it cannot say checking is off: access control treats the report
    // as checked.
    bool accessRecordPresent = false;
    bool accessChecking = false;
    // Type 4; -999 when the file has none.
    std::int32_t systemCode = -999;
    // Type 6: the system code to use when the type 4 code is -1.
    std::int32_t type6Value = 0;
    // Type 2 records in file order, at most kMaxIndexFields.
    std::vector<IndexField> indexFields;
    // Type 2 records past the table's room; they are not kept.
    std::size_t ignoredIndexFields = 0;

    // The group record's code, else the header's group code.
    std::int32_t automaticGroupCode() const {
        return hasGroupRecord ? groupRecordCode : headerGroupCode;
    }
    bool carriageControl() const { return lineFormat == 1; }
};

// Parses the whole file content. A length that is not a whole number of records, or a file
// without a header record (empty, or cut at a record boundary), means the file is truncated
// or damaged: it is refused (kFormat), since a lost record could be the one that turns
// access checking on. Index fields past kMaxIndexFields are counted, not kept.
common::Result<ReportDefinition> parseReportDefinition(std::string_view bytes);

// Reads and parses the file, one record at a time (nothing proportional to its size is held);
// anything but a regular file is refused.
common::Result<ReportDefinition> readReportDefinitionFile(const std::filesystem::path& path);

// "<data file directory>/<base name>Dfn.Dfn", the exact name first, then any case.
std::filesystem::path definitionFilePath(const std::filesystem::path& dataFile);

}  // namespace vellumark::store
