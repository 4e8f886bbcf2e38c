// extract, run on reports made by the archiver with scripts saved by the extractor's writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "core/export/extract_script.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;
using exporting::ExtractScript;

// Each test gets its own private folder, made when the fixture is constructed, so dir() is valid
// by the time SetUp runs and every file a test writes stays inside it.
class ExtractCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // Overwriting both variables points the program's configuration and data at the private
        // folder, so no run sees settings or catalogues left by another test.
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
    }
    fs::path dir() const { return folder.path(); }
    std::string path(const std::string& name) const { return (dir() / name).string(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    // Writes the spool, archives it to `out` with the fixed index option plus any extra options,
    // and returns `out`; each call overwrites spool.txt.
    std::string archive(const std::string& text, const std::string& out,
                        std::vector<std::string> options = {}) {
        std::ofstream(dir() / "spool.txt", std::ios::binary) << text;
        std::vector<std::string> args = {"archive", path("spool.txt"), "--out",
                                         out,       "--index",         "iapx"};
        args.insert(args.end(), options.begin(), options.end());
        CliRun archived = run(args);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions
        // returning void; a failed archive is reported and the test goes on.
        EXPECT_EQ(archived.exitCode, 0) << archived.err;
        return out;
    }

    // Every line of every page, fields separated by ";"; the caller adds the fields.
    static ExtractScript separatedScript() {
        ExtractScript script;
        script.firstPage = "1";
        script.lastPage = "*";
        script.firstLine = "1";
        script.lastLine = "*";
        script.useSeparator = true;
        script.separator = ";";
        return script;
    }

    // Name and amount of every "CONTA" line, separated by ";".
    std::string saveScript(const std::string& column = "7", const std::string& name = "contas") {
        // Traced on kSpool's first line, the name is the four characters from column 7, and the
        // amount's seven characters from column 13, "1.234,5", come out as "01234,5".
        ExtractScript script = separatedScript();
        script.rows[0].field = {"NOME", column, "*", "4", "0", "4", "S", "C", "", ""};
        script.rows[1].field = {"VALOR", "13", "*", "7", "0", "4", "N", "F", "", "F"};
        // Only the name row carries a rule; the expected records show that kSpool's TOTAL line
        // yields no record under it.
        script.rows[0].fieldRule = {"NOME", "STRINC", "1,5='CONTA'"};
        // The file is named after `name`, so repeated calls overwrite the same script, and a
        // distinct name keeps a bad script apart from the good one.
        EXPECT_TRUE(exporting::writeScriptFile(dir() / (name + ".xtr"), script).ok());
        return path(name + ".xtr");
    }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
};

// Windows-1252 text as the archiver stores it.
const std::string kSpool =
    "CONTA Jo\xE3o  1.234,5\nCONTA Ana   -12,00\n\fTOTAL\nCONTA Ivo       7\n";

TEST_F(ExtractCommands, WritesRecordsToAFileOrStandardOutput) {
    // High bytes are report text, not blank runs, in a report stored without compression.
    const std::string report = archive(kSpool, path("REL.DAT"), {"--no-blank-compression"});
    const std::string script = saveScript();
    CliRun extracted = run({"extract", report, script, "--out", path("out.txt")});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    // Every field, the last one too, is followed by the separator, and each record ends in CRLF;
    // the Windows-1252 byte reaches the file unchanged.
    EXPECT_EQ(slurp(dir() / "out.txt"), "Jo\xE3o;01234,5;\r\nAna;-012,00;\r\nIvo;0000007;\r\n");
    EXPECT_EQ(extracted.err, "");

    // An output of "-" sends records to standard output; page 2, after the form feed, holds TOTAL
    // and Ivo, so one record remains.
    CliRun piped = run({"extract", report, script, "--out", "-", "--pages", "2-2"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, "Ivo;0000007;\r\n");
}

// Lines are read as stored: a required field past a line's end drops the record, and a
// separated value holds no padding.
TEST_F(ExtractCommands, ShortLinesAreReadAsStored) {
    // The second line gives ABCDE, so the field stops at five characters, while the shorter AB is
    // written as is, without padding.
    const std::string report = archive("AB\nABCDEFGH\n", path("REL.DAT"));
    ExtractScript script = separatedScript();
    script.rows[0].field = {"X", "1", "*", "5", "0", "3", "N", "C", "", ""};
    ASSERT_TRUE(exporting::writeScriptFile(dir() / "short.xtr", script).ok());
    CliRun plain = run({"extract", report, path("short.xtr"), "--out", "-"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "AB;\r\nABCDE;\r\n");

    // The added field from column 5 is required: AB has nothing there, so its whole record goes,
    // while ABCDEFGH gives EF.
    script.rows[1].field = {"REQ", "5", "*", "2", "0", "3", "S", "C", "", ""};
    ASSERT_TRUE(exporting::writeScriptFile(dir() / "required.xtr", script).ok());
    CliRun required = run({"extract", report, path("required.xtr"), "--out", "-"});
    ASSERT_EQ(required.exitCode, 0) << required.err;
    EXPECT_EQ(required.out, "ABCDE;EF;\r\n");
}

TEST_F(ExtractCommands, AnExistingOutputNeedsReplaceOrAppend) {
    const std::string report = archive(kSpool, path("REL.DAT"));
    const std::string script = saveScript();
    // The refused run below must leave this file byte for byte.
    std::ofstream(dir() / "out.txt", std::ios::binary) << "antes\r\n";

    CliRun refused = run({"extract", report, script, "--out", path("out.txt")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Arquivo já Existe"), std::string::npos) << refused.err;
    EXPECT_EQ(slurp(dir() / "out.txt"), "antes\r\n");

    // --append keeps the old contents and adds page 2's record; --replace then leaves that record
    // alone.
    ASSERT_EQ(
        run({"extract", report, script, "--out", path("out.txt"), "--append", "--pages", "2-2"})
            .exitCode,
        0);
    EXPECT_EQ(slurp(dir() / "out.txt"), "antes\r\nIvo;0000007;\r\n");
    ASSERT_EQ(
        run({"extract", report, script, "--out", path("out.txt"), "--replace", "--pages", "2-2"})
            .exitCode,
        0);
    EXPECT_EQ(slurp(dir() / "out.txt"), "Ivo;0000007;\r\n");
}

TEST_F(ExtractCommands, BadScriptsRangesAndArgumentsLeaveNoFile) {
    const std::string report = archive(kSpool, path("REL.DAT"));
    // A script file cut short after two lines.
    std::ofstream(dir() / "broken.xtr", std::ios::binary) << "XTRFILEV4\r\nsó isto\r\n";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::string out = path("out.txt");
    // Cases run in order against one output path; an empty message matches any error text, since
    // find of an empty string returns 0.
    const std::vector<Case> cases = {
        {{"extract", report, saveScript("sete", "sete"), "--out", out},
         1,
         "Campo NOME: Coluna inválida"},
        {{"extract", report, path("broken.xtr"), "--out", out}, 1, "termina na linha 2 de 1792"},
        {{"extract", report, saveScript(), "--out", out, "--pages", "1-5"},
         1,
         "Valor Final Inválido"},
        {{"extract", report, saveScript(), "--out", out, "--replace", "--append"}, 2, ""},
        {{"extract", report, saveScript(), "--out", out, "--pages", "2"}, 2, ""},
        {{"extract", report, saveScript()}, 2, ""},
    };
    for (const Case& c : cases) {
        CliRun failed = run(c.args);
        EXPECT_EQ(failed.exitCode, c.exitCode) << c.message << failed.err;
        EXPECT_NE(failed.err.find(c.message), std::string::npos) << failed.err;
        // Checked after every case, so no failing run, early or late, may create the output file.
        EXPECT_FALSE(fs::exists(out)) << c.message;
    }
}

TEST_F(ExtractCommands, FieldBlockingRefusesTheExtraction) {
    fs::path archiveDir = dir() / "archive";
    // Archived under archive/FOLHA with a code, access on and system 2, then the demo catalogue is
    // set up over that folder before extracting.
    const std::string report =
        archive("FOLHA01    FOLHA DE PAGAMENTO\n\nMATRICULA  NOME\n000501     NOME 1\n",
                (archiveDir / "FOLHA" / "FOLHA01.DAT").string(),
                {"--code", "FOLHA", "--access", "on", "--system", "2"});
    ASSERT_EQ(run({"catalog", "demo", "--archive", archiveDir.string()}).exitCode, 0);
    CliRun refused = run({"extract", report, saveScript(), "--out", path("folha.txt")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(
                  "Você tem bloqueio de campos neste relatório, não poderá extrair dados...\n"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(dir() / "folha.txt"));
}

}  // namespace
}  // namespace vellumark::cli_test
