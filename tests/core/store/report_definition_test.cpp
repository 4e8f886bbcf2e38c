/*
 * Tests report definition files, which are a run of 332-byte records whose first record is always
 * skipped. A round trip through encodeReportDefinition and parseReportDefinition must keep every
 * field, and texts sit at fixed offsets as a length byte followed by the characters. Later records
 * override earlier ones, absent ones leave defaults, index fields past kMaxIndexFields are only
 * counted, and a short record or a missing header is refused. The last tests build DefChave tables
 * from index fields or from field-list text.
 */
#include "core/store/report_definition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/store/def_chave.h"
#include "core/store/definition_file_writer.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::store {
namespace {

// Each member gets a distinct value, so a field read from the wrong offset shows up.
IndexField sampleField(std::string name) {
    IndexField f;
    f.name = std::move(name);
    f.firstLine = 5;
    f.lastLine = 60;
    f.column = 12;
    f.width = 8;
    f.blankTreatment = "E";
    f.type = "DT";
    f.acceptedCharacters = "0123456789/";
    f.refusedCharacters = "*";
    f.requiredString = "20";
    f.refusedString = "TOTAL";
    return f;
}

// lineFormat 1 makes carriageControl() true. hasGroupRecord stays unset, so header group code 7
// serves as the automatic group.
ReportDefinition sampleDefinition() {
    ReportDefinition d;
    d.hasHeaderRecord = true;
    d.reportCode = "VENDAS01";
    d.headerGroupCode = 7;
    d.headerSubgroupCode = 3;
    d.lineFormat = 1;
    d.blankCompression = true;
    d.automaticGroupFlag = 1;
    d.groupRecordFlag = 1;
    d.accessChecking = true;
    d.systemCode = 42;
    d.type6Value = 17;
    d.indexFields = {sampleField("CLIENTE"), sampleField("DATA")};
    return d;
}

// Compares member by member; hasHeaderRecord, ignoredIndexFields and accessRecordPresent are left
// out.
void expectSameDefinition(const ReportDefinition& a, const ReportDefinition& b) {
    EXPECT_EQ(a.hasGroupRecord, b.hasGroupRecord);
    EXPECT_EQ(a.groupRecordCode, b.groupRecordCode);
    EXPECT_EQ(a.reportCode, b.reportCode);
    EXPECT_EQ(a.headerGroupCode, b.headerGroupCode);
    EXPECT_EQ(a.headerSubgroupCode, b.headerSubgroupCode);
    EXPECT_EQ(a.lineFormat, b.lineFormat);
    EXPECT_EQ(a.blankCompression, b.blankCompression);
    EXPECT_EQ(a.automaticGroupFlag, b.automaticGroupFlag);
    EXPECT_EQ(a.groupRecordFlag, b.groupRecordFlag);
    EXPECT_EQ(a.accessChecking, b.accessChecking);
    EXPECT_EQ(a.systemCode, b.systemCode);
    EXPECT_EQ(a.type6Value, b.type6Value);
    EXPECT_EQ(a.indexFields, b.indexFields);
}

TEST(ReportDefinition, EveryFieldOfEveryRecordTypeIsReadBack) {
    ReportDefinition written = sampleDefinition();
    auto read = parseReportDefinition(encodeReportDefinition(written));
    ASSERT_TRUE(read.ok()) << read.error().message;
    expectSameDefinition(written, *read);
    EXPECT_TRUE(read->carriageControl());
    // Without a group record the header's group code stands for the automatic group.
    EXPECT_EQ(read->automaticGroupCode(), 7);
}

// For example, "VENDAS01" puts its length 8 at offset 4 and its characters at offsets 5 to 12.
TEST(ReportDefinition, RecordsAreReadAtTheirByteOffsets) {
    std::string header = headerRecord(sampleDefinition());
    EXPECT_EQ(header.size(), 332u);
    EXPECT_EQ(header[4], 8);  // length of "VENDAS01"
    EXPECT_EQ(header.substr(5, 8), "VENDAS01");
    EXPECT_EQ(header[84], 7);
    EXPECT_EQ(header[224], 1);
    EXPECT_EQ(header[305], 1);
    // Index field records use the same length-prefixed texts: "DT" is 2 followed by the text at
    // 62, and "TOTAL" is 5 followed by the text at 146.
    std::string field = indexFieldRecord(sampleField("CLIENTE"));
    EXPECT_EQ(field[0], 2);
    EXPECT_EQ(field[20], 7);
    EXPECT_EQ(field.substr(21, 7), "CLIENTE");
    EXPECT_EQ(field[52], 12);
    EXPECT_EQ(field[56], 8);
    EXPECT_EQ(field.substr(62, 3), std::string("\x02"
                                               "DT",
                                               3));
    EXPECT_EQ(field.substr(146, 6), std::string("\x05"
                                                "TOTAL",
                                                6));
}

// 332 zero bytes fill the skipped record, and the second header wins. groupRecord(99) replaces 7
// as the automatic group. With no system or access record, systemCode stays -999 and
// accessChecking stays false, although the header came from a definition with access checking.
TEST(ReportDefinition, LaterRecordsReplaceEarlierOnesAndAbsentOnesKeepDefaults) {
    ReportDefinition first = sampleDefinition();
    ReportDefinition second = sampleDefinition();
    second.reportCode = "VENDAS02";
    second.lineFormat = 0;
    std::string file(332, '\0');
    file += headerRecord(first) + headerRecord(second) + groupRecord(99);
    auto read = parseReportDefinition(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->reportCode, "VENDAS02");
    // lineFormat 0 turns carriageControl() off.
    EXPECT_FALSE(read->carriageControl());
    EXPECT_EQ(read->automaticGroupCode(), 99);
    EXPECT_EQ(read->systemCode, -999);
    EXPECT_FALSE(read->accessChecking);
}

// An index field record in first place is skipped too. The system record after the header still
// sets systemCode to 5.
TEST(ReportDefinition, TheFirstRecordIsSkippedWhateverItHolds) {
    std::string file = indexFieldRecord(sampleField("PRIMEIRO")) +
                       headerRecord(sampleDefinition()) + systemRecord(5);
    auto read = parseReportDefinition(file);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->indexFields.empty());
    EXPECT_EQ(read->systemCode, 5);
}

