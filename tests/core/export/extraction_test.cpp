// The data extractor: its script files, the record of a line, and runs over reports made by
// the archiver (ranges, carried and required fields, per-page records, the faults a run must
// stop on, existing outputs, the stop button).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/export/extract_records.h"
#include "core/export/extraction.h"
#include "core/store/spool_archiver.h"
#include "tests/core/export/file_text.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::exporting {
namespace {

namespace fs = std::filesystem;

// Records every message and question. Answers yes/no/cancel with a preset answer, and yes to every
// plain yes/no question. Reports a stop once the number of checks reaches cancelAtCheck.
class ScriptedInteraction : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    common::Answer askYesNoCancel(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    bool askYesNo(const std::string&) override { return true; }
    // The prefix increment makes the first check count as 1, so cancelAtCheck = 2 stops at the
    // second check.
    bool keepResponsiveAndCheckCancel() override { return ++checks >= cancelAtCheck; }

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    common::Answer answer = common::Answer::kYes;
    // Large enough that no test in this file reaches it unless it lowers the value.
    int cancelAtCheck = 1 << 30;
    int checks = 0;
};

// The ten field columns: name, column, line, width, offset, blanks, required, type, input
// mask, output mask.
using FieldCells = std::array<std::string, kFieldColumns>;

// Gives a script covering all pages and lines ("1" to "*"). Field k goes to row k and rule k to
// row k, so fields and rules share row slots but are set independently.
ExtractScript scriptWith(std::vector<FieldCells> fields,
                         std::vector<std::array<std::string, 3>> rules = {}) {
    ExtractScript script;
    script.firstPage = "1";
    script.lastPage = "*";
    script.firstLine = "1";
    script.lastLine = "*";
    for (std::size_t k = 0; k < fields.size(); ++k) script.rows[k].field = fields[k];
    for (std::size_t k = 0; k < rules.size(); ++k) script.rows[k].fieldRule = rules[k];
    return script;
}

// ---- script files ----

TEST(ExtractScriptFile, VersionFourRoundTripsWithTrimmedCellsAndCrLf) {
    ExtractScript script = scriptWith({{" CONTA ", "1", "*", "6", "0", "4", "S", "C", "", ""}},
                                      {{"CONTA", "CHARINC", "'0..9'"}});
    script.description = "Contas a receber";
    script.header = true;
    script.useSeparator = true;
    script.separator = ";";
    script.recordPerPage = true;
    script.rows[98].pageRule = {"T", "def"};
    script.rows[98].lineRule = {"L", "1", "2"};
    const std::string text = scriptFileText(script);

    std::vector<std::string> lines;
    // Each cut must find a CR LF, so the last line must end in one too, or ASSERT_NE fails.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), kScriptV4Lines);
    EXPECT_EQ(lines[0], "XTRFILEV4");
    EXPECT_EQ(lines[2], "S");
    EXPECT_EQ(lines[9], "S");
    EXPECT_EQ(lines[15], "CONTA");  // first field cell of row 1, after 5 rule cells

    auto read = parseScriptText(text);
    ASSERT_TRUE(read.ok()) << read.error().message;
    script.rows[0].fieldCell(kFieldName) = "CONTA";
    EXPECT_EQ(*read, script);
}

// Older layouts, built line by line as their writers laid them out.
std::string oldScript(std::string_view tag, bool untagged, std::size_t headFlags) {
    // Lays out the tag (unless untagged), the description, `headFlags` flag lines, the four
    // ranges, and then every row: 5 rule cells, the field cells and 3 trailing cells. Only row 0
    // has field values, "F1" to "Fn".
    std::string text;
    auto line = [&text](std::string_view value) { text.append(value).append("\r\n"); };
    if (!untagged) line(tag);
    line("Antigo");
    // The first two flags are "S" and the third is the separator ";".
    for (std::size_t k = 0; k < headFlags; ++k) line(k == 0 ? "S" : k == 1 ? "S" : ";");
    // In order: first page, last page, first line, last line, as the v2 and untagged checks below
    // read them back.
    for (std::string_view range : {"2", "3", "4", "*"}) line(range);
    const std::size_t fieldColumns = untagged ? 7 : kFieldColumns;
    for (std::size_t row = 0; row < kScriptRows; ++row) {
        for (int c = 0; c < 5; ++c) line("");
        for (std::size_t c = 1; c <= fieldColumns; ++c) {
            line(row == 0 ? "F" + std::to_string(c) : "");
        }
        for (int c = 0; c < 3; ++c) line("");
    }
    return text;
}

TEST(ExtractScriptFile, ReadsOlderVersions) {
    // Version 3 has three flags and no record-per-page flag, so that flag reads as false.
    auto v3 = parseScriptText(oldScript("XTRFILEV3", false, 3));
    ASSERT_TRUE(v3.ok()) << v3.error().message;
    EXPECT_TRUE(v3->header);
    EXPECT_TRUE(v3->useSeparator);
    EXPECT_EQ(v3->separator, ";");
    EXPECT_FALSE(v3->recordPerPage);
    EXPECT_EQ(v3->rows[0].fieldCell(kFieldOutputMask), "F10");

    // Version 2 has no flag lines, yet the header reads as on and the separator as unused and
    // empty.
    auto v2 = parseScriptText(oldScript("XTRFILEV2", false, 0));
    ASSERT_TRUE(v2.ok()) << v2.error().message;
    EXPECT_EQ(v2->description, "Antigo");
    EXPECT_TRUE(v2->header);
    EXPECT_FALSE(v2->useSeparator);
    EXPECT_EQ(v2->separator, "");
    EXPECT_EQ(v2->firstPage, "2");
    EXPECT_EQ(v2->lastLine, "*");
    EXPECT_EQ(v2->rows[0].fieldCell(kFieldOutputMask), "F10");

    // Untagged scripts have 7 field cells per row, so the seventh lands in the required column and
    // type and output mask stay empty.
    auto untagged = parseScriptText(oldScript("", true, 0));
    ASSERT_TRUE(untagged.ok()) << untagged.error().message;
    EXPECT_EQ(untagged->description, "Antigo");
    EXPECT_EQ(untagged->firstLine, "4");
    EXPECT_EQ(untagged->rows[0].fieldCell(kFieldRequired), "F7");
    EXPECT_EQ(untagged->rows[0].fieldCell(kFieldType), "");
    EXPECT_EQ(untagged->rows[0].fieldCell(kFieldOutputMask), "");
}

TEST(ExtractScriptFile, RefusesDamagedScripts) {
    const std::string good = scriptFileText(scriptWith({}));
    std::string withNul = good;
    // The NUL lands inside the text. Only its presence matters, not what it replaced.
    withNul[20] = '\0';
    std::string longLine = good;
    // Inserting past the start makes one line longer than kMaxScriptLineLength.
    longLine.insert(12, std::string(kMaxScriptLineLength + 1, 'x'));
    std::string truncated = good.substr(0, good.size() / 2);
    std::string unknown = good;
    // The tag is the first 9 characters, replaced here by an unknown version.
    unknown.replace(0, 9, "XTRFILEV9");
    // A line after the last row starts another row, which the limit named in the message refuses.
    std::string extraRow = good + "CAMPO100\r\n";

    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"NUL byte", withNul, "caracteres nulos"},
        {"overlong line", longLine, "mais de 4096"},
        {"truncated", truncated, "termina na linha"},
        {"unknown version", unknown, "versão desconhecida"},
        {"a hundredth row", extraRow, "mais de 99"},
    };
    // The reasons are matched as substrings, since the full messages also name positions.
    for (const Case& c : cases) {
        auto read = parseScriptText(c.text);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_NE(read.error().message.find(c.reason), std::string::npos)
            << c.name << ": " << read.error().message;
    }
    // A single empty line after the last row is accepted.
    EXPECT_TRUE(parseScriptText(good + "\r\n").ok()) << "a trailing empty line is harmless";
}

