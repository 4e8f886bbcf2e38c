#pragma once
// Writes report definition files in the archive's layout (332-byte records), so the archiver
// makes file sets that other readers take, and tests build exact inputs.
#include <cstdint>
#include <string>

#include "core/store/report_definition.h"

namespace vellumark::store {

// One record of each kind; text longer than its field's room is cut.
std::string groupRecord(std::int32_t code);
std::string headerRecord(const ReportDefinition& definition);
std::string indexFieldRecord(const IndexField& field);
std::string accessRecord(bool accessChecking);
std::string systemRecord(std::int32_t systemCode);
std::string type6Record(std::int32_t value);

// A whole file: an empty first record (readers skip it), then the group record (when
// `hasGroupRecord`), header, access, system (when not -999) and type 6 records, then one
// record per index field. Reading it back gives `definition`.
std::string encodeReportDefinition(const ReportDefinition& definition);

}  // namespace vellumark::store
