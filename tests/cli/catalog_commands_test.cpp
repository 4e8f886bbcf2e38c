// catalog, tree and runs, and the access check and field blocking that every command opening
// a report goes through, on the demo catalogue in private config and data folders.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "core/common/user_name.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// Fixture for these tests. Each test gets its own private folder holding the XDG config and data
// folders, the spool and the archive tree. SetUp archives one payroll report and only then builds
// the demo catalogue over that archive, so every test starts with a filled catalogue and a report
// under code FOLHA.
class CatalogCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // Setting XDG_CONFIG_HOME and XDG_DATA_HOME with overwrite 1 replaces any inherited value.
        // The CLI started through runCli inherits them, so its catalogue and databases land inside
        // the private folder.
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        // Reports go under archive/<code>/<name>.DAT, which is the folder the demo catalogue is
        // later pointed at.
        archive = dir() / "archive";
        // A payroll page: salaries in columns 53 to 62 from line 4, as the demo rule hides.
        std::string text = "FOLHA01    FOLHA DE PAGAMENTO\n\nMATRICULA  NOME\n";
        for (int i = 1; i <= 3; ++i) {
            text += "00050" + std::to_string(i) + "     NOME " + std::to_string(i) +
                    std::string(19, ' ') + " CARGO" + std::string(9, ' ') + " " + "   1234.5" +
                    std::to_string(i) + "\n";
        }
        // The report is archived with the access check on and the extra --system option, and its
        // path is kept in payroll for the blocking tests.
        payroll = archiveReport(text, "FOLHA", "FOLHA01", {"--system", "2"});
        // The catalogue is built after the report exists. ASSERT here ends the test at once if the
        // demo run fails.
        ASSERT_EQ(run({"catalog", "demo", "--archive", archive.string()}).exitCode, 0);
    }

    // Overwrites spool.txt on each call and archives it with index iapx and the access check on.
    // It returns the .DAT path even when archiving fails, because EXPECT only records the failure.
    std::string archiveReport(const std::string& text, const std::string& code,
                              const std::string& name, std::vector<std::string> extra = {}) {
        fs::path spool = dir() / "spool.txt";
        std::ofstream(spool, std::ios::binary) << text;
        std::string report = (archive / code / (name + ".DAT")).string();
        std::vector<std::string> args{"archive", spool.string(), "--out", report,     "--index",
                                      "iapx",    "--code",       code,    "--access", "on"};
        args.insert(args.end(), extra.begin(), extra.end());
        CliRun made = run(args);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return report;
    }

    fs::path dir() const { return folder.path(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    fs::path archive;
    std::string payroll;
};

// The tree must list the four demo codes in this order, each followed by two tab-indented lines.
// runs for FOLHA must list exactly the one report archived in SetUp.
TEST_F(CatalogCommands, DemoCatalogueGivesTheTreeAndTheRuns) {
    CliRun tree = run({"tree"});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    EXPECT_EQ(tree.out,
              "ESTOQUE\n\t  ESTOQUE BANCO\n\t 020 - LOGISTICA\n"
              "EXTRATO\n\t  EXTRATOS BANCO\n\t 010 - AGENCIAS\n"
              "FOLHA\n\t  MENSAL PESSOAL\n\t 000 - RH\n"
              "VENDAS\n\t  COMERCIAL BANCO\n\t 010 - AGENCIAS\n");
    // The second argument carries the leading space exactly as tree prints it.
    CliRun runs = run({"runs", "FOLHA", " 000 - RH", "--archive", archive.string()});
    ASSERT_EQ(runs.exitCode, 0) << runs.err;
    EXPECT_NE(runs.out.find(" FOLHA01.DAT ->       1 Pgns\n"), std::string::npos) << runs.out;
    // The time in each line varies, so the test compares lengths against a placeholder of the same
    // shape. This proves the output is exactly one line.
    EXPECT_EQ(runs.out.size(),
              std::string("YYYY/MM/DD, HH:NN:SS FOLHA01.DAT ->       1 Pgns\n").size());
    // A second demo run leaves the filled catalogue alone.
    CliRun again = run({"catalog", "demo", "--archive", archive.string()});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("nada alterado"), std::string::npos);
}

// Nine pages, each ended by a form feed, archived with index iaps. info must report 9 pages before
// runs is checked, so a wrong count in runs points at runs itself.
TEST_F(CatalogCommands, RunsShowThePageCountOfA64BitIndex) {
    std::string pages;
    for (int n = 1; n <= 9; ++n) pages += "PAGINA " + std::to_string(n) + "\n\f";
    fs::path spool = dir() / "nine.txt";
    std::ofstream(spool, std::ios::binary) << pages;
    const std::string report = (archive / "FOLHA" / "FOLHA09.DAT").string();
    ASSERT_EQ(run({"archive", spool.string(), "--out", report, "--index", "iaps"}).exitCode, 0);
    // A find result of 0 means the info output begins with "pages: 9".
    ASSERT_EQ(run({"info", report}).out.find("pages: 9\n"), 0u);

    CliRun runs = run({"runs", "FOLHA", " 000 - RH", "--archive", archive.string()});
    ASSERT_EQ(runs.exitCode, 0) << runs.err;
    EXPECT_NE(runs.out.find(" FOLHA09.DAT ->       9 Pgns\n"), std::string::npos) << runs.out;
}