TEST(ExtractScriptFile, WritesAndReadsFilesAndRefusesFolders) {
    store::TempFolder folder;
    const ExtractScript script = scriptWith({{"A", "1", "*", "2", "0", "4", "N", "C", "", ""}});
    ASSERT_TRUE(writeScriptFile(folder.path() / "s.xtr", script).ok());
    auto read = readScriptFile(folder.path() / "s.xtr");
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(*read, script);
    // A folder and a missing path are both refused.
    EXPECT_FALSE(readScriptFile(folder.path()).ok());
    EXPECT_FALSE(readScriptFile(folder.path() / "missing.xtr").ok());
}

// ---- values and records ----

TEST(ExtractValues, NumbersAreFormattedWithZeroFill) {
    struct Case {
        std::string value, type, output;
        int width;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"1.234,56-", "F", "F", 10, "-001234,56"},
        {"1.234,56-", "F", "D", 10, "-001234.56"},
        {"1,234.56+", "D", "D", 10, "+001234.56"},
        {"  12a3 ", "N", "X", 6, "000123"},
        {"", "N", "F", 5, "00000"},
        {"ABC", "C", "F", 5, "00ABC"},
        {"-1234567", "N", "D", 4, "-1234567"},
    };
    for (const Case& c : cases) {
        // Output F uses ',' and D uses '.' as the decimal mark. The sign goes first and the value
        // is zero-filled to the width with the sign included: "-001234,56" is 10 characters. Type
        // N keeps only digits ("  12a3 " → "000123"), and empty gives all zeros. Type C is
        // zero-filled as text ("00ABC"). A value wider than the width, like "-1234567" at 4, is
        // not cut.
        EXPECT_EQ(formatExtractedNumber(c.value, c.type, c.output, c.width), c.expected)
            << c.value << " " << c.type << c.output;
    }
}

