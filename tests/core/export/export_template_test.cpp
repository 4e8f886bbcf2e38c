// Column export templates: the ".exp" file, the filter parsers, validation and the row rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/export/date_mask.h"
#include "core/export/export_template.h"
#include "core/export/filter_set.h"
#include "core/export/template_rows.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::exporting {
namespace {

// Builds `count` lines "L1", "L2" and so on, each ended by CR LF, so a test can size a template by
// its line count alone.
std::string lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + "\r\n";
    return text;
}

TemplateField field(std::initializer_list<std::pair<std::size_t, std::string>> cells) {
    TemplateField f;
    f.cell(kRowFirstLine) = "1";
    f.cell(kRowLastLine) = "999";
    f.cell(kRowColumn) = "1";
    f.cell(kRowWidth) = "5";
    f.cell(kRowBlanks) = "3";
    f.cell(kRowName) = "CAMPO";
    f.cell(kRowType) = "C";
    for (const auto& [row, text] : cells) f.cell(row) = text;
    return f;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from void
// functions. The error message is streamed so a failed preparation shows its reason.
PreparedTemplate prepared(std::vector<TemplateField> fields) {
    auto result = PreparedTemplate::prepare(ExportTemplate{std::move(fields)});
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return std::move(result).value();
}

// A field takes 15 lines. So 30 lines give 2 fields, and 31 lines give a third field whose first
// cell is "L31" and whose other cells are empty. Empty text still yields one field. Cells are
// numbered from 1.
TEST(TemplateFile, LineCountsGiveFields) {
    auto thirty = parseTemplateText(lines(30));
    ASSERT_TRUE(thirty.ok());
    EXPECT_EQ(thirty->fields.size(), 2u);
    auto thirtyOne = parseTemplateText(lines(31));
    ASSERT_TRUE(thirtyOne.ok());
    ASSERT_EQ(thirtyOne->fields.size(), 3u);
    EXPECT_EQ(thirtyOne->fields[2].cell(1), "L31");
    EXPECT_EQ(thirtyOne->fields[2].cell(2), "");
    auto empty = parseTemplateText("");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->fields.size(), 1u);
    // LF endings and a last line without an ending read the same.
    auto unix = parseTemplateText("1\n2\n3");
    ASSERT_TRUE(unix.ok());
    // With only three lines, the third line lands in cell 3 of the single field.
    EXPECT_EQ(unix->fields[0].cell(3), "3");
}

// Three fields at 15 lines each are written as 45 lines. The comment cell holds a byte outside
// ASCII, and it must read back unchanged for the equality to hold.
TEST(TemplateFile, WritesAndReadsBackThreeFields) {
    ExportTemplate original{
        {field({{kRowName, "A"}}), field({{kRowName, "B"}}), field({{kRowComment, "\xE9tude"}})}};
    store::TempFolder folder;
    auto path = folder.path() / "t.exp";
    ASSERT_TRUE(writeTemplateFile(path, original).ok());
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // 45 LF and 45 CR together show that every line, the last included, ends in CR LF.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 45);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 45);
    auto back = readTemplateFile(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, original);
}

TEST(TemplateFile, RefusesDamagedFiles) {
    // The limit is 1001 fields: 1001 × 15 = 15015 lines pass, and one more line opens field 1002.
    EXPECT_TRUE(parseTemplateText(lines(1001 * 15)).ok());
    auto tooMany = parseTemplateText(lines(1001 * 15 + 1));
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.error().message, "Template com mais de 1001 campos, não pode ser usado...");
    // A single 5000-character line with no ending is refused.
    EXPECT_FALSE(parseTemplateText(std::string(5000, 'x')).ok());
    // The explicit length of 7 keeps the embedded NUL and the byte after it; the const char*
    // constructor would stop at the NUL.
    EXPECT_FALSE(parseTemplateText(std::string("1\r\n\0\x01\r\n", 7)).ok());
    store::TempFolder folder;
    const auto fifo = folder.path() / "fifo.exp";
    // A named pipe gives a path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string notAFile = " não é um arquivo comum...";
    // Folders and pipes get the "not a regular file" message with the path, while a path that does
    // not exist gets the "not found" message.
    for (const auto& [path, message] :
         {std::pair{folder.path(), "Template inválido: " + folder.path().string() + notAFile},
          {fifo, "Template inválido: " + fifo.string() + notAFile},
          {folder.path() / "missing.exp",
           "Arquivo de template não encontrado: " + (folder.path() / "missing.exp").string()}}) {
        auto read = readTemplateFile(path);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.error().message, message);
    }
}