// F0 to F199 fill the 200 kept slots, F200 to F202 only raise ignoredIndexFields to 3, and the
// system record after them is still read.
TEST(ReportDefinition, FieldsPastTwoHundredAreCountedNotKept) {
    std::string file = std::string(332, '\0') + headerRecord(sampleDefinition());
    for (int i = 0; i < 203; ++i) file += indexFieldRecord(sampleField("F" + std::to_string(i)));
    file += systemRecord(8);  // records after the overflow still count
    auto read = parseReportDefinition(file);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->indexFields.size(), kMaxIndexFields);
    EXPECT_EQ(read->indexFields.back().name, "F199");
    EXPECT_EQ(read->ignoredIndexFields, 3u);
    EXPECT_EQ(read->systemCode, 8);
}

// A 30-character name is written with length 23 and 23 characters. A length byte claiming 200 is
// clamped to the same 23 on reading.
TEST(ReportDefinition, TextsAreCutToTheirRoomBothWays) {
    IndexField f = sampleField(std::string(30, 'N'));
    std::string record = indexFieldRecord(f);
    EXPECT_EQ(record[20], 23);
    record[20] = static_cast<char>(200);  // a length byte that claims more than the room
    auto read =
        parseReportDefinition(std::string(332, '\0') + headerRecord(sampleDefinition()) + record);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->indexFields.at(0).name, std::string(23, 'N'));
}

// Cutting 10 bytes leaves a last record of 322 of 332 bytes, and the message says so. Reading from
// a file adds the path to the message.
TEST(ReportDefinition, ShortLastRecordIsRefusedWithAMessage) {
    std::string file = encodeReportDefinition(sampleDefinition());
    file.resize(file.size() - 10);
    auto parsed = parseReportDefinition(file);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().code, common::ErrorCode::kFormat);
    EXPECT_NE(parsed.error().message.find("322 de 332"), std::string::npos);

    TempFolder folder;
    auto path = folder.path() / "VENDASDfn.Dfn";
    std::ofstream(path, std::ios::binary) << file;
    auto read = readReportDefinitionFile(path);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().message.find(path.string()), std::string::npos);
}