TEST(ExtractValues, DatesReadMonthNamesAndNameWhatIsMissing) {
    struct Case {
        std::string value, input, output;
        std::string expected;  // the date, or the message
        bool ok;
    };
    // MMM reads Portuguese or English abbreviations in any case, and also digits ("011" → 11).
    // Failures name the part that failed and the field. An impossible date puts "Campo VENC:"
    // first. An empty value fails at the day, the first part read.
    const std::vector<Case> cases = {
        {"05/NOV/07", "DD/MMM/YY", "DD/MM/YYYY", "05/11/2007", true},
        {"05/fev/99", "DD/MMM/YY", "DD/MM/YYYY", "05/02/1999", true},
        {"31/dec/2020", "DD/MMM/YYYY", "YYYYMMDD", "20201231", true},
        {"05/011/07", "DD/MMM/YY", "DD/MM/YYYY", "05/11/2007", true},
        {"05/XYZ/07", "DD/MMM/YY", "DD/MM/YYYY", "Erro na formatação do mês : VENC", false},
        {"xx/11/07", "DD/MM/YY", "DD/MM/YYYY", "Erro na formatação do dia : VENC", false},
        {"05/11/", "DD/MM/YY", "DD/MM/YYYY", "Erro na formatação do ano : VENC", false},
        {"31/02/07", "DD/MM/YY", "DD/MM/YYYY", "Campo VENC: Erro na conversão da data...", false},
        {"", "DD/MM/YY", "DD/MM/YYYY", "Erro na formatação do dia : VENC", false},
    };
    for (const Case& c : cases) {
        // "VENC" is used only to name the field in messages.
        auto date = convertExtractedDate(c.value, c.input, c.output, "VENC");
        ASSERT_EQ(date.ok(), c.ok) << c.value;
        EXPECT_EQ(c.ok ? *date : date.error().message, c.expected) << c.value;
    }
}

TEST(ExtractFieldsPrepare, NamesTheFirstCellThatIsNotANumber) {
    struct Case {
        std::size_t column;
        std::string value, message;
    };
    // The cell name goes into the message, with the gender of its Portuguese noun. Width 99999999
    // is refused as too large. A lone "-" is not an offset, while the base "-1" passes.
    const std::vector<Case> cases = {
        {kFieldColumn, "1a", "Campo VALOR: Coluna inválida"},
        {kFieldLine, "", "Campo VALOR: Linha inválida"},
        {kFieldWidth, "x", "Campo VALOR: Tamanho inválido"},
        {kFieldWidth, "99999999", "Campo VALOR: Tamanho inválido"},
        {kFieldOffset, "-", "Campo VALOR: Relativo inválido"},
    };
    for (const Case& c : cases) {
        // The valid first field shows that the message names the failing field, VALOR, not the
        // first one.
        ExtractScript script = scriptWith({{"OK", "1", "*", "1", "0", "4", "N", "C", "", ""},
                                           {"VALOR", "1", "2", "3", "-1", "4", "N", "C", "", ""}});
        script.rows[1].fieldCell(c.column) = c.value;
        auto prepared = ExtractFields::prepare(script);
        ASSERT_FALSE(prepared.ok()) << c.value;
        EXPECT_EQ(prepared.error().message, c.message);
    }
}

