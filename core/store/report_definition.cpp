/*
 * Parses report definition files of fixed 332-byte records, where the first 32-bit field of each
 * record selects how applyRecord fills a ReportDefinition. parseReportDefinition works on bytes
 * already in memory; readReportDefinitionFile reads one record at a time through ReadOnlyFile.
 * Both refuse lengths that are not whole records, skip record 0, apply the rest in file order and
 * finish with requireHeader. A later record of the same type overwrites earlier values, except
 * index fields, which accumulate. definitionFilePath locates the file beside a data file.
 */
#include "core/store/report_definition.h"

#include "core/common/byte_reader.h"
#include "core/common/input_file.h"
#include "core/common/paths.h"
#include "core/store/read_only_file.h"

namespace vellumark::store {
namespace {

using common::readByte;
using common::readInt32LE;
using common::readShortString;

// Records are always whole here, so the reads cannot fail; 0 keeps the compiler honest.
std::int32_t int32At(std::string_view record, std::size_t offset) {
    return readInt32LE(record, offset).value_or(0);
}
std::uint8_t byteAt(std::string_view record, std::size_t offset) {
    return readByte(record, offset).value_or(0);
}

// Every value sits at a fixed offset in the record; the record's type field is not consulted here.
IndexField parseIndexField(std::string_view record) {
    IndexField field;
    field.name = readShortString(record, 20, 24);
    field.firstLine = int32At(record, 44);
    field.lastLine = int32At(record, 48);
    field.column = int32At(record, 52);
    field.width = int32At(record, 56);
    field.blankTreatment = readShortString(record, 60, 2);
    field.type = readShortString(record, 62, 16);
    field.acceptedCharacters = readShortString(record, 78, 21);
    field.refusedCharacters = readShortString(record, 99, 21);
    field.requiredString = readShortString(record, 120, 26);
    field.refusedString = readShortString(record, 146, 186);
    return field;
}

void applyRecord(ReportDefinition& definition, std::string_view record) {
    // Type values outside the enum fall to default and are ignored; a second header record
    // overwrites the first's values.
    switch (static_cast<DefinitionRecordType>(int32At(record, 0))) {
        case DefinitionRecordType::kGroup:
            definition.hasGroupRecord = true;
            definition.groupRecordCode = int32At(record, 4);
            break;
        case DefinitionRecordType::kHeader:
            definition.hasHeaderRecord = true;
            definition.reportCode = readShortString(record, 4, 80);
            definition.headerGroupCode = int32At(record, 84);
            definition.headerSubgroupCode = int32At(record, 88);
            definition.lineFormat = int32At(record, 224);
            // Any nonzero byte turns blank compression on.
            definition.blankCompression = byteAt(record, 305) != 0;
            definition.automaticGroupFlag = byteAt(record, 312);
            definition.groupRecordFlag = byteAt(record, 331);
            break;
        case DefinitionRecordType::kIndexField:
            // Once 200 fields are kept, further type 2 records are only counted.
            if (definition.indexFields.size() < kMaxIndexFields) {
                definition.indexFields.push_back(parseIndexField(record));
            } else {
                ++definition.ignoredIndexFields;
            }
            break;
        case DefinitionRecordType::kAccess:
            definition.accessRecordPresent = true;
            definition.accessChecking = byteAt(record, 98) != 0;
            break;
        case DefinitionRecordType::kSystem:
            definition.systemCode = int32At(record, 4);
            break;
        // Type 5 is recognised but nothing from it is kept.
        case DefinitionRecordType::kType5:
            break;
        case DefinitionRecordType::kType6:
            definition.type6Value = int32At(record, 8);
            break;
        default:
            break;
    }
}

// leftover is the length past the last whole record: a 700-byte file gives 700 - 664 = 36, shown
// as "36 de 332 bytes". An empty path, as from the in-memory parser, adds no ": path" part.
common::Error truncatedError(const std::string& path, std::size_t leftover) {
    return common::makeError(common::ErrorCode::kFormat,
                             "Arquivo de definição do relatório incompleto" +
                                 (path.empty() ? std::string() : ": " + path) +
                                 " (o último registro tem " + std::to_string(leftover) +
                                 " de 332 bytes)");
}

// Without its header the file cannot say how the report is laid out or checked: a file cut
// short or emptied must not pass for a report without access checking.
common::Result<ReportDefinition> requireHeader(ReportDefinition definition,
                                               const std::string& path) {
    // A file of exactly one record passes the length check, but that record is skipped, so it has
    // no header and is refused here.
    if (definition.hasHeaderRecord) return definition;
    return common::makeError(common::ErrorCode::kFormat,
                             "Arquivo de definição do relatório sem registro de cabeçalho" +
                                 (path.empty() ? std::string() : ": " + path));
}

}  // namespace

common::Result<ReportDefinition> parseReportDefinition(std::string_view bytes) {
    // Empty input passes this check (0 % 332 is 0) and is refused later by requireHeader.
    if (bytes.size() % kDefinitionRecordSize != 0) {
        return truncatedError({}, bytes.size() % kDefinitionRecordSize);
    }
    ReportDefinition definition;
    // The first record is skipped whatever it holds.
    for (std::size_t at = kDefinitionRecordSize; at < bytes.size(); at += kDefinitionRecordSize) {
        applyRecord(definition, bytes.substr(at, kDefinitionRecordSize));
    }
    return requireHeader(std::move(definition), {});
}

common::Result<ReportDefinition> readReportDefinitionFile(const std::filesystem::path& path) {
    auto file = ReadOnlyFile::open(path);
    // Only the wrong-kind reason is added to the message; a system error number from open is not
    // shown.
    if (!file) {
        return common::makeError(
            common::ErrorCode::kIo,
            "Arquivo de definição do relatório não pode ser aberto: " + path.string() +
                (file.error().message == common::kNotRegularFileMessage
                     ? " (" + file.error().message + ")"
                     : std::string()));
    }
    // The length is checked before any record is read, so a truncated file is refused without
    // partial parsing.
    if (file->size() % static_cast<std::int64_t>(kDefinitionRecordSize) != 0) {
        return truncatedError(path.string(),
                              static_cast<std::size_t>(file->size() % kDefinitionRecordSize));
    }
    ReportDefinition definition;
    // One buffer is reused for every record, so memory stays at one record whatever the file's
    // size.
    std::string record;
    // The first record is skipped whatever it holds.
    for (std::int64_t at = kDefinitionRecordSize; at < file->size(); at += kDefinitionRecordSize) {
        auto read = file->readAt(at, kDefinitionRecordSize, record);
        // A short read, such as from a file that shrank after size() was taken, is treated as a
        // read error.
        if (!read || record.size() != kDefinitionRecordSize) {
            return common::makeError(
                common::ErrorCode::kIo,
                "Erro de leitura no arquivo de definição do relatório: " + path.string());
        }
        applyRecord(definition, record);
    }
    return requireHeader(std::move(definition), path.string());
}

std::filesystem::path definitionFilePath(const std::filesystem::path& dataFile) {
    std::string name = common::reportBaseName(dataFile.string()) + "Dfn.Dfn";
    std::filesystem::path directory = dataFile.parent_path();
    // When nothing matches, the exact-case path below is returned anyway, and opening it later
    // reports the missing file.
    if (auto found = common::findFileIgnoringCase(directory, name)) {
        return *found;
    }
    return directory / name;
}

}  // namespace vellumark::store
