/*
 * Builds fixed-size definition records. Each record starts as kDefinitionRecordSize zero bytes
 * with its type code in the first four bytes, and then fields are written at fixed byte offsets.
 * encodeReportDefinition joins the records behind a leading record of zeros, in a fixed order of
 * kinds.
 */
#include "core/store/definition_file_writer.h"

#include <algorithm>

namespace vellumark::store {
namespace {

std::string emptyRecord(DefinitionRecordType type) {
    // Bytes that no field sets stay zero, and so does the unused room after each short string.
    std::string record(kDefinitionRecordSize, '\0');
    auto value = static_cast<std::uint32_t>(type);
    // The type code is stored little-endian: its lowest byte comes first.
    for (int i = 0; i < 4; ++i) record[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return record;
}

void putInt32(std::string& record, std::size_t offset, std::int32_t value) {
    // Going through uint32 stores the two's-complement bits little-endian, so -1 becomes FF FF FF
    // FF.
    auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        record[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
}

void putShortString(std::string& record, std::size_t offset, std::size_t fieldWidth,
                    const std::string& text) {
    // The field's first byte holds the length, so at most fieldWidth - 1 text bytes fit, and no
    // more than 255 in any case. For example, a 30-character name in the 24-byte name field keeps
    // its first 23 bytes. fieldWidth must be at least 1.
    std::size_t n = std::min({text.size(), fieldWidth - 1, std::size_t{255}});
    record[offset] = static_cast<char>(n);
    // replace overwrites n zero bytes with n text bytes, so the record keeps its size.
    record.replace(offset + 1, n, text, 0, n);
}

}  // namespace

std::string groupRecord(std::int32_t code) {
    std::string record = emptyRecord(DefinitionRecordType::kGroup);
    putInt32(record, 4, code);
    return record;
}

std::string headerRecord(const ReportDefinition& d) {
    std::string record = emptyRecord(DefinitionRecordType::kHeader);
    putShortString(record, 4, 80, d.reportCode);
    putInt32(record, 84, d.headerGroupCode);
    putInt32(record, 88, d.headerSubgroupCode);
    putInt32(record, 224, d.lineFormat);
    // The flags are single bytes; blank compression is stored as 1 or 0.
    record[305] = d.blankCompression ? 1 : 0;
    record[312] = static_cast<char>(d.automaticGroupFlag);
    record[331] = static_cast<char>(d.groupRecordFlag);
    return record;
}

std::string indexFieldRecord(const IndexField& f) {
    std::string record = emptyRecord(DefinitionRecordType::kIndexField);
    putShortString(record, 20, 24, f.name);
    putInt32(record, 44, f.firstLine);
    putInt32(record, 48, f.lastLine);
    putInt32(record, 52, f.column);
    putInt32(record, 56, f.width);
    // A two-byte field leaves room for only one character of blank treatment.
    putShortString(record, 60, 2, f.blankTreatment);
    putShortString(record, 62, 16, f.type);
    putShortString(record, 78, 21, f.acceptedCharacters);
    putShortString(record, 99, 21, f.refusedCharacters);
    putShortString(record, 120, 26, f.requiredString);
    putShortString(record, 146, 186, f.refusedString);
    return record;
}

std::string accessRecord(bool accessChecking) {
    std::string record = emptyRecord(DefinitionRecordType::kAccess);
    record[98] = accessChecking ? 1 : 0;
    return record;
}

std::string systemRecord(std::int32_t systemCode) {
    std::string record = emptyRecord(DefinitionRecordType::kSystem);
    putInt32(record, 4, systemCode);
    return record;
}

std::string type6Record(std::int32_t value) {
    std::string record = emptyRecord(DefinitionRecordType::kType6);
    putInt32(record, 8, value);
    return record;
}

std::string encodeReportDefinition(const ReportDefinition& d) {
    // The leading record is all zeros and carries no type.
    std::string out(kDefinitionRecordSize, '\0');
    if (d.hasGroupRecord) out += groupRecord(d.groupRecordCode);
    if (d.hasHeaderRecord) out += headerRecord(d);
    out += accessRecord(d.accessChecking);
    // A systemCode of -999 means the file has no system record.
    if (d.systemCode != -999) out += systemRecord(d.systemCode);
    out += type6Record(d.type6Value);
    // Index field records come last, in the order of indexFields.
    for (const IndexField& f : d.indexFields) out += indexFieldRecord(f);
    return out;
}

}  // namespace vellumark::store