TEST(ExtractScriptCheck, RefusesWhatARunWouldRefuseBeforeAnyReportIsKnown) {
    struct Case {
        const char* name;
        std::function<void(ExtractScript&)> change;
        std::string message;  // empty: the script passes
    };
    // Without a report the page count is unknown, so a first page of 900 passes. Empty or reversed
    // pages are refused with messages that end in a blank.
    const std::vector<Case> cases = {
        {"as made", [](ExtractScript&) {}, ""},
        {"any page count", [](ExtractScript& s) { s.firstPage = "900"; }, ""},
        {"numbered range", [](ExtractScript& s) { s.lastPage = "3"; }, ""},
        {"field", [](ExtractScript& s) { s.rows[0].fieldCell(kFieldWidth) = "x"; },
         "Campo DATA: Tamanho inválido"},
        {"first page", [](ExtractScript& s) { s.firstPage = ""; }, "Valor Inicial Inválido "},
        {"backwards", [](ExtractScript& s) { s.firstPage = "4", s.lastPage = "3"; },
         "Valor Final Inválido "},
        {"last line", [](ExtractScript& s) { s.lastLine = "fim"; }, "Linha final inválida"},
    };
    for (const Case& c : cases) {
        ExtractScript script = scriptWith({{"DATA", "1", "*", "8", "0", "0", "N", "C", "", ""}});
        c.change(script);
        const common::Status checked = checkScript(script);
        // A Status tests true when it is ok, which maps a passing script to the empty expected
        // message.
        EXPECT_EQ(checked ? std::string() : checked.error().message, c.message) << c.name;
    }
}

TEST(ExtractFieldsPrepare, HeaderPadsToTheWidestOfWidthAndOutputMask) {
    ExtractScript script =
        scriptWith({{"CONTA", "1", "*", "3", "0", "4", "N", "C", "", ""},
                    {"DATA", "1", "*", "8", "0", "4", "N", "C", "DD/MM/YY", "DD/MM/YYYY"},
                    {"X", "1", "*", "2", "0", "4", "N", "C", "", ""}});
    // Without a separator, each name is cut or padded to the larger of its width and its output
    // mask length: CONTA at 3 → "CON", DATA at max(8, 10) → "DATA" plus 6 blanks, X at 2 → "X ".
    EXPECT_EQ(ExtractFields::prepare(script)->header(), "CONDATA      X ");
    script.useSeparator = true;
    script.separator = ";";
    // With a separator, names are written in full, each followed by the separator, the last
    // included.
    EXPECT_EQ(ExtractFields::prepare(script)->header(), "CONTA;DATA;X;");
}

// The records of every line of a small page.
std::string recordsOf(const ExtractScript& script, const std::vector<std::string_view>& page) {
    // A single RecordBuilder receives every line number of the page in turn, starting at 1, and
    // appends each record to `out`.
    auto fields = ExtractFields::prepare(script);
    EXPECT_TRUE(fields.ok()) << fields.error().message;
    RecordBuilder builder(*fields);
    std::string out;
    for (int line = 1; line <= static_cast<int>(page.size()); ++line) {
        EXPECT_TRUE(builder.addLine(page, line, out).ok());
    }
    return out;
}

TEST(ExtractRecords, LinesAreTakenRelativeOrFixed) {
    const std::vector<std::string_view> page = {"TITULO", "A1", "B2", "C3"};
    // The line after the current one; none after the last.
    EXPECT_EQ(recordsOf(scriptWith({{"N", "1", "*", "2", "1", "4", "N", "C", "", ""}}), page),
              "A1\r\nB2\r\nC3\r\n");
    // The line before: nothing on the first line.
    EXPECT_EQ(recordsOf(scriptWith({{"N", "1", "*", "2", "-1", "4", "N", "C", "", ""}}), page),
              "TI\r\nA1\r\nB2\r\n");
    // A fixed line gives the same value on every record.
    EXPECT_EQ(recordsOf(scriptWith({{"T", "1", "1", "3", "0", "4", "N", "C", "", ""},
                                    {"V", "2", "*", "1", "0", "4", "N", "C", "", ""}}),
                        page),
              "TITI\r\nTIT1\r\nTIT2\r\nTIT3\r\n");
}

