// archive, info and page, run as a user runs them.
#include <gtest/gtest.h>

#include <fstream>

#include "core/common/private_directory.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

class StoreCommands : public ::testing::Test {
  protected:
    fs::path dir() const { return folder.path(); }
    std::string spool(const std::string& text) {
        fs::path path = dir() / "spool.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
};

TEST_F(StoreCommands, ArchiveThenInfoAndPage) {
    std::string report = (dir() / "arq" / "VENDAS.DAT").string();
    std::string text =
        "1VENDAS DO M\xCAS\n"  // Windows-1252 "Ê", kept without blank compression
        " CLIENTE ACME        100\n"
        "0CLIENTE BETA        200\n"
        "1VENDAS DO M\xCAS\n"
        " CLIENTE GAMA        300\n";
    CliRun archived = run({"archive", spool(text), "--out", report, "--carriage-control",
                           "--no-blank-compression", "--code", "VENDAS", "--field",
                           "CLIENTE:2-60:10:4", "--field", "VALOR:2-60:22:3:N"});
    ASSERT_EQ(archived.exitCode, 0) << archived.err;

    CliRun info = run({"info", report});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.out,
              "pages: 2\nindex: 64\ncarriage-control: yes\nblank-compression: no\n"
              "field: CLIENTE\tC\t10\t4\nfield: VALOR\tN\t22\t3\n");

    CliRun pages = run({"page", report, "all"});
    EXPECT_EQ(pages.exitCode, 0) << pages.err;
    EXPECT_EQ(pages.out,
              " VENDAS DO MÊS\r\n CLIENTE ACME        100\r\n\r\n CLIENTE BETA        200\r\n"
              " VENDAS DO MÊS\r\n CLIENTE GAMA        300\r\n");
    CliRun raw = run({"page", report, "2-2", "--orig", "--raw"});
    EXPECT_EQ(raw.out, "1VENDAS DO M\xCAS\r\n CLIENTE GAMA        300\r\n");
    EXPECT_TRUE(fs::exists(dir() / "arq" / "VENDASCLIENTE.DBF"));
}

TEST_F(StoreCommands, FailuresExitOneWithTheSystemsMessage) {
    std::string missing = (dir() / "NADA.DAT").string();
    CliRun info = run({"info", missing});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.err.rfind("Relatório não pode ser aberto: " + missing + " Falha ", 0), 0u)
        << info.err;

    std::string report = (dir() / "R.DAT").string();
    ASSERT_EQ(run({"archive", spool("A\fB\n"), "--out", report}).exitCode, 0);
    CliRun outside = run({"page", report, "3"});
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_NE(outside.err.find("fora do relatório"), std::string::npos);

    // A page whose stream is damaged: message on stderr, the other pages still printed.
    {
        std::fstream data(report, std::ios::in | std::ios::out | std::ios::binary);
        data.seekp(3);
        data.put('\x7F').put('\x7F');
    }
    CliRun damaged = run({"page", report, "all"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.err.rfind("Erro de descompressão da página...", 0), 0u) << damaged.err;
    EXPECT_EQ(damaged.out, "B\r\n");
}

TEST_F(StoreCommands, UsageErrorsExitTwo) {
    std::string report = (dir() / "R.DAT").string();
    std::string text = spool("A\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"info"},
             {"page", report},
             {"page", report, "x"},
             {"page", report, "3-1"},
             {"archive", text},
             {"archive", text, "--out", report, "--index", "iap", "--carriage-control"},
             {"archive", text, "--out", report, "--field", "A/B:1-2:1:3"},
             {"archive", text, "--out", report, "--lines-per-page", "0"},
         }) {
        EXPECT_EQ(run(args).exitCode, 2) << args.size();
    }
}

}  // namespace
}  // namespace vellumark::cli_test