// An emptied or cut file must not pass for a report without access checking.
TEST(ReportDefinition, FileWithoutItsHeaderIsRefusedAndAMissingAccessRecordIsSaid) {
    ReportDefinition checked = sampleDefinition();
    checked.accessChecking = true;
    checked.hasGroupRecord = true;  // records: skipped, group, header, access, ...
    const std::string whole = encodeReportDefinition(checked);
    TempFolder folder;
    auto path = folder.path() / "VENDASDfn.Dfn";
    // Empty, only the skipped record, and cut before the header.
    for (std::size_t records : {0, 1, 2}) {
        // records * 332 keeps 0, 1 or 2 whole records, none of them the header.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, records * 332);
        auto read = readReportDefinitionFile(path);
        ASSERT_FALSE(read.ok()) << records;
        EXPECT_EQ(read.error().code, common::ErrorCode::kFormat);
        EXPECT_EQ(read.error().message,
                  "Arquivo de definição do relatório sem registro de cabeçalho: " + path.string());
        // The parser refuses the same bytes, so the check does not rely on the file reader.
        EXPECT_FALSE(parseReportDefinition(whole.substr(0, records * 332)).ok());
    }
    // Cut right after the header: readable, and it says the access record is missing.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, 3 * 332);
    auto cut = readReportDefinitionFile(path);
    ASSERT_TRUE(cut.ok()) << cut.error().message;
    // Three records end at the header, so accessRecordPresent is false. The full file has the
    // access record and sets accessChecking.
    EXPECT_FALSE(cut->accessRecordPresent);
    auto full = parseReportDefinition(whole);
    ASSERT_TRUE(full.ok());
    EXPECT_TRUE(full->accessRecordPresent);
    EXPECT_TRUE(full->accessChecking);
}

// The expected name is the data file's stem plus "Dfn.Dfn". Once a file with that name in other
// case exists, its own spelling is returned.
TEST(ReportDefinition, FileIsFoundBesideTheDataFileInAnyCase) {
    TempFolder folder;
    EXPECT_EQ(definitionFilePath(folder.path() / "VENDAS01.DAT"),
              folder.path() / "VENDAS01Dfn.Dfn");
    std::ofstream(folder.path() / "vendas01dfn.dfn", std::ios::binary)
        << encodeReportDefinition(sampleDefinition());
    auto path = definitionFilePath(folder.path() / "VENDAS01.DAT");
    EXPECT_EQ(path, folder.path() / "vendas01dfn.dfn");
    auto read = readReportDefinitionFile(path);
    ASSERT_TRUE(read.ok());
    expectSameDefinition(sampleDefinition(), *read);
}

// Row 0 and column 0 stay empty. Each index field fills one row from row 1, with columns 1 to 11
// in template order; a row past the end, such as 7, reads as empty.
TEST(DefChave, RowsFollowTheIndexFieldsInTemplateOrder) {
    DefChave table = DefChave::fromIndexFields(sampleDefinition().indexFields);
    ASSERT_EQ(table.rowCount(), 3u);
    EXPECT_EQ(table.cell(0, 6), "");
    EXPECT_EQ(table.cell(1, 0), "");
    const char* expected[] = {"",        "5",  "60",          "12", "8",  "E",
                              "CLIENTE", "DT", "0123456789/", "*",  "20", "TOTAL"};
    for (std::size_t c = 0; c < DefChave::kColumns; ++c) EXPECT_EQ(table.cell(1, c), expected[c]);
    EXPECT_EQ(table.cell(2, DefChave::kColumnName), "DATA");
    EXPECT_EQ(table.cell(7, 1), "");
}

// Lines fill columns 1 to 11 of row 1, then of row 2, so L22 lands in row 2, column 11. 23 lines
// give a fieldCount of 2.
TEST(DefChave, AFieldListOfTwentyThreeLinesFillsTwoRows) {
    std::string text;
    for (int i = 1; i <= 23; ++i) text += "L" + std::to_string(i) + "\r\n";
    DefChave table = DefChave::fromFieldListText(text);
    ASSERT_EQ(table.fieldCount(), 2u);
    EXPECT_EQ(table.cell(1, 1), "L1");
    EXPECT_EQ(table.cell(1, 11), "L11");
    EXPECT_EQ(table.cell(2, 11), "L22");
}

}  // namespace
}  // namespace vellumark::store