// page and lines must show the payroll page with the name visible and the salaries hidden. pdf
// must refuse with exit code 1 and leave no file behind.
TEST_F(CatalogCommands, BlockedSalariesNeverLeaveThroughPageOrLines) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"page", payroll, "1"}, {"lines", payroll, "1"}}) {
        CliRun shown = run(args);
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        // "1234.5" is the common start of all three salaries, so no salary may appear in any form.
        EXPECT_EQ(shown.out.find("1234.5"), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("000501     NOME 1"), std::string::npos) << shown.out;
    }
    CliRun pdf = run({"pdf", payroll, "--out", (dir() / "folha.pdf").string()});
    EXPECT_EQ(pdf.exitCode, 1);
    EXPECT_NE(
        pdf.err.find("Você tem bloqueio de campos neste relatório, não poderá exportar dados..."),
        std::string::npos);
    EXPECT_FALSE(fs::exists(dir() / "folha.pdf"));
}

// Code OUTRO is not among the four codes the demo tree lists. page, lines and info must each exit
// 1 with empty stdout and a refusal that names the current user.
TEST_F(CatalogCommands, RefusedReportIsNeverRead) {
    std::string user = common::currentUserCode().value();
    std::string unknown = archiveReport("SEGREDO 42\n", "OUTRO", "OUTRO01");
    for (const char* command : {"page", "lines", "info"}) {
        std::vector<std::string> args{command, unknown};
        // info takes only the report; page and lines also take page 1.
        if (std::string(command) != "info") args.push_back("1");
        CliRun refused = run(args);
        EXPECT_EQ(refused.exitCode, 1) << command;
        EXPECT_EQ(refused.out, "") << command;
        EXPECT_NE(refused.err.find("Usuário " + user + " não autorizado a abrir este relatório"),
                  std::string::npos)
            << refused.err;
    }
}

// Checks the database modes. Files made by SetUp must be 0600, and catalog init must keep that
// mode. A fresh demo run with --group must give 0640 owned by that group. An unknown group must
// fail before catalogo.db is created.
TEST_F(CatalogCommands, NewSqliteFilesArePrivateOrReadableByTheNamedGroupOnly) {
    auto mode = [](const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        // The 07777 mask drops the file-type bits and keeps the permission, setuid, setgid and
        // sticky bits, so 0600 compares exactly.
        return std::pair<unsigned, gid_t>(info.st_mode & 07777, info.st_gid);
    };
    // The demo run of SetUp created them.
    for (const char* name : {"catalogo.db", "eventos.db", "log.db"}) {
        EXPECT_EQ(mode(dir() / "data" / "vellumark" / name).first, 0600u) << name;
    }
    CliRun again = run({"catalog", "init"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(
        again.out.find("catalogo.db já existia; permissão mantida 0600 (acesso: somente o dono)"),
        std::string::npos)
        << again.out;

    // Uses the group of the test process, so the named group is one the test's files can be given.
    const group* own = ::getgrgid(::getgid());
    ASSERT_NE(own, nullptr);
    const std::string groupName = own->gr_name;
    // New XDG folders make the demo create new databases instead of finding the existing 0600
    // ones.
    setenv("XDG_CONFIG_HOME", (dir() / "shared-config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir() / "shared-data").c_str(), 1);
    CliRun shared = run({"catalog", "demo", "--archive", archive.string(), "--group", groupName});
    ASSERT_EQ(shared.exitCode, 0) << shared.err;
    EXPECT_NE(shared.out.find("eventos.db criado com permissão 0640 (acesso: o dono e o grupo " +
                              groupName + ")"),
              std::string::npos)
        << shared.out;
    for (const char* name : {"catalogo.db", "eventos.db", "log.db"}) {
        EXPECT_EQ(mode(dir() / "shared-data" / "vellumark" / name),
                  std::make_pair(0640u, ::getgid()))
            << name;
    }

    // Yet another fresh pair, so a leftover catalogo.db cannot hide whether the failed run created
    // one.
    setenv("XDG_CONFIG_HOME", (dir() / "bad-config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir() / "bad-data").c_str(), 1);
    CliRun unknown = run({"catalog", "demo", "--group", "no-such-group-here"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("grupo não encontrado: no-such-group-here"), std::string::npos)
        << unknown.err;
    EXPECT_FALSE(fs::exists(dir() / "bad-data" / "vellumark" / "catalogo.db"));
}

}  // namespace
}  // namespace vellumark::cli_test
