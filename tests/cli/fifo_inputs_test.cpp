// A FIFO where a saved query or an index table should be: every command that reads one
// returns with the refusal instead of waiting for a writer. Each run has a time limit, so a
// command that waits fails the case instead of hanging the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// timeout(1)'s exit code for a command it had to stop.
constexpr int kTimedOut = 124;

class FifoInputs : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        report = (dir() / "VENDAS.DAT").string();
        std::ofstream(dir() / "spool.txt", std::ios::binary)
            << "VENDAS DO DIA\n CLIENTE ACME      100\n\fVENDAS DO DIA\n CLIENTE BETA       50\n";
        ASSERT_EQ(
            run({"archive", path("spool.txt"), "--out", report, "--field", "CLIENTE:2-60:10:4"})
                .exitCode,
            0);
        std::ofstream(dir() / "acme.sql", std::ios::binary)
            << "CLIENTE\r\n=\r\nACME\r\n\r\nProcur Na Mesma =False\r\nProcur Seq =False\r\n";
        std::ofstream(dir() / "meses.pes", std::ios::binary) << "jan\t" << report << "\t\t\r\n";
    }

    std::string path(const std::string& name) const { return (dir() / name).string(); }
    fs::path dir() const { return folder.path(); }

    // runCli, under timeout(1).
    CliRun run(const std::vector<std::string>& args) {
        std::string command = "timeout -k 5 20 " + shellQuoted(VELLUMARK_CLI_PATH);
        for (const std::string& a : args) command += " " + shellQuoted(a);
        const fs::path out = dir() / "cli.out", err = dir() / "cli.err";
        command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string());
        const int status = std::system(command.c_str());
        CliRun result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = slurp(out);
        result.err = slurp(err);
        return result;
    }

    void replaceWithFifo(const fs::path& file) {
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }

    // Every command that reads a saved query, with `query` as its query file.
    std::vector<std::vector<std::string>> commandsReading(const std::string& query) const {
        std::vector<std::vector<std::string>> commands{
            {"query", report, query},
            {"find", report, "ACME", "--query", query},
            {"export", report, "--to", "txt", "--out", path("out.txt"), "--query", query},
            {"special", path("meses.pes"), query, "--list"},
        };
#ifdef VELLUMARK_PRINT
        commands.push_back({"print", report, "--query", query, "--pdf", path("out.pdf")});
#endif
        return commands;
    }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    std::string report;
};

TEST_F(FifoInputs, AFifoAsTheQueryFileIsRefused) {
    replaceWithFifo(dir() / "fifo.sql");
    for (const auto& command : commandsReading(path("fifo.sql"))) {
        CliRun refused = run(command);
        EXPECT_NE(refused.exitCode, kTimedOut) << command.front() << " waited on the FIFO";
        EXPECT_EQ(refused.exitCode, 1) << command.front();
        EXPECT_EQ(refused.err, "Arquivo de query não pode ser aberto: " + path("fifo.sql") +
                                   " (não é um arquivo regular)\n")
            << command.front();
        EXPECT_FALSE(fs::exists(dir() / "out.txt") || fs::exists(dir() / "out.pdf"));
    }
}

TEST_F(FifoInputs, AFifoAsTheIndexTableIsRefused) {
    replaceWithFifo(dir() / "VENDASCLIENTE.DBF");
    for (const auto& command : commandsReading(path("acme.sql"))) {
        CliRun refused = run(command);
        EXPECT_NE(refused.exitCode, kTimedOut) << command.front() << " waited on the FIFO";
        // The special search reports the period's problem and goes on to the next period.
        EXPECT_EQ(refused.exitCode, command.front() == "special" ? 0 : 1) << command.front();
        EXPECT_NE(refused.err.find("Tabela de índice não pode ser aberta: " +
                                   path("VENDASCLIENTE.DBF") + " (não é um arquivo regular)"),
                  std::string::npos)
            << command.front() << ": " << refused.err;
    }
}

}  // namespace
}  // namespace vellumark::cli_test
