// print, run through the real program into PDF files that outside readers check: pdfinfo for
// the sheets, pdftotext for the text, in demo-catalogue reports (notes, blocked salaries).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

class PrintCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        ASSERT_EQ(run({"catalog", "demo", "--archive", (dir() / "archive").string()}).exitCode, 0);
    }

    std::string archive(const std::string& text, const std::string& code,
                        std::vector<std::string> extra = {}) {
        std::ofstream(dir() / "spool.txt", std::ios::binary) << text;
        const std::string report = (dir() / "archive" / code / (code + "01.DAT")).string();
        std::vector<std::string> args{"archive", path("spool.txt"), "--out", report,     "--index",
                                      "iapx",    "--code",          code,    "--access", "on"};
        args.insert(args.end(), extra.begin(), extra.end());
        CliRun made = run(args);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return report;
    }

    std::string shell(const std::string& command) {
        const std::string cmd = command + " >" + shellQuoted(path("sh.out")) + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << command;
        return slurp(dir() / "sh.out");
    }
    int pdfPages(const std::string& pdf) {
        const std::string info = shell("pdfinfo " + shellQuoted(pdf));
        const std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    // The text of sheets FIRST to LAST, laid out as printed.
    std::string pdfText(const std::string& pdf, int first, int last) {
        return shell("pdftotext -layout -f " + std::to_string(first) + " -l " +
                     std::to_string(last) + " " + shellQuoted(pdf) + " -");
    }

    fs::path dir() const { return folder.path(); }
    std::string path(const std::string& name) const { return (dir() / name).string(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
};

const std::string kThreePages =
    "1EXTRATO            PAGINA 1\n0CONTA 00123   1.234,56-\n"
    "1EXTRATO            PAGINA 2\n-CONTA 00456      10,00\n EXTRATO FIM 2\n"
    "1EXTRATO            PAGINA 3\n CONTA 00789       0,50\n";

TEST_F(PrintCommands, TextPagesAreDocumentsWithTheirCarriageControlBlankLines) {
    const std::string report = archive(kThreePages, "EXTRATO", {"--carriage-control"});
    const std::string pdf = path("texto.pdf");
    CliRun printed = run({"print", report, "--all", "--mode", "text", "--pdf", pdf});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.out,
              "documento 1: 1 folha(s)\ndocumento 2: 1 folha(s)\n"
              "documento 3: 1 folha(s)\n");
    EXPECT_EQ(pdfPages(pdf), 3);
    // "0" puts an empty line before its line, "-" one after; the column itself prints blank.
    const std::string first = pdfText(pdf, 1, 1);
    EXPECT_NE(first.find("PAGINA 1\n\nCONTA 00123"), std::string::npos) << first;
    const std::string second = pdfText(pdf, 2, 2);
    EXPECT_NE(second.find("10,00\n\nEXTRATO FIM 2"), std::string::npos) << second;
}

TEST_F(PrintCommands, ImageResultsGoInDocumentsOfTenPages) {
    std::string spool;
    for (int page = 1; page <= 25; ++page) {
        spool += "VENDAS " + std::to_string(page) + "\n CLIENTE ACME      " + std::to_string(page) +
                 "\n\f";
    }
    const std::string report = archive(spool, "VENDAS", {"--field", "CLIENTE:2-60:10:4"});
    std::ofstream(dir() / "acme.sql", std::ios::binary) << "CLIENTE\r\n=\r\nACME\r\n\r\n";
    const std::string pdf = path("imagem.pdf");
    CliRun printed =
        run({"print", report, "--query", path("acme.sql"), "--mode", "image", "--pdf", pdf});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.out,
              "documento 1: 10 folha(s)\ndocumento 2: 10 folha(s)\n"
              "documento 3: 5 folha(s)\n");
    EXPECT_EQ(pdfPages(pdf), 25);

    // Only hit lines: one document.
    const std::string lines = path("linhas.pdf");
    CliRun hitLines = run({"print", report, "--query", path("acme.sql"), "--hit-lines", "--mode",
                           "text", "--pdf", lines});
    ASSERT_EQ(hitLines.exitCode, 0) << hitLines.err;
    EXPECT_EQ(hitLines.out, "documento 1: 1 folha(s)\n");
    const std::string text = pdfText(lines, 1, 1);
    EXPECT_NE(text.find("ACME"), std::string::npos) << text;
    EXPECT_EQ(text.find("VENDAS"), std::string::npos) << text;
}