// Items are quoted and separated by commas, and 'X..Y' is a range. Unquoted text is invalid. A
// reversed range parses but adds nothing. An unclosed quote makes the call fail, yet 'A' parsed
// before the failure stays in the set.
TEST(CharacterFilter, ParsesItemsAndRanges) {
    struct Case {
        std::string text;
        bool valid;
        std::string accepted;
        std::string refused;
    };
    const Case cases[] = {
        {"'A..Z','0..9'", true, "AMZ059", "a-"},
        {"'A'", true, "A", "BZ"},
        {"A..Z", false, "", "A"},
        {"'Z..A'", true, "", "AZ"},
        {"'0..9','.',','", true, "0.,9", "-"},
        {"'A','B", false, "A", "B"},
        {"'\x80..\x9F'", true, "\x80\x9F", "\x7F\xA0"},
    };
    for (const Case& c : cases) {
        SetOfChar set;
        EXPECT_EQ(TFiltro::EncheFiltro(c.text, "F", set, 0), c.valid) << c.text;
        // The cast to unsigned char keeps bytes such as '\x80' from becoming negative indexes
        // where char is signed.
        for (char ch : c.accepted) EXPECT_TRUE(set.test(static_cast<unsigned char>(ch))) << c.text;
        for (char ch : c.refused) EXPECT_FALSE(set.test(static_cast<unsigned char>(ch))) << c.text;
    }
}

// The format is column,width='text'. The width must equal the length of the quoted text, the
// quotes are required, and both numbers must be present and numeric.
TEST(StringFilter, ParsesColumnWidthAndText) {
    TgStrStr filter;
    EXPECT_TRUE(TFiltro::EncheStr("13,3='MOV'", "F", filter, 0));
    EXPECT_EQ(filter.Col, 13);
    EXPECT_EQ(filter.Tam, 3);
    EXPECT_EQ(filter.FilStr, "MOV");
    for (std::string bad :
         {"13,4='MOV'", "13,3=MOV", ",3='MOV'", "13='MOV'", "x,3='MOV'", "13,3='MOV"}) {
        TgStrStr f;
        EXPECT_FALSE(TFiltro::EncheStr(bad, "F", f, 0)) << bad;
    }
    TgStrStr partial;
    // The call fails on the width/text mismatch, but only after Col and Tam have already been
    // stored in the filter.
    EXPECT_FALSE(TFiltro::EncheStr("7,4='MOV'", "F", partial, 0));
    EXPECT_EQ(partial.Col, 7);
    EXPECT_EQ(partial.Tam, 4);
}

TEST(TemplateValidation, GivesTheFirstFailureMessage) {
    struct Case {
        std::size_t row;
        std::string value;
        std::string message;
    };
    // The messages number the field from zero, so the second field is reported as Campo1. Width
    // 192437309 is refused as too large. A blank treatment of "12" fails the one-character check,
    // while "5" is one character but not an accepted treatment.
    const Case cases[] = {
        {kRowFirstLine, "x",
         "Erro no template, Linha Inicial Do Campo1 \"VALOR\" está inválido, verifique..."},
        {kRowLastLine, "",
         "Erro no template, Linha Final Do Campo1 \"VALOR\" está inválido, verifique..."},
        {kRowColumn, "1a", "Erro no template, Coluna Do Campo1 \"VALOR\" inválida"},
        {kRowWidth, "", "Erro no template, Tamanho Do Campo1 \"VALOR\" inválido"},
        {kRowWidth, "192437309", "Erro no template, Tamanho Do Campo1 \"VALOR\" inválido"},
        {kRowBlanks, "12",
         "Erro no template, Número de Caracteres Do Tratamento de Brancos Do Campo1 \"VALOR\" está "
         "inválido, verifique..."},
        {kRowBlanks, "5",
         "Erro no template, Tratamento de Brancos Do Campo1 \"VALOR\" está inválido, verifique..."},
        {kRowType, "",
         "Erro no template, Número de Caracteres Do Tipo Do Campo1 \"VALOR\" está inválido, "
         "verifique..."},
        {kRowType, "x", "Erro no template, Tipo Do Campo1 \"VALOR\" está inválido, verifique..."},
        {kRowCharInc, "A..Z", "Erro no template, CharInc inválido..."},
        {kRowCharExc, "'A", "Erro no template, CharExc inválido..."},
        {kRowStrInc, "13,4='MOV'", "Erro no template, StrInc inválido..."},
        {kRowStrExc, "13,3=MOV", "Erro no template, StrExc inválido..."},
    };
    // The valid first field ensures that each failure comes from the second field, VALOR.
    for (const Case& c : cases) {
        TemplateField bad = field({{kRowName, "VALOR"}});
        bad.cell(c.row) = c.value;
        auto result = PreparedTemplate::prepare(ExportTemplate{{field({}), bad}});
        ASSERT_FALSE(result.ok()) << c.value;
        EXPECT_EQ(result.error().message, c.message);
    }
    // Filters are checked before the numbers of the same field.
    auto both = PreparedTemplate::prepare(
        ExportTemplate{{field({{kRowFirstLine, "x"}, {kRowCharInc, "bad"}})}});
    ASSERT_FALSE(both.ok());
    EXPECT_EQ(both.error().message, "Erro no template, CharInc inválido...");
    // A lowercase type is accepted and stored in upper case.
    auto lowerType = PreparedTemplate::prepare(ExportTemplate{{field({{kRowType, "n"}})}});
    ASSERT_TRUE(lowerType.ok());
    EXPECT_EQ(lowerType->fields().fields[0].cell(kRowType), "N");
    // 1002 fields is one more than the 1001 the file format allows.
    ExportTemplate huge{std::vector<TemplateField>(1002, field({}))};
    EXPECT_FALSE(PreparedTemplate::prepare(huge).ok());
}