TEST(ExtractRecords, MasksBlanksAndRulesShapeTheValue) {
    const std::vector<std::string_view> page = {"CC 12-34 X", "DD ab-cd Y", "CC 56-78 Z"};
    struct Case {
        const char* name;
        FieldCells field;
        std::vector<std::array<std::string, 3>> rules;
        std::string expected;
    };
    // Column 4, width 5, treatment 4 gives "12-34", "ab-cd" and "56-78" from the three lines.
    const FieldCells code = {"V", "4", "*", "5", "0", "4", "N", "C", "", ""};
    // Without a separator, values are padded to their width, so the masked "1234" becomes "1234 ".
    // A filtered-out value empties its single-field record, which drops the line. Two STRINC rules
    // on one field keep a line that matches either. STRINCAMPO puts '/' in as the third character.
    // A rule naming another field, or a STRTROCA rule, leaves the output as it is.
    const std::vector<Case> cases = {
        {"selection mask",
         {"V", "4", "*", "5", "0", "4", "N", "C", "ccxcc", ""},
         {},
         "1234 \r\nabcd \r\n5678 \r\n"},
        {"blanks kept",
         {"V", "3", "*", "4", "0", "3", "N", "C", "", ""},
         {},
         " 12-\r\n ab-\r\n 56-\r\n"},
        {"CHARINC", code, {{"V", "CHARINC", "'0..9','-'"}}, "12-34\r\n56-78\r\n"},
        {"CHAREXC", code, {{"V", "CHAREXC", "'5'"}}, "12-34\r\nab-cd\r\n"},
        {"STRINC", code, {{"V", "STRINC", "1,2='DD'"}}, "ab-cd\r\n"},
        {"STRINC any of two",
         code,
         {{"V", "STRINC", "1,2='XX'"}, {"V", "STRINC", "10,1='Z'"}},
         "56-78\r\n"},
        {"STREXC", code, {{"V", "STREXC", "1,2='CC'"}}, "ab-cd\r\n"},
        {"STRINCAMPO", code, {{"V", "STRINCAMPO", "3,1='/'"}}, "12/-34\r\nab/-cd\r\n56/-78\r\n"},
        {"rule of another field",
         code,
         {{"W", "STRINC", "1,2='DD'"}},
         "12-34\r\nab-cd\r\n56-78\r\n"},
        {"STRTROCA kept but unused",
         code,
         {{"V", "STRTROCA", "1,1='1'"}},
         "12-34\r\nab-cd\r\n56-78\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordsOf(scriptWith({c.field}, c.rules), page), c.expected) << c.name;
    }
}

TEST(ExtractRecords, SeparatorsAndBlankRecords) {
    const std::vector<std::string_view> page = {"AB 12", "   34", "     "};
    ExtractScript script = scriptWith({{"A", "1", "*", "2", "0", "4", "N", "C", "", ""},
                                       {"N", "4", "*", "2", "0", "4", "N", "C", "", ""}});
    EXPECT_EQ(recordsOf(script, page), "AB12\r\n  34\r\n");
    script.useSeparator = true;
    script.separator = ";";
    // A record of separators alone is blank and left out.
    EXPECT_EQ(recordsOf(script, page), "AB;12;\r\n;34;\r\n");
}

TEST(ExtractRecords, RequiredEmptyFieldDropsTheRecord) {
    const std::vector<std::string_view> page = {"A 1", "  2", "C 3"};
    EXPECT_EQ(recordsOf(scriptWith({{"N", "3", "*", "1", "0", "4", "N", "C", "", ""},
                                    {"L", "1", "*", "1", "0", "4", "S", "C", "", ""}}),
                        page),
              "1A\r\n3C\r\n");
}

TEST(ExtractRecords, DateFailureWritesNothingOfItsRecord) {
    const std::vector<std::string_view> page = {"X 01/02/03", "Y 01/XX/03"};
    auto fields = ExtractFields::prepare(
        scriptWith({{"L", "1", "*", "1", "0", "4", "N", "C", "", ""},
                    {"D", "3", "*", "8", "0", "4", "N", "C", "DD/MM/AA", "AAAA-MM-DD"}}));
    RecordBuilder builder(*fields);
    std::string out;
    ASSERT_TRUE(builder.addLine(page, 1, out).ok());
    auto failed = builder.addLine(page, 2, out);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "Erro na formatação do mês : D");
    EXPECT_EQ(out, "X2003-02-01\r\n");
}

TEST(ExtractRecords, CarriedValuesFollowTheFieldOrder) {
    // A record dropped by its required field remembers nothing of the fields after it.
    EXPECT_EQ(recordsOf(scriptWith({{"L", "3", "*", "1", "0", "4", "S", "C", "", ""},
                                    {"N", "1", "*", "1", "0", "4", "C", "C", "", ""}}),
                        {"A 1", "  2", "B  ", "  3"}),
              "1A\r\n2A\r\n3A\r\n");
    // A carried date is converted again wherever it is repeated; with nothing carried yet the
    // empty value fails like any other date.
    const ExtractScript dates =
        scriptWith({{"D", "1", "*", "8", "0", "4", "C", "C", "DD/MM/AA", "AAAA-MM-DD"}});
    // The blank second line carries the raw "01/02/03", which is converted again.
    EXPECT_EQ(recordsOf(dates, {"01/02/03", "        "}), "2003-02-01\r\n2003-02-01\r\n");
    auto fields = ExtractFields::prepare(dates);
    RecordBuilder builder(*fields);
    std::string out;
    const std::vector<std::string_view> page = {"        ", "01/02/03"};
    auto failed = builder.addLine(page, 1, out);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "Erro na formatação do dia : D");
    EXPECT_EQ(out, "");
}

