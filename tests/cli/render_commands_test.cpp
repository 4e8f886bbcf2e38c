// lines and pdf, run on reports made by the archiver.
#include <gtest/gtest.h>

#include <fstream>

#include "core/common/private_directory.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// Runs of spaces are collapsed to one space, so text laid out with different spacing compares by
// its words alone. Tabs and other whitespace are kept: "A   B" gives "A B".
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

class RenderCommands : public ::testing::Test {
  protected:
    fs::path dir() const { return folder.path(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }
    // The text is archived into REL.DAT in the test folder with the given options, and the report
    // path is returned. A failure to archive is recorded, but the test goes on.
    std::string archive(const std::string& text, std::vector<std::string> options) {
        fs::path spool = dir() / "spool.txt";
        std::ofstream(spool, std::ios::binary) << text;
        std::string report = (dir() / "REL.DAT").string();
        std::vector<std::string> args = {"archive", spool.string(), "--out", report};
        args.insert(args.end(), options.begin(), options.end());
        CliRun archived = run(args);
        EXPECT_EQ(archived.exitCode, 0) << archived.err;
        return report;
    }
    // Both streams go to sh.out, which is returned. std::system's raw status is kept in
    // lastStatus; 0 means the command exited with 0.
    std::string shell(const std::string& command) {
        std::string cmd = command + " >" + shellQuoted((dir() / "sh.out").string()) + " 2>&1";
        lastStatus = std::system(cmd.c_str());
        return slurp(dir() / "sh.out");
    }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    int lastStatus = 0;
};

TEST_F(RenderCommands, LinesShowsDisplayLinesPadded) {
    // Every display line is 133 columns, so the expected text is each line padded with spaces to
    // that width.
    auto padded = [](std::string s) { return s + std::string(133 - s.size(), ' ') + "\n"; };
    const std::string blank = padded("");
    // Blank runs of the archive are expanded; carriage control gives its blank lines.
    std::string report =
        archive("1TITULO\n0SEGUNDA     LINHA\n-TERCEIRA\n QUARTA\n", {"--carriage-control"});
    CliRun lines = run({"lines", report, "1"});
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_EQ(lines.out, padded(" TITULO") + blank + padded(" SEGUNDA     LINHA") +
                             padded(" TERCEIRA") + blank + padded(" QUARTA"));
    // A missing page gives exit 1, and a missing page argument gives usage exit 2.
    EXPECT_EQ(run({"lines", report, "2"}).exitCode, 1);
    EXPECT_EQ(run({"lines", report}).exitCode, 2);

    report = archive("T\xCDTULO\n", {"--no-blank-compression"});
    // Converted, the line is 6 characters plus 127 spaces, so the padding counts characters, not
    // the UTF-8 bytes. `--raw` keeps the single original byte and pads to 133 bytes.
    EXPECT_EQ(run({"lines", report, "1"}).out, "TÍTULO" + std::string(127, ' ') + "\n");
    EXPECT_EQ(run({"lines", report, "1", "--raw"}).out, padded("T\xCDTULO"));
}

TEST_F(RenderCommands, LinesReportsTheLineLimit) {
    std::string text;
    for (int i = 1; i <= 514; ++i) text += "L" + std::to_string(i) + "\n";
    // 600 lines per page keeps all 514 lines on one page. The command still succeeds, warns on
    // stderr and prints 512 lines.
    std::string report = archive(text, {"--lines-per-page", "600"});
    CliRun lines = run({"lines", report, "1"});
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_EQ(lines.err, "Página excedeu o limite de 500 linhas, descartando excesso...\n");
    EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 512);
}

TEST_F(RenderCommands, PdfPassesQpdfAndReadsBack) {
    std::string text;
    for (int page = 1; page <= 3; ++page) {
        text += "1RELATORIO DE VENDAS          PAGINA " + std::to_string(page) + "\n";
        text += " CLIENTE (ACME) \\ PRE\xC7O      1.234,56\n";
    }
    std::string report = archive(text, {"--carriage-control", "--no-blank-compression"});
    std::string pdf = (dir() / "out.pdf").string();
    // Only pages 2 and 3 of the three are rendered, so PAGINA 1 must be absent and pdfinfo must
    // count 2 pages.
    CliRun made = run({"pdf", report, "--out", pdf, "--pages", "2-3"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string check = shell("qpdf --check " + shellQuoted(pdf));
    EXPECT_EQ(lastStatus, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    // Layout spacing of the reader differs from the page's; words and their order must not.
    std::string read = squeezed(shell("pdftotext -layout " + shellQuoted(pdf) + " -"));
    EXPECT_NE(read.find("RELATORIO DE VENDAS PAGINA 2"), std::string::npos) << read;
    EXPECT_NE(read.find("RELATORIO DE VENDAS PAGINA 3"), std::string::npos) << read;
    EXPECT_EQ(read.find("PAGINA 1"), std::string::npos) << read;
    // The escaped byte must come back as Ç. The parentheses and the backslash must read back as
    // themselves too.
    EXPECT_NE(read.find("CLIENTE (ACME) \\ PREÇO 1.234,56"), std::string::npos) << read;
    EXPECT_NE(squeezed(shell("pdfinfo " + shellQuoted(pdf))).find("Pages: 2\n"), std::string::npos);

    // A range past page 3 fails with exit 1; leaving out `--out` is a usage error (2).
    EXPECT_EQ(run({"pdf", report, "--out", pdf, "--pages", "2-9"}).exitCode, 1);
    EXPECT_EQ(run({"pdf", report}).exitCode, 2);
    // The parent folder "no" does not exist, so writing fails with a message.
    CliRun unwritable = run({"pdf", report, "--out", (dir() / "no" / "x.pdf").string()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_FALSE(unwritable.err.empty());
}

}  // namespace
}  // namespace vellumark::cli_test