TEST_F(PrintCommands, NotesPrintBeforeThePages) {
    const std::string report = archive(kThreePages, "EXTRATO", {"--carriage-control"});
    ASSERT_EQ(run({"notes", report, "--add", "--page", "2", "Conferido em março"}).exitCode, 0);
    const std::string pdf = path("notas.pdf");
    CliRun printed =
        run({"print", report, "--pages", "1-3", "--mode", "graphic", "--notes", "--pdf", pdf});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(pdfPages(pdf), 4);
    const std::string note = pdfText(pdf, 1, 1);
    EXPECT_NE(note.find("ANOTAÇÔES DE TEXTO - PÁGINA: 2"), std::string::npos) << note;
    EXPECT_NE(note.find("Conferido em março"), std::string::npos) << note;
    EXPECT_NE(pdfText(pdf, 2, 2).find("PAGINA 1"), std::string::npos);
}

TEST_F(PrintCommands, BlockedSalariesNeverReachThePaper) {
    std::string text = "FOLHA01    FOLHA DE PAGAMENTO\n\nMATRICULA  NOME\n";
    for (int i = 1; i <= 3; ++i) {
        text += "00050" + std::to_string(i) + "     NOME " + std::to_string(i) +
                std::string(19, ' ') + " CARGO" + std::string(9, ' ') + "    1234.5" +
                std::to_string(i) + "\n";
    }
    const std::string report = archive(text, "FOLHA", {"--system", "2"});
    for (const char* mode : {"text", "graphic", "image"}) {
        const std::string pdf = path(std::string(mode) + ".pdf");
        CliRun printed = run({"print", report, "--page", "1", "--mode", mode, "--pdf", pdf});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        const std::string shown = pdfText(pdf, 1, 1);
        EXPECT_EQ(shown.find("1234.5"), std::string::npos) << mode << shown;
        if (std::string(mode) != "image") {
            EXPECT_NE(shown.find("NOME 1"), std::string::npos) << mode << shown;
        }
    }
}

TEST_F(PrintCommands, BadRangesAndMissingPrintersPrintNothing) {
    const std::string report = archive(kThreePages, "EXTRATO", {"--carriage-control"});
    struct Case {
        std::vector<std::string> scope;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--pages", "0-2"}, "Valor Inicial Inválido \n"},
        {{"--pages", "2-4"}, "Valor Final Inválido \n"},
        {{"--pages", "3-2"}, "Valor Final Inválido \n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"print", report};
        args.insert(args.end(), c.scope.begin(), c.scope.end());
        args.insert(args.end(), {"--pdf", path("nada.pdf")});
        CliRun refused = run(args);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(dir() / "nada.pdf"));
    }
    CliRun last = run({"print", report, "--pages", "3-3", "--pdf", path("ultima.pdf")});
    EXPECT_EQ(last.exitCode, 0) << last.err;

    CliRun noPrinter = run({"print", report, "--page", "1", "--printer", "vellumark-nenhuma"});
    EXPECT_EQ(noPrinter.exitCode, 1);
    EXPECT_EQ(noPrinter.out, "");
    EXPECT_TRUE(noPrinter.err.find("Nenhuma impressora instalada.\n") != std::string::npos ||
                noPrinter.err.find("Impressora não encontrada: vellumark-nenhuma\n") !=
                    std::string::npos)
        << noPrinter.err;

    EXPECT_EQ(run({"print", report, "--page", "1"}).exitCode, 2);
    EXPECT_EQ(
        run({"print", report, "--pages", "1-2", "--hit-lines", "--pdf", path("x.pdf")}).exitCode,
        2);
}

}  // namespace
}  // namespace vellumark::cli_test