TEST(TemplateRows, HeaderCutsNamesToWidthLessOne) {
    auto t =
        prepared({field({{kRowName, "VALOR TOTAL"}}), field({{kRowName, "X"}, {kRowWidth, "0"}})});
    // "VALO" padded to 5 and a blank; a width of 0 leaves only the blank.
    EXPECT_EQ(t.header(false).text,
              "VALO  "
              " ");
    // Cell mode keeps the full name, uncut, and numbers columns from 1.
    auto cells = t.header(true).cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].value, "VALOR TOTAL");
    EXPECT_EQ(cells[1].column, 2);
}

TEST(TemplateRows, BlankTreatments) {
    // Treatment 0 trims spaces only, so tabs survive. Treatment 1 trims the right end and 2 the
    // left end, both taking spaces and tabs. Treatment 3 keeps the value as is, and 4 trims both
    // ends of spaces and tabs.
    EXPECT_EQ(treatBlanks(" a\tb ", "0"), "a\tb");
    EXPECT_EQ(treatBlanks("\t a \t", "1"), "\t a");
    EXPECT_EQ(treatBlanks("\t a \t", "2"), "a \t");
    EXPECT_EQ(treatBlanks("\t a \t", "3"), "\t a \t");
    EXPECT_EQ(treatBlanks("\t a \t", "4"), "a");
    EXPECT_EQ(treatBlanks("\t\t", "0"), "\t\t");
}

// Columns are counted from 1, so in the line "MOV" is at 13-15, "00123" at 17-21 and "ABC" at
// 23-25. Each value is padded to its width plus one blank.
TEST(TemplateRows, BuildsTextRowsWithFiltersAndRanges) {
    const std::string line = "123456789012MOV 00123 ABC";
    std::vector<std::string> messages;
    // Field 0: columns 17-21, only digits; field 1: only on lines 2 to 3; field 2: StrInc MOV;
    // field 3: StrExc MOV; field 4: blanks only, removed.
    auto t = prepared({
        field({{kRowColumn, "17"}, {kRowCharInc, "'0..9'"}}),
        field({{kRowColumn, "23"}, {kRowWidth, "3"}, {kRowFirstLine, "2"}, {kRowLastLine, "3"}}),
        field({{kRowColumn, "23"}, {kRowWidth, "3"}, {kRowStrInc, "13,3='MOV'"}}),
        field({{kRowColumn, "23"}, {kRowWidth, "3"}, {kRowStrExc, "13,3='MOV'"}}),
        field({{kRowColumn, "16"}, {kRowWidth, "1"}, {kRowBlanks, "0"}}),
        field({{kRowColumn, "1"}, {kRowWidth, "3"}, {kRowCharExc, "'2'"}}),
    });
    EXPECT_EQ(t.row(1, line, false, messages).text,
              "00123 "
              "    "
              "ABC "
              "    "
              "  "
              "    ");
    EXPECT_EQ(t.row(2, line, false, messages).text,
              "00123 "
              "ABC "
              "ABC "
              "    "
              "  "
              "    ");
    auto cells = t.row(2, line, true, messages).cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].column, 1);
    EXPECT_EQ(cells[2].column, 3);
    // A value longer than the padding width is not cut; a short line gives what is there.
    auto shortLine = prepared({field({{kRowColumn, "3"}, {kRowWidth, "5"}})});
    // From column 3 of "abcd" only "cd" is left, padded to 5+1. "ab" does not reach column 3, so
    // all six characters are blanks.
    EXPECT_EQ(shortLine.row(1, "abcd", false, messages).text, "cd    ");
    EXPECT_EQ(shortLine.row(1, "ab", false, messages).text, "      ");
    EXPECT_TRUE(messages.empty());
}

