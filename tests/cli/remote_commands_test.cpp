// `remote` against a real vellumark-server process on a free loopback port, over the demo
// catalogue: the same tree, runs and pages as the local commands, blocked columns included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/common/private_directory.h"
#include "core/common/user_name.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// Not plain ASCII, so every way a password travels must keep its characters.
constexpr const char* kPassword = "senha-remota-ç";

// The server program is built beside the command-line program.
fs::path serverProgram() {
    return fs::path(VELLUMARK_CLI_PATH).parent_path() / "vellumark-server";
}

// Each test gets a new fixture with its own private folder, archive and server process. SetUp
// builds the payroll report and the demo catalogue, then starts the server. The tests reach it
// through `remote`, which adds the URL built from `port`. TearDown stops the server. The state the
// steps share (archive, log, user, port, server) lives in the members below.
class RemoteCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // Config and data are pointed into the private folder before any command runs. The
        // catalogue and the server's `--config` folder then land there, which is also where the
        // URLREMOTE.DAT test writes its file.
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        archive = dir() / "archive";
        std::string text = "FOLHA01    FOLHA DE PAGAMENTO\n\nMATRICULA  NOME\n";
        for (int i = 1; i <= 3; ++i) {
            text += "00050" + std::to_string(i) + "     NOME " + std::to_string(i) +
                    std::string(19, ' ') + " CARGO" + std::string(9, ' ') + " " + "   1234.5" +
                    std::to_string(i) + " 0" + std::to_string(i) + "/02/2024\n";
        }
        fs::path spool = dir() / "spool.txt";
        std::ofstream(spool, std::ios::binary) << text;
        // The report sits in a FOLHA folder under the archive, which is what the relative path
        // "FOLHA/FOLHA01.DAT" in a later test relies on.
        payroll = (archive / "FOLHA" / "FOLHA01.DAT").string();
        ASSERT_EQ(
            run({"archive", spool.string(), "--out", payroll, "--index", "iapx", "--code", "FOLHA",
                 "--access", "on", "--system", "2", "--field", "SALARIO:4-40:53:10:N", "--field",
                 "MATRICULA:4-40:1:6", "--field", "ADMISSAO:4-40:64:10:DT"})
                .exitCode,
            0);
        // The demo catalogue is built over the archive just made; its rule is what blanks the
        // salary columns and blocks SALARIO queries in the tests.
        ASSERT_EQ(run({"catalog", "demo", "--archive", archive.string()}).exitCode, 0);
        // The password file and the expected " LogIn <user> ok " log line both use this code, so
        // the remote login succeeds for whoever runs the tests.
        user = common::currentUserCode().value();
        // The server starts last, because it serves the archive and config that the steps above
        // created.
        startServer();
    }

    void TearDown() override {
        // `server` stays -1 unless the fork in startServer happened, so a SetUp that failed
        // earlier has no process to stop.
        if (server > 0) {
            ::kill(server, SIGTERM);
            // waitpid reaps the child so no zombie outlives the test, and it yields the status
            // checked below.
            int status = 0;
            ::waitpid(server, &status, 0);
            // SIGTERM ends the server cleanly.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }

    // The server's own `passwd` command registers `user` with kPassword in the users file. The
    // password goes in on stdin through a bash here-string. Because `<<<` is bash syntax and
    // std::system runs /bin/sh, the whole line is quoted once more for `bash -c`.
    void startServer() {
        fs::path users = dir() / "users";
        std::string passwd = shellQuoted(serverProgram().string()) + " passwd " +
                             shellQuoted(user) + " --users " + shellQuoted(users.string()) +
                             " <<<" + shellQuoted(kPassword);
        ASSERT_EQ(std::system(("bash -c " + shellQuoted(passwd)).c_str()), 0);
        log = dir() / "server.log";
        // The child sends its stderr to the log, then replaces itself with the server. If execl
        // returns, `_exit(127)` ends the child without going back into the test code or running
        // exit handlers.
        server = ::fork();
        if (server == 0) {
            std::freopen(log.c_str(), "w", stderr);
            ::execl(serverProgram().c_str(), "vellumark-server", "--archive", archive.c_str(),
                    "--listen", "127.0.0.1:0", "--users", users.c_str(), "--config",
                    (dir() / "config" / "vellumark").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The port is in the server's first line.
        const std::string marker = "em 127.0.0.1:";
        // Port 0 in `--listen` lets the system choose a free port, which the server writes into
        // the log. The log is polled up to 200 times, 50 ms apart, about 10 s in all.
        for (int i = 0; i < 200 && port.empty(); ++i) {
            std::string text = slurp(log);
            auto at = text.find(marker);
            if (at != std::string::npos) {
                auto digits = text.substr(at + marker.size());
                port = digits.substr(0, digits.find_first_not_of("0123456789"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // If the port never appeared, the log text is printed to show why.
        ASSERT_FALSE(port.empty()) << slurp(log);
        // Remote commands take their password from this variable. The refusal test swaps it for a
        // wrong one, and the URLREMOTE.DAT test removes it.
        setenv("VELLUMARK_PASSWORD", kPassword, 1);
    }

    std::string url() const {
        return "http://127.0.0.1:" + port + "/vellumark/VellumarkServer.exe/wsdl/IVellumarkServer";
    }
    CliRun remote(std::vector<std::string> args) {
        // Each remote call becomes `remote --url <url> ...`, so the tests pass only the subcommand
        // and its arguments.
        args.insert(args.begin(), {"remote", "--url", url()});
        return run(args);
    }
    fs::path dir() const { return folder.path(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    // `value()` is called at member initialisation, so the folder exists before SetUp runs.
    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    fs::path archive;
    fs::path log;
    std::string payroll;
    std::string user;
    std::string port;
    pid_t server = -1;
};

TEST_F(RemoteCommands, TreeRunsOpenAndPageMatchTheLocalCommands) {
    // The remote tree must match the local tree with filtering off, byte for byte.
    CliRun tree = remote({"tree"});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    EXPECT_EQ(tree.out, run({"tree", "--unfiltered"}).out);

    // The server is given the canonical absolute path of the report, so symlinks in the temporary
    // folder do not change the path it sees.
    const std::string path = fs::canonical(payroll).string();
    // The second argument keeps its leading space as given.
    CliRun runs = remote({"runs", "FOLHA", " 000 - RH"});
    ASSERT_EQ(runs.exitCode, 0) << runs.err;
    EXPECT_NE(runs.out.find(" FOLHA01.DAT ->       1 Pgns\t"), std::string::npos) << runs.out;

    CliRun info = remote({"open", path});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(info.out.starts_with("pages: 1\n")) << info.out;

    // The demo rule hides the salaries: the server blanks them before anything is sent.
    CliRun page = remote({"page", path, "1"});
    ASSERT_EQ(page.exitCode, 0) << page.err;
    // No salary digits reach the client, while the row's number and name still do.
    EXPECT_EQ(page.out.find("1234.5"), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("000501     NOME 1"), std::string::npos) << page.out;

    // The log has one line per call and never the password.
    std::string logged = slurp(log);
    // The log line carries the call name, the user and "ok"; the search for the first part of
    // kPassword shows no password is written.
    EXPECT_NE(logged.find(" LogIn " + user + " ok "), std::string::npos) << logged;
    EXPECT_EQ(logged.find("senha-remota"), std::string::npos);
}

TEST_F(RemoteCommands, TheEasyQueryRunsOnTheServerAndPrintsAsTheLocalQuery) {
    const std::string path = fs::canonical(payroll).string();
    std::ofstream(dir() / "m.sql", std::ios::binary)
        << "MATRICULA\r\n>=\r\n000502\r\nOR\r\nMATRICULA\r\n=\r\n000501\r\n\r\n";
    std::ofstream(dir() / "s.sql", std::ios::binary) << "SALARIO\r\n>\r\n0\r\n\r\n";
    std::ofstream(dir() / "n.sql", std::ios::binary) << "MATRICULA\r\n=\r\n999999\r\n\r\n";

    CliRun hits = remote({"query", path, (dir() / "m.sql").string()});
    ASSERT_EQ(hits.exitCode, 0) << hits.err;
    EXPECT_EQ(hits.out, run({"query", payroll, (dir() / "m.sql").string()}).out);
    // OR on one page: a left hit, then a right one, then the rest.
    EXPECT_EQ(hits.out, "A\t1\t2\t5\nB\t1\t1\t4\nA\t1\t3\t6\n");

    // The demo rule blocks the salaries for this user, on the server as locally.
    CliRun blocked = remote({"query", path, (dir() / "s.sql").string()});
    // A blocked field ends the query with exit 1 and nothing on stdout.
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(blocked.out, "");
    EXPECT_NE(blocked.err.find("O campo SALARIO está bloqueado para este usuário"),
              std::string::npos)
        << blocked.err;

    // No hits is exit 1 with the same message as the local query.
    CliRun nothing = remote({"query", path, (dir() / "n.sql").string()});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.err, "Nada encontrado.\n");
}

// libcurl comes with the HTTP module beside the program: a program without it says what is
// missing and fails, before anything is sent.
TEST_F(RemoteCommands, WithoutItsHttpModuleARemoteCommandSaysWhatIsMissing) {
    // Only the program is copied into alone/bin. The HTTP module it looks for in
    // alone/lib/vellumark is absent, so loading it must fail.
    const fs::path alone = dir() / "alone" / "bin" / "vellumark-cli";
    fs::create_directories(alone.parent_path());
    fs::copy_file(VELLUMARK_CLI_PATH, alone);
    const std::string command = shellQuoted(alone.string()) + " remote --url " +
                                shellQuoted(url()) + " tree 2>&1; echo exit $?";
    std::string said;
    // stderr is merged into stdout and the shell appends the exit code, so one read gets the
    // message and the status together.
    if (FILE* output = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;) {
            said.append(buffer, n);
        }
        ::pclose(output);
    }
    // weakly_canonical is used because the module file does not exist and fs::canonical would
    // throw on it.
    const fs::path module =
        fs::weakly_canonical(dir() / "alone" / "lib" / "vellumark" / "vellumark-http.so");
    EXPECT_NE(said.find("Cannot load module " + module.string() + ": "), std::string::npos) << said;
    EXPECT_NE(said.find("No such file or directory"), std::string::npos) << said;
    EXPECT_TRUE(said.ends_with("exit 1\n")) << said;
    // No LogIn line in the server log shows the request never reached the server.
    EXPECT_EQ(slurp(log).find(" LogIn "), std::string::npos);
}

TEST_F(RemoteCommands, QueryDatesAreReadInTheGivenFormatAndSentAsTheServerReadsThem) {
    const std::string path = fs::canonical(payroll).string();
    std::ofstream(dir() / "d.sql", std::ios::binary)
        << "ADMISSAO\r\nBETWEEN\r\n2024-02-02 AND 2024-02-03\r\n\r\n";
    CliRun iso = remote({"query", path, (dir() / "d.sql").string(), "--date-format", "yyyy-MM-dd"});
    ASSERT_EQ(iso.exitCode, 0) << iso.err;
    EXPECT_EQ(
        iso.out,
        run({"query", payroll, (dir() / "d.sql").string(), "--date-format", "yyyy-MM-dd"}).out);
    EXPECT_EQ(iso.out, "A\t1\t2\t5\nA\t1\t3\t6\n");

    // In the default format the same file is the local search's date message.
    CliRun dayFirst = remote({"query", path, (dir() / "d.sql").string()});
    // Without `--date-format` the ISO dates are rejected on the client with the local search's
    // message.
    EXPECT_EQ(dayFirst.exitCode, 1);
    EXPECT_EQ(dayFirst.err, "Formato da data informada inválido, verifique\n");
    // `tree` does not take `--date-format`; exit 2 is the usage error.
    EXPECT_EQ(remote({"tree", "--date-format", "yyyy-MM-dd"}).exitCode, 2);
}

TEST_F(RemoteCommands, RefusalsAndBadPasswordsAreReported) {
    // A wrong password fails `login` with both messages. The right password is restored for the
    // remaining calls.
    setenv("VELLUMARK_PASSWORD", "errada", 1);
    CliRun refused = remote({"login"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Conexão remota não foi realizada..."), std::string::npos);
    EXPECT_NE(refused.err.find("Usuário ou senha inválidos"), std::string::npos);
    setenv("VELLUMARK_PASSWORD", kPassword, 1);

    // spool.txt lies outside the served archive, so the server refuses it and names only the file.
    CliRun outside = remote({"open", (dir() / "spool.txt").string()});
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_NE(outside.err.find(" não autorizado a abrir este relatório: spool.txt"),
              std::string::npos)
        << outside.err;
    // The payroll has one page, so asking for page 9 fails.
    EXPECT_EQ(remote({"page", fs::canonical(payroll).string(), "9"}).exitCode, 1);
}

// The assistant's line, a tab and the run's path on the server, for each run `runs` printed.
std::map<std::string, std::string> listedRuns(const std::string& out) {
    // Each line is split at its first tab. A line with no tab makes the whole result empty, so the
    // size check in the caller fails instead of passing on partial data. A repeated line text
    // keeps the last path.
    std::map<std::string, std::string> paths;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return {};
        paths[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return paths;
}

TEST_F(RemoteCommands, RunsPrintThePathsThatOpenPageAndQueryTake) {
    // Nine pages with a 64-bit index, beside the payroll.
    std::string pages;
    // A form feed ends each of the nine pages.
    for (int n = 1; n <= 9; ++n) pages += "PAGINA " + std::to_string(n) + "\n\f";
    std::ofstream(dir() / "nine.txt", std::ios::binary) << pages;
    ASSERT_EQ(run({"archive", (dir() / "nine.txt").string(), "--out",
                   (archive / "FOLHA" / "FOLHA09.DAT").string(), "--index", "iaps"})
                  .exitCode,
              0);
    std::ofstream(dir() / "m.sql", std::ios::binary) << "MATRICULA\r\n=\r\n000502\r\n\r\n";

    CliRun runs = remote({"runs", "FOLHA", " 000 - RH"});
    ASSERT_EQ(runs.exitCode, 0) << runs.err;
    const std::map<std::string, std::string> listed = listedRuns(runs.out);
    // Exactly two runs are expected under FOLHA: FOLHA01 and the new FOLHA09.
    ASSERT_EQ(listed.size(), 2u) << runs.out;
    std::string nine, payrollRun;
    // Runs are matched by their line text, because the map's order says nothing about which run
    // comes first.
    for (const auto& [line, path] : listed) {
        if (line.ends_with(" FOLHA09.DAT ->       9 Pgns")) nine = path;
        if (line.ends_with(" FOLHA01.DAT ->       1 Pgns")) payrollRun = path;
    }
    ASSERT_FALSE(nine.empty()) << runs.out;
    ASSERT_FALSE(payrollRun.empty()) << runs.out;

    // The path printed by `runs` is passed to open, page and query unchanged, with no
    // canonicalisation.
    CliRun info = remote({"open", nine});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(info.out.starts_with("pages: 9\n")) << info.out;
    CliRun last = remote({"page", nine, "9"});
    ASSERT_EQ(last.exitCode, 0) << last.err;
    EXPECT_NE(last.out.find("PAGINA 9"), std::string::npos) << last.out;
    CliRun hits = remote({"query", payrollRun, (dir() / "m.sql").string()});
    ASSERT_EQ(hits.exitCode, 0) << hits.err;
    EXPECT_EQ(hits.out, "A\t1\t2\t5\n");
}

TEST_F(RemoteCommands, AnArchiveRelativePathNamesARunOfItsCatalogueFolder) {
    const std::string path = fs::canonical(payroll).string();
    std::ofstream(dir() / "m.sql", std::ios::binary) << "MATRICULA\r\n=\r\n000502\r\n\r\n";
    // The output for the absolute path is the reference that each relative form below must
    // reproduce exactly.
    const std::string opened = remote({"open", path}).out;
    ASSERT_TRUE(opened.starts_with("pages: 1\n")) << opened;
    const std::string shown = remote({"page", path, "1"}).out;
    // The report code's folder, or the whole catalogue folder, either separator, any case.
    for (const std::string relative :
         {"FOLHA/FOLHA01.DAT", "PESSOAL\\RH\\MENSAL\\FOLHA\\folha01.dat"}) {
        CliRun info = remote({"open", relative});
        ASSERT_EQ(info.exitCode, 0) << relative << ": " << info.err;
        EXPECT_EQ(info.out, opened);
        CliRun page = remote({"page", relative, "1"});
        ASSERT_EQ(page.exitCode, 0) << relative << ": " << page.err;
        EXPECT_EQ(page.out, shown);
        CliRun hits = remote({"query", relative, (dir() / "m.sql").string()});
        ASSERT_EQ(hits.exitCode, 0) << relative << ": " << hits.err;
        EXPECT_EQ(hits.out, "A\t1\t2\t5\n");
    }
    // A run the folder does not list, and a path that names no report folder.
    for (const std::string relative : {"FOLHA/FOLHA99.DAT", "FOLHA01.DAT", "../FOLHA01.DAT"}) {
        CliRun missing = remote({"open", relative});
        EXPECT_EQ(missing.exitCode, 1) << relative;
        EXPECT_EQ(missing.err, "Relatório não encontrado no servidor: " + relative + "\n");
    }
}

// URLREMOTE.DAT is written on the desktop's code page.
TEST_F(RemoteCommands, TheConfiguredLoginIsReadAsWindows1252) {
    const fs::path file = dir() / "config" / "vellumark" / "URLREMOTE.DAT";
    // The file's first line is the URL and its second is user/password, both ending in CRLF. The
    // escaped byte must decode under Windows-1252 to kPassword's last character, or the login
    // fails.
    std::ofstream(file, std::ios::binary) << url() << "\r\n" << user << "/senha-remota-\xE7\r\n";
    fs::permissions(file, fs::perms(0600));
    // With the variable unset and no `--url`, both the URL and the password can come only from the
    // file.
    unsetenv("VELLUMARK_PASSWORD");
    CliRun login = run({"remote", "login"});
    EXPECT_EQ(login.exitCode, 0) << login.err;
    EXPECT_EQ(login.out, "reports: 4\n");
}

}  // namespace
}  // namespace vellumark::cli_test
