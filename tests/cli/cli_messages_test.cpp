// Messages that say what to do, a terminal that gets results and errors only, and find's
// case and first-hit behaviour, on a report made by the archiver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "core/export/extract_script.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// Fixture: archives a two-page spool as archive/VENDAS/VENDAS02.DAT under code vendas with the
// access check on, then builds the demo catalogue over that archive folder.
class CliMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        std::ofstream(dir() / "vendas.txt", std::ios::binary)
            << "VENDAS PAGINA 1 silva\n\fVENDAS PAGINA 2 SILVA\nSilva\n";
        ASSERT_EQ(run({"archive", path("vendas.txt"), "--out", report, "--index", "iapx", "--code",
                       "vendas", "--access", "on"})
                      .exitCode,
                  0);
        ASSERT_EQ(run({"catalog", "demo", "--archive", path("archive")}).exitCode, 0);
    }

    fs::path dir() const { return folder.path(); }
    std::string path(const std::string& name) const { return (dir() / name).string(); }
    // prefix is shell text placed before the command, for example to unset a variable for that run
    // only.
    CliRun run(const std::vector<std::string>& args, const std::string& prefix = "") {
        return runCli(args, dir(), prefix);
    }

    // Writes an extract script covering all pages and lines with one row for field NOME, and
    // returns its path. It is called while the case table is built, so the file exists before
    // extract runs.
    std::string script() const {
        exporting::ExtractScript s;
        s.firstPage = "1";
        s.lastPage = "*";
        s.firstLine = "1";
        s.lastLine = "*";
        s.rows[0].field = {"NOME", "1", "*", "6", "0", "6", "S", "C", "", ""};
        EXPECT_TRUE(exporting::writeScriptFile(dir() / "s.xtr", s).ok());
        return path("s.xtr");
    }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    // Members initialise in declaration order, so folder already exists when path() builds this
    // value.
    std::string report = path("archive/VENDAS/VENDAS02.DAT");
};

// One refused command, the texts its stderr must contain, and one text it must not contain.
struct MessageCase {
    std::vector<std::string> args;
    std::vector<std::string> named;  // what stderr must name
    std::string notNamed;            // what it must not (empty: no check)
};

// there.txt and there.pdf exist beforehand, so export, extract and print hit the existing-file
// refusal. Each case must exit 1 and name the option that gets past it. For PDF, --append must not
// be offered.
TEST_F(CliMessages, RefusalsSayWhatToDo) {
    std::ofstream(dir() / "there.txt") << "x";
    std::ofstream(dir() / "there.pdf") << "x";
    const std::string there = path("there.txt"), therePdf = path("there.pdf");
    const std::vector<MessageCase> cases = {
        {{"export", report, "--to", "txt", "--out", there, "--all"},
         {"Arquivo já Existe", "--replace", "--append"},
         ""},
        {{"export", report, "--to", "pdf", "--out", therePdf, "--all"},
         {"Arquivo já Existe", "--replace"},
         "--append"},
        {{"extract", report, script(), "--out", there},
         {"Arquivo já Existe", "--replace", "--append"},
         ""},
        {{"notes", report, "--delete", "999"}, {"A anotação 999 não existe"}, ""},
#ifdef VELLUMARK_PRINT
        {{"print", report, "--all", "--pdf", therePdf}, {"Arquivo já Existe", "--replace"}, ""},
        {{"print", report, "--all", "--pdf", path("missing/dir/out.pdf")},
         {path("missing/dir/out.pdf"), "não pode ser criado"},
         ""},
#endif
    };
    for (const MessageCase& c : cases) {
        // Labels failures with the command and its last expected text. This tells apart the two
        // export cases, which end in "--append" and "--replace".
        SCOPED_TRACE(c.args.front() + " " + c.named.back());
        CliRun refused = run(c.args);
        EXPECT_EQ(refused.exitCode, 1);
        for (const std::string& text : c.named) {
            EXPECT_NE(refused.err.find(text), std::string::npos) << refused.err;
        }
        if (!c.notNamed.empty()) {
            EXPECT_EQ(refused.err.find(c.notNamed), std::string::npos) << refused.err;
        }
    }
    // No refused command may have touched the existing file.
    EXPECT_EQ(slurp(dir() / "there.txt"), "x");
}

#ifdef VELLUMARK_PRINT
// With XDG_RUNTIME_DIR unset, Qt has a diagnostic to print. A quiet run must keep stderr empty and
// print only the sheet count per document, while --verbose must show both the completion notice
// and Qt's message.
TEST_F(CliMessages, PrintingShowsNoticesAndQtDiagnosticsOnlyWhenVerbose) {
    // Without XDG_RUNTIME_DIR Qt says so on stderr unless the program keeps it to itself.
    const std::string noRuntimeDir = "unset XDG_RUNTIME_DIR; ";
    CliRun quiet = run({"print", report, "--all", "--pdf", path("quiet.pdf")}, noRuntimeDir);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "documento 1: 1 folha(s)\ndocumento 2: 1 folha(s)\n");

    CliRun verbose =
        run({"--verbose", "print", report, "--all", "--pdf", path("verbose.pdf")}, noRuntimeDir);
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("Fim da Impressão!"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("QStandardPaths"), std::string::npos) << verbose.err;
}
#endif

// Hits print as page, line and column separated by tabs. Without --ignore-case, only the lowercase
// hit on page 1 counts. --ignore-case alone still stops at the first hit, and only together with
// --all does it yield all three.
TEST_F(CliMessages, FindStopsAtTheFirstHitUnlessAllAndIgnoresCaseWhenAsked) {
    struct FindCase {
        std::vector<std::string> options;
        std::string hits;
    };
    const std::vector<FindCase> cases = {
        {{}, "1\t1\t17\n"},
        {{"--all"}, "1\t1\t17\n"},
        {{"--ignore-case"}, "1\t1\t17\n"},
        {{"--all", "--ignore-case"}, "1\t1\t17\n2\t1\t17\n2\t2\t1\n"},
    };
    for (const FindCase& c : cases) {
        std::vector<std::string> args = {"find", report, "silva"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        CliRun found = run(args);
        EXPECT_EQ(found.exitCode, 0) << found.err;
        EXPECT_EQ(found.out, c.hits) << ::testing::PrintToString(c.options);
    }
    CliRun upper = run({"find", report, "SILVA", "--all"});
    EXPECT_EQ(upper.out, "2\t1\t17\n");
}

}  // namespace
}  // namespace vellumark::cli_test