TEST(TemplateRows, SelectionMaskAndDates) {
    std::vector<std::string> messages;
    // In the mask "ccxcc", 'c' keeps a character and 'x' drops it. "12/34567" gives "1234", and
    // characters past the mask are dropped. The result is padded to 9+1 = 10.
    auto selection = prepared({field({{kRowWidth, "9"}, {kRowReportMask, "ccxcc"}})});
    EXPECT_EQ(selection.row(1, "12/34567", false, messages).text, "1234      ");
    auto dates = prepared(
        {field({{kRowWidth, "8"}, {kRowReportMask, "DD/MM/AA"}, {kRowExportMask, "AAAA-MM-DD"}})});
    // Two-digit years 00-50 read as 20xx and 51-99 as 19xx: 07→2007, 50→2050, 51→1951.
    EXPECT_EQ(dates.row(1, "05/03/07", true, messages).cells[0].value, "2007-03-05");
    EXPECT_EQ(dates.row(1, "05/03/51", true, messages).cells[0].value, "1951-03-05");
    EXPECT_EQ(dates.row(1, "05/03/50", true, messages).cells[0].value, "2050-03-05");
    EXPECT_TRUE(messages.empty());
    // An impossible date gives a blank value of width 8+1 and adds the conversion message once.
    EXPECT_EQ(dates.row(1, "31/02/07", false, messages).text, "         ");
    EXPECT_EQ(messages, std::vector<std::string>{"Erro na conversão da data..."});
    ASSERT_TRUE(readMaskedDate("31/12/99", "DD/MM/YY"));
    EXPECT_EQ(formatMaskedDate(*readMaskedDate("31/12/99", "DD/MM/YY"), "DD/MM/YYYY"),
              "31/12/1999");
    // A mask with only hour and minute parts yields no date.
    EXPECT_FALSE(readMaskedDate("10:30", "HH:NN"));
    EXPECT_FALSE(readMaskedDate("xx/03/07", "DD/MM/YY"));
    // d and m are not zero-padded. The time parts read 00 because the date holds no time. Quoted
    // text is copied literally, and dddd and mmm give Portuguese weekday and short month names.
    EXPECT_EQ(formatMaskedDate({2024, 2, 29}, "d/m/yy hh:nn 'dia' dddd mmm"),
              "29/2/24 00:00 dia quinta-feira fev");
}

TEST(TemplateRows, TypeConversions) {
    struct Case {
        std::string value;
        char type;
        std::string converted;
    };
    const Case cases[] = {
        {"1.234,56-", 'F', "-1234.56"}, {"1.234,56-", 'D', "-1.23456"},
        {"1.234,56-", 'N', "-123456"},  {"+12-", 'N', "+12-"},
        {"00123", 'C', "00123"},        {"12A", 'C', "12A"},
    };
    // F drops the '.' grouping, turns ',' into the decimal point and moves a trailing sign to the
    // front. D keeps '.' and drops ','. N drops both separators. "+12-" has two signs and is left
    // unchanged. C never converts.
    for (const Case& c : cases) EXPECT_EQ(convertForType(c.value, c.type), c.converted) << c.value;
}

TEST(TemplateRows, BlankLines) {
    // Spaces, tabs and control bytes such as 0x01 and 0x0C count as blank, but any printable
    // character like '.' does not.
    EXPECT_TRUE(isBlankLine(""));
    EXPECT_TRUE(isBlankLine(" \t\x01\x0C  "));
    EXPECT_FALSE(isBlankLine("  .  "));
}

}  // namespace
}  // namespace vellumark::exporting