// ---- runs over archived reports ----

class Extraction : public ::testing::Test {
  protected:
    // Archives the spool text into name.DAT with an IAPX index. The writer is released before the
    // file is opened through the session.
    store::ReportDocument archive(const std::string& spool, const std::string& name = "REL") {
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        auto writer =
            store::ReportWriter::create(folder.path() / (name + ".DAT"), std::move(options));
        EXPECT_TRUE(writer.ok()) << writer.error().message;
        std::istringstream in(spool);
        auto summary = store::archiveSpool(in, {}, **writer);
        EXPECT_TRUE(summary.ok()) << summary.error().message;
        // Releases the writer so the archive is closed before ReportDocument::open reads it.
        writer->reset();
        auto opened = store::ReportDocument::open(folder.path() / (name + ".DAT"), session);
        EXPECT_TRUE(opened.ok()) << opened.error().message;
        return std::move(opened).value();
    }

    ExtractionResult run(store::ReportDocument& document, const ExtractScript& script,
                         ExistingFilePolicy policy = ExistingFilePolicy::kAsk) {
        // The blocked flag is set on the context, and every run writes to the same out.txt with 2
        // threads.
        ExtractionContext context(document, interaction);
        context.hasBlockingRules = blocked;
        ExtractionRequest request;
        request.script = script;
        request.pages = pages;
        request.output = output();
        request.existingFile = policy;
        request.threads = 2;
        return runExtraction(context, request);
    }

    fs::path output() const { return folder.path() / "out.txt"; }
    std::string written() const { return slurp(output()); }

    store::TempFolder folder;
    // Creation in the temporary folder is assumed to succeed.
    store::StoreSession session = store::StoreSession::create(folder.path()).value();
    ScriptedInteraction interaction;
    bool blocked = false;
    // Left unset unless a test narrows the run to a page range.
    std::optional<std::pair<std::int32_t, std::int32_t>> pages;
};

// Page headings carry the branch; detail lines need it.
const std::string kBranches =
    "FILIAL 01\nCONTA 111 10,00\nCONTA 112 20,00\n\f"
    "CONTA 113 30,00\n\f"
    "FILIAL 02\nCONTA 221 40,00\n";

ExtractScript branchScript() {
    // FILIAL is carried (C) and read only on FILIAL lines. CONTA is required and read only on
    // CONTA lines, so heading lines give no record. VALOR "10,00" becomes F output zero-filled to
    // 6, "010,00".
    return scriptWith({{"FILIAL", "8", "*", "2", "0", "4", "C", "C", "", ""},
                       {"CONTA", "7", "*", "3", "0", "4", "S", "C", "", ""},
                       {"VALOR", "11", "*", "6", "0", "4", "N", "F", "", "F"}},
                      {{"FILIAL", "STRINC", "1,6='FILIAL'"}, {"CONTA", "STRINC", "1,5='CONTA'"}});
}

TEST_F(Extraction, CarriedValuesCrossPagesAndStartEmptyOnEveryRun) {
    store::ReportDocument report = archive(kBranches);
    // Page 2 has no heading, yet account 113 still gets branch 01 from page 1.
    ASSERT_EQ(run(report, branchScript()).outcome, ExtractionOutcome::kFinished);
    // First record: "01" + "111" + "010,00".
    EXPECT_EQ(written(), "01111010,00\r\n01112020,00\r\n01113030,00\r\n02221040,00\r\n");
    EXPECT_EQ(interaction.messages.back(), "Fim de extração");

    // A report without a heading before its first detail line: nothing carried over.
    store::ReportDocument other = archive("CONTA 331 50,00\nFILIAL 03\nCONTA 332 60,00\n", "OUTRO");
    ASSERT_EQ(run(other, branchScript(), ExistingFilePolicy::kReplace).outcome,
              ExtractionOutcome::kFinished);
    // The run on the other report starts empty, so account 331 gets two blanks for its branch.
    EXPECT_EQ(written(), "  331050,00\r\n03332060,00\r\n");
}

