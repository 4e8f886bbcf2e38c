// query and find, run as a user runs them, on reports and index tables the archiver made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

class SearchCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        report = (dir() / "arq" / "VENDAS.DAT").string();
        const std::string text =
            "VENDAS DO DIA\n"
            " CLIENTE ACME      100 31/12/2005\n"
            " CLIENTE BETA      200 01/01/2006\n"
            " TOTAL             300\n"
            "\f"
            "VENDAS DO DIA\n"
            " CLIENTE ACME       50 02/01/2006\n"
            " TOTAL              50\n";
        fs::path spool = dir() / "spool.txt";
        std::ofstream(spool, std::ios::binary) << text;
        CliRun made =
            run({"archive", spool.string(), "--out", report, "--field", "CLIENTE:2-60:10:4",
                 "--field", "VALOR:2-60:19:4:N", "--field", "DATA:2-60:24:10:DT"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // The given lines are written, then two fixed settings lines, all in CRLF. Each call
    // overwrites the same q.sql.
    std::string query(const std::string& lines) {
        fs::path path = dir() / "q.sql";
        std::ofstream(path, std::ios::binary)
            << lines << "Procur Na Mesma =False\r\nProcur Seq =False\r\n";
        return path.string();
    }

    fs::path dir() const { return folder.path(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    std::string report;
};

TEST_F(SearchCommands, QueryPrintsHitsOrHitPages) {
    std::string q = query("CLIENTE\r\n=\r\nACME\r\nOR\r\nVALOR\r\n>\r\n150\r\n\r\n");
    CliRun hits = run({"query", report, q});
    ASSERT_EQ(hits.exitCode, 0) << hits.err;
    EXPECT_EQ(hits.out, "A\t1\t1\t2\nB\t1\t2\t3\nB\t1\t3\t4\nA\t2\t1\t2\n");
    CliRun pages = run({"query", report, q, "--pages"});
    ASSERT_EQ(pages.exitCode, 0) << pages.err;
    // `--pages` prints each hit page with the index of its first hit in the list above. Page 1
    // starts at 0, and page 2's only hit is the fourth, index 3.
    EXPECT_EQ(pages.out, "1\t0\n2\t3\n");

    CliRun none = run({"query", report, query("CLIENTE\r\n=\r\nGAMA\r\n\r\n")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "Nada encontrado.\n");
}

TEST_F(SearchCommands, QueryDatesFollowTheDateFormat) {
    std::string dmy = query("DATA\r\nBETWEEN\r\n01/12/2005 AND 01/01/2006\r\n\r\n");
    CliRun hits = run({"query", report, dmy});
    ASSERT_EQ(hits.exitCode, 0) << hits.err;
    // 31/12/2005 and 01/01/2006 fall in the range, the upper end included. Page 2's 02/01/2006
    // does not.
    EXPECT_EQ(hits.out, "A\t1\t1\t2\nA\t1\t2\t3\n");
    std::string iso = query("DATA\r\n=\r\n2005-12-31\r\n\r\n");
    // In the default day-first format an ISO date is rejected, not read as no match.
    CliRun refused = run({"query", report, iso});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Formato da data informada inválido, verifique\n");
    CliRun isoRun = run({"query", report, iso, "--date-format", "yyyy-MM-dd"});
    EXPECT_EQ(isoRun.out, "A\t1\t1\t2\n") << isoRun.err;
}

TEST_F(SearchCommands, QueryBadInputStopsWithItsMessage) {
    CliRun notIndexed = run({"query", report, query("NOME\r\n=\r\nX\r\n\r\n")});
    EXPECT_EQ(notIndexed.exitCode, 1);
    EXPECT_EQ(notIndexed.err, "O campo NOME não é campo de índice deste relatório\n");
    CliRun notNumber = run({"query", report, query("VALOR\r\n=\r\ncem\r\n\r\n")});
    EXPECT_EQ(notNumber.err, "Valor \"cem\" não é um número válido para o campo VALOR\n");
    // The index table is named after the report stem and the field. With it deleted, the query
    // fails and names the full path it looked for.
    fs::remove(dir() / "arq" / "VENDASVALOR.DBF");
    CliRun missing = run({"query", report, query("VALOR\r\n=\r\n50\r\n\r\n")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "Tabela de índice não encontrada: " +
                               (dir() / "arq" / "VENDASVALOR.DBF").string() + "\n");
}

TEST_F(SearchCommands, FindFirstEveryAndWithinRanges) {
    CliRun first = run({"find", report, "TOTAL"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "1\t4\t2\n");
    CliRun all = run({"find", report, "CLIENTE", "--all"});
    EXPECT_EQ(all.out, "1\t2\t2\n1\t3\t2\n2\t2\t2\n");
    CliRun ranged =
        run({"find", report, "ACME", "--pages", "2-*", "--lines", "*-2", "--column", "10"});
    // "2-*" and "*-2" leave one end open. ACME must start exactly at `--column`: it begins at
    // column 10, so column 9 finds nothing.
    EXPECT_EQ(ranged.out, "2\t2\t10\n") << ranged.err;
    CliRun wrongColumn = run({"find", report, "ACME", "--column", "9"});
    EXPECT_EQ(wrongColumn.exitCode, 1);
    EXPECT_EQ(wrongColumn.out, "");
    EXPECT_EQ(wrongColumn.err, "Fim da pesquisa...\n");
    CliRun bad = run({"find", report, "ACME", "--pages", "x-3"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "Página Inicial inválida, verifique...\n");
}

TEST_F(SearchCommands, FindOverTheHitPagesOfAQuery) {
    std::string q = query("VALOR\r\n<\r\n100\r\n\r\n");
    CliRun hits = run({"find", report, "TOTAL", "--query", q, "--all"});
    ASSERT_EQ(hits.exitCode, 0) << hits.err;
    EXPECT_EQ(hits.out, "2\t3\t2\n");
}

// The demo catalogue blanks columns 53 to 62 of the payroll from line 4 for every user.
TEST(SearchCommandsBlocking, BlockedColumnsNeverLeakThroughSearch) {
    auto folder = common::PrivateDirectory::create().value();
    const fs::path dir = folder.path();
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::string text = "FOLHA01    FOLHA DE PAGAMENTO\n\nMATRICULA  NOME\n";
    for (int i = 1; i <= 3; ++i) {
        text += "00050" + std::to_string(i) + "     NOME " + std::to_string(i) +
                std::string(19, ' ') + " CARGO" + std::string(9, ' ') + " " + "   1234.5" +
                std::to_string(i) + "\n";
    }
    std::ofstream(dir / "spool.txt", std::ios::binary) << text;
    const std::string payroll = (dir / "archive" / "FOLHA" / "FOLHA01.DAT").string();
    auto run = [&](const std::vector<std::string>& args) { return runCli(args, dir); };
    // The same payroll as in the remote tests, without the date field. The demo catalogue built
    // next applies its blocking rule to it.
    ASSERT_EQ(run({"archive", (dir / "spool.txt").string(), "--out", payroll, "--index", "iapx",
                   "--code", "FOLHA", "--access", "on", "--system", "2", "--field",
                   "SALARIO:4-40:53:10:N", "--field", "MATRICULA:4-40:1:6"})
                  .exitCode,
              0);
    ASSERT_EQ(run({"catalog", "demo", "--archive", (dir / "archive").string()}).exitCode, 0);
    std::ofstream(dir / "s.sql", std::ios::binary) << "SALARIO\r\n>\r\n0\r\n\r\n";
    std::ofstream(dir / "m.sql", std::ios::binary) << "MATRICULA\r\n=\r\n000502\r\n\r\n";

    CliRun salary = run({"query", payroll, (dir / "s.sql").string()});
    EXPECT_EQ(salary.exitCode, 1);
    EXPECT_EQ(salary.out, "");
    EXPECT_EQ(salary.err,
              "O campo SALARIO está bloqueado para este usuário; a pesquisa por ele não é "
              "permitida\n");
    CliRun matricula = run({"query", payroll, (dir / "m.sql").string()});
    EXPECT_EQ(matricula.out, "A\t1\t2\t5\n") << matricula.err;

    // Free-text search cannot find the salaries, because the blanked columns hold no text to
    // match.
    CliRun find = run({"find", payroll, "1234.5", "--all"});
    EXPECT_EQ(find.out, "");
    EXPECT_EQ(find.err, "Fim da pesquisa...\n");
    // "NOME 2" starts at column 12, after the six-digit number and five spaces.
    EXPECT_EQ(run({"find", payroll, "NOME 2"}).out, "1\t5\t12\n");
}

}  // namespace
}  // namespace vellumark::cli_test