TEST_F(Extraction, HeaderSeparatorAndRanges) {
    store::ReportDocument report = archive(kBranches);
    ExtractScript script = branchScript();
    script.header = true;
    script.useSeparator = true;
    script.separator = "|";
    script.firstLine = "2";
    script.lastLine = "2";
    ASSERT_EQ(run(report, script).outcome, ExtractionOutcome::kFinished);
    // Line 2 of each page (page 2 has a single line); the headings on line 1 are never read.
    EXPECT_EQ(written(), "FILIAL|CONTA|VALOR|\r\n|111|010,00|\r\n|221|040,00|\r\n");

    pages = std::pair{3, 3};
    script.firstLine = "5";
    script.lastLine = "*";
    ASSERT_EQ(run(report, script, ExistingFilePolicy::kReplace).outcome,
              ExtractionOutcome::kFinished);
    EXPECT_EQ(written(), "FILIAL|CONTA|VALOR|\r\n") << "a first line past the page gives nothing";
}

TEST_F(Extraction, RecordPerPageWritesOneLinePerPage) {
    store::ReportDocument report = archive("A 1\nB 2\n\f   \n\fC 3\n");
    ExtractScript script = scriptWith({{"L", "1", "*", "1", "0", "4", "N", "C", "", ""},
                                       {"N", "3", "*", "1", "0", "4", "N", "C", "", ""}});
    // All records of a page are joined into one output line. The blank second page still gives an
    // empty line.
    script.recordPerPage = true;
    ASSERT_EQ(run(report, script).outcome, ExtractionOutcome::kFinished);
    // Each form feed starts a new page: "A 1\nB 2\n", "   \n", "C 3\n".
    ASSERT_EQ(report.Paginas(), 3);
    EXPECT_EQ(written(), "A1B2\r\n\r\nC3\r\n");
}

// The page as stored: a line feed alone ends a line as CR LF does.
TEST_F(Extraction, ALineFeedAloneEndsALine) {
    const fs::path dat = folder.path() / "LF.DAT";
    {
        auto writer = store::ReportWriter::create(dat, {}).value();
        // The line feed inside this added line splits it into two stored lines, so the report
        // holds three lines.
        ASSERT_TRUE(writer->addLine("A 1\nB 2").ok());
        ASSERT_TRUE(writer->addLine("C 3").ok());
        ASSERT_TRUE(writer->finish().ok());
    }
    store::ReportDocument report = store::ReportDocument::open(dat, session).value();
    const ExtractScript script = scriptWith({{"L", "1", "*", "1", "0", "4", "N", "C", "", ""},
                                             {"FIRST", "1", "1", "1", "0", "4", "N", "C", "", ""}});
    ASSERT_EQ(run(report, script).outcome, ExtractionOutcome::kFinished);
    EXPECT_EQ(written(), "AA\r\nBA\r\nCA\r\n");
}

// Lines are read as stored, not padded: a required field past a line's end is empty and drops
// the record, and a separated value is only what the line holds.
TEST_F(Extraction, ShortLinesAreReadAsStored) {
    // The lines are "AB", "ABCDEFGH" and an empty line.
    store::ReportDocument report = archive("AB\nABCDEFGH\n\n");
    const ExtractScript required = scriptWith({{"X", "1", "*", "2", "0", "3", "N", "C", "", ""},
                                               {"REQ", "5", "*", "2", "0", "3", "S", "C", "", ""}});
    ASSERT_EQ(run(report, required).outcome, ExtractionOutcome::kFinished);
    // "AB" has no column 5, so REQ is empty and that record is dropped, as is the record of the
    // empty line.
    EXPECT_EQ(written(), "ABEF\r\n");

    ExtractScript separated = scriptWith({{"X", "1", "*", "5", "0", "3", "N", "C", "", ""},
                                          {"Y", "7", "*", "4", "0", "3", "N", "C", "", ""}});
    separated.useSeparator = true;
    separated.separator = ";";
    ASSERT_EQ(run(report, separated, ExistingFilePolicy::kReplace).outcome,
              ExtractionOutcome::kFinished);
    // X takes columns 1-5 and Y columns 7-10. "AB" gives "AB;;", and the 8-character line gives
    // "GH" for Y. The empty line gives ";;" and is left out.
    EXPECT_EQ(written(), "AB;;\r\nABCDE;GH;\r\n");
}

TEST_F(Extraction, ADateThatFailsStopsNamingPageAndLine) {
    store::ReportDocument report = archive("X 01/02/03\n\fY 04/05/06\nZ 31/AB/06\nW 01/01/01\n");
    ExtractScript script =
        scriptWith({{"L", "1", "*", "1", "0", "4", "N", "C", "", ""},
                    {"VENC", "3", "*", "8", "0", "4", "N", "C", "DD/MM/AA", "DD.MM.AAAA"}});
    ASSERT_EQ(run(report, script).outcome, ExtractionOutcome::kStopped);
    EXPECT_EQ(written(), "X01.02.2003\r\nY04.05.2006\r\n");
    // The failure message is the only one shown; no closing message follows it.
    ASSERT_EQ(interaction.messages.size(), 1u);
    EXPECT_EQ(interaction.messages[0], "Erro na formatação do mês : VENC (página 2, linha 2)");
}

TEST_F(Extraction, NothingIsWrittenForABadCellABadRangeOrABlockedUser) {
    store::ReportDocument report = archive(kBranches);
    struct Case {
        const char* name;
        std::function<void(ExtractScript&)> damage;
        bool blockedUser;
        std::string message;
    };
    // The report has 3 pages, so a first page of 0 and a last page of 9 are both refused before
    // any output is created.
    const std::vector<Case> cases = {
        {"column", [](ExtractScript& s) { s.rows[2].fieldCell(kFieldColumn) = "onze"; }, false,
         "Campo VALOR: Coluna inválida"},
        {"first page", [](ExtractScript& s) { s.firstPage = "0"; }, false,
         "Valor Inicial Inválido "},
        {"last page", [](ExtractScript& s) { s.lastPage = "9"; }, false, "Valor Final Inválido "},
        {"first line", [](ExtractScript& s) { s.firstLine = "a"; }, false,
         "Linha inicial inválida"},
        {"last line", [](ExtractScript& s) { s.lastLine = "fim"; }, false, "Linha final inválida"},
        {"blocked", [](ExtractScript&) {}, true,
         "Você tem bloqueio de campos neste relatório, não poderá extrair dados..."},
    };
    for (const Case& c : cases) {
        // Cleared for each case so the comparison sees that case's single message.
        interaction.messages.clear();
        ExtractScript script = branchScript();
        c.damage(script);
        blocked = c.blockedUser;
        EXPECT_EQ(run(report, script).outcome, ExtractionOutcome::kStopped) << c.name;
        EXPECT_EQ(interaction.messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_FALSE(fs::exists(output())) << c.name;
    }
}

TEST_F(Extraction, ExistingOutputIsReplacedAppendedOrKept) {
    store::ReportDocument report = archive("A\n");
    const ExtractScript script = scriptWith({{"L", "1", "*", "1", "0", "4", "N", "C", "", ""}});
    // Binary mode keeps the CR LF exactly as the expected texts spell it.
    std::ofstream(output(), std::ios::binary) << "old\r\n";

    // With kAsk and an existing file, the replace-or-append question is asked. Cancel leaves the
    // old file untouched.
    interaction.answer = common::Answer::kCancel;
    EXPECT_EQ(run(report, script).outcome, ExtractionOutcome::kCancelled);
    EXPECT_EQ(written(), "old\r\n");
    EXPECT_EQ(interaction.questions.back(), std::string(kReplaceOrAppendQuestion));

    interaction.answer = common::Answer::kNo;
    // No appends to the old file, while Yes replaces it.
    EXPECT_EQ(run(report, script).outcome, ExtractionOutcome::kFinished);
    EXPECT_EQ(written(), "old\r\nA\r\n");

    interaction.answer = common::Answer::kYes;
    EXPECT_EQ(run(report, script).outcome, ExtractionOutcome::kFinished);
    EXPECT_EQ(written(), "A\r\n");

    // kRefuse stops without asking.
    EXPECT_EQ(run(report, script, ExistingFilePolicy::kRefuse).outcome,
              ExtractionOutcome::kStopped);
    EXPECT_EQ(interaction.messages.back(), "Arquivo já Existe");
}

TEST_F(Extraction, StopButtonEndsTheRunBetweenLines) {
    std::string spool;
    // Page 1 holds 200 lines and page 2 holds "NEXT".
    for (int k = 0; k < 200; ++k) spool += "L" + std::to_string(k) + "\n";
    store::ReportDocument report = archive(spool + "\fNEXT\n");
    interaction.cancelAtCheck = 2;  // the second look, after 128 lines of page 1
    const ExtractScript script = scriptWith({{"L", "1", "*", "4", "0", "4", "N", "C", "", ""}});
    EXPECT_EQ(run(report, script).outcome, ExtractionOutcome::kCancelled);
    const std::string out = written();
    // Each record ends in one LF, so 128 line feeds means 128 records were written before the
    // stop.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 128);
    EXPECT_EQ(out.find("NEXT"), std::string::npos);
    EXPECT_EQ(interaction.messages.back(), std::string(kCancelledMessage));
}

}  // namespace
}  // namespace vellumark::exporting
