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

// SetUp points configuration and data at the private folder and sets up the demo catalogue over
// its archive subfolder; an ASSERT failure there ends the test before its body runs.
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
        // Reports go to archive/<code>/<code>01.DAT, so EXTRATO gives
        // archive/EXTRATO/EXTRATO01.DAT; `extra` options are appended after the fixed ones.
        const std::string report = (dir() / "archive" / code / (code + "01.DAT")).string();
        std::vector<std::string> args{"archive", path("spool.txt"), "--out", report,     "--index",
                                      "iapx",    "--code",          code,    "--access", "on"};
        args.insert(args.end(), extra.begin(), extra.end());
        CliRun made = run(args);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return report;
    }

    std::string shell(const std::string& command) {
        // Standard output and errors both land in sh.out; a nonzero exit fails the expectation,
        // but the output is still returned for the failure message.
        const std::string cmd = command + " >" + shellQuoted(path("sh.out")) + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << command;
        return slurp(dir() / "sh.out");
    }
    int pdfPages(const std::string& pdf) {
        const std::string info = shell("pdfinfo " + shellQuoted(pdf));
        const std::size_t at = info.find("Pages:");
        // atoi skips the spaces after "Pages:" and stops at the newline; -1 marks output with no
        // page count, so a comparison fails rather than reading past it.
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    // The text of sheets FIRST to LAST, laid out as printed.
    std::string pdfText(const std::string& pdf, int first, int last) {
        // -f and -l bound the sheets, -layout keeps columns and blank lines, and "-" sends the
        // text to standard output.
        return shell("pdftotext -layout -f " + std::to_string(first) + " -l " +
                     std::to_string(last) + " " + shellQuoted(pdf) + " -");
    }

    fs::path dir() const { return folder.path(); }
    std::string path(const std::string& name) const { return (dir() / name).string(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }
    // The program on a disk that takes no file past `kilobytes`, as a full disk would.
    CliRun runOnFullDisk(const std::vector<std::string>& args, int kilobytes) {
        return runCliOnFullDisk(args, dir(), kilobytes);
    }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
};

// No form feeds here: with --carriage-control the first column is control, and the tests below
// count three pages, one per line starting with 1.
const std::string kThreePages =
    "1EXTRATO            PAGINA 1\n0CONTA 00123   1.234,56-\n"
    "1EXTRATO            PAGINA 2\n-CONTA 00456      10,00\n EXTRATO FIM 2\n"
    "1EXTRATO            PAGINA 3\n CONTA 00789       0,50\n";

TEST_F(PrintCommands, TextPagesAreDocumentsWithTheirCarriageControlBlankLines) {
    const std::string report = archive(kThreePages, "EXTRATO", {"--carriage-control"});
    const std::string pdf = path("texto.pdf");
    CliRun printed = run({"print", report, "--all", "--mode", "text", "--pdf", pdf});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    // Text mode over --all makes one document per page, each one sheet long.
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
    // Each of the 25 pages ends with a form feed and carries CLIENTE ACME, so the query matches
    // all of them.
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
    // Image results are cut into documents of at most ten sheets: 25 matching pages give 10, 10
    // and 5, and the PDF holds all 25.
    EXPECT_EQ(printed.out,
              "documento 1: 10 folha(s)\ndocumento 2: 10 folha(s)\n"
              "documento 3: 5 folha(s)\n");
    EXPECT_EQ(pdfPages(pdf), 25);

    // Only hit lines: one document.
    const std::string lines = path("linhas.pdf");
    // With --hit-lines only the matching lines print; in text mode they fit on one sheet, and the
    // VENDAS headings are left out.
    CliRun hitLines = run({"print", report, "--query", path("acme.sql"), "--hit-lines", "--mode",
                           "text", "--pdf", lines});
    ASSERT_EQ(hitLines.exitCode, 0) << hitLines.err;
    EXPECT_EQ(hitLines.out, "documento 1: 1 folha(s)\n");
    const std::string text = pdfText(lines, 1, 1);
    EXPECT_NE(text.find("ACME"), std::string::npos) << text;
    EXPECT_EQ(text.find("VENDAS"), std::string::npos) << text;
}

// Without a loaded page, each printed page's note is a document right before that page, in
// every scope.
TEST_F(PrintCommands, EachPagesNotePrintsRightBeforeIt) {
    std::string spool;
    // Page 1 is BETA, pages 2 and 3 are ACME; the notes go on pages 2 and 3, so the query, which
    // skips page 1, still meets both notes.
    for (const char* client : {"BETA", "ACME", "ACME"}) {
        spool += std::string("VENDAS\n CLIENTE ") + client + "\n\f";
    }
    const std::string report = archive(spool, "VENDAS", {"--field", "CLIENTE:2-60:10:4"});
    ASSERT_EQ(run({"notes", report, "--add", "--page", "2", "Conferido em março"}).exitCode, 0);
    ASSERT_EQ(run({"notes", report, "--add", "--page", "3", "Revisar"}).exitCode, 0);
    std::ofstream(dir() / "acme.sql", std::ios::binary) << "CLIENTE\r\n=\r\nACME\r\n\r\n";
    // What each sheet holds, in order: the page's client or the note's page.
    auto sheets = [&](const std::string& pdf) {
        std::vector<std::string> found;
        // pdfPages runs again on each pass; a missing PDF gives -1 and so an empty list.
        for (int sheet = 1; sheet <= pdfPages(pdf); ++sheet) {
            const std::string text = pdfText(pdf, sheet, sheet);
            if (text.find("ANOTAÇÔES DE TEXTO - PÁGINA: 2") != std::string::npos &&
                text.find("Conferido em março") != std::string::npos) {
                found.push_back("nota 2");
            } else if (text.find("ANOTAÇÔES DE TEXTO - PÁGINA: 3") != std::string::npos &&
                       text.find("Revisar") != std::string::npos) {
                found.push_back("nota 3");
            } else {
                // Eight is the length of "CLIENTE " and four that of each client name; a sheet
                // matching nothing is kept whole so the failure message shows it.
                const std::size_t at = text.find("CLIENTE ");
                found.push_back(at == std::string::npos ? text : text.substr(at + 8, 4));
            }
        }
        return found;
    };
    struct Case {
        std::vector<std::string> scope;
        std::vector<std::string> sheets;
    };
    // Page ranges and --all print every page with its note right before it; a query or --page
    // prints only the pages it selects, so BETA drops out.
    const std::vector<Case> cases = {
        {{"--pages", "1-3", "--mode", "graphic"}, {"BETA", "nota 2", "ACME", "nota 3", "ACME"}},
        {{"--all", "--mode", "text"}, {"BETA", "nota 2", "ACME", "nota 3", "ACME"}},
        {{"--query", path("acme.sql"), "--mode", "image"}, {"nota 2", "ACME", "nota 3", "ACME"}},
        {{"--query", path("acme.sql"), "--hit-lines", "--mode", "text"},
         {"nota 2", "ACME", "nota 3", "ACME"}},
        {{"--page", "3", "--mode", "text"}, {"nota 3", "ACME"}},
    };
    int made = 0;
    for (const Case& c : cases) {
        // Each case writes its own file, because an existing output path is refused without
        // --replace.
        const std::string pdf = path("notas" + std::to_string(++made) + ".pdf");
        std::vector<std::string> args{"print", report, "--notes", "--pdf", pdf};
        args.insert(args.end(), c.scope.begin(), c.scope.end());
        CliRun printed = run(args);
        ASSERT_EQ(printed.exitCode, 0) << c.scope[0] << printed.err;
        EXPECT_EQ(sheets(pdf), c.sheets) << c.scope[0] << " " << c.scope.back();
    }
}

TEST_F(PrintCommands, BlockedSalariesNeverReachThePaper) {
    // Three payroll lines whose last column holds a salary, 1234.51 to 1234.53; archived with
    // system 2, that value must not print in any mode.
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
        // The name is checked only in text and graphic modes; in image mode only the salary's
        // absence is asserted.
        if (std::string(mode) != "image") {
            EXPECT_NE(shown.find("NOME 1"), std::string::npos) << mode << shown;
        }
    }
}

// Outside the current page, text printing carries the whole page as export does.
TEST_F(PrintCommands, TextPrintingOfARangeIsTheWholePage) {
    std::string spool;
    for (int line = 1; line <= 600; ++line) spool += "LINHA " + std::to_string(line) + "\n";
    // 600 lines with --lines-per-page 600 make one report page of 600 lines.
    const std::string report = archive(spool, "EXTRATO", {"--lines-per-page", "600"});
    const std::string pdf = path("longo.pdf");
    CliRun printed = run({"print", report, "--pages", "1-1", "--mode", "text", "--pdf", pdf});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.err.find("500 linhas"), std::string::npos) << printed.err;
    const std::string text = pdfText(pdf, 1, pdfPages(pdf));
    for (int line : {1, 513, 600}) {
        EXPECT_NE(text.find("LINHA " + std::to_string(line) + "\n"), std::string::npos) << line;
    }
    // Export of the same range to standard output also reaches the last line, the behaviour text
    // printing is held to.
    CliRun exported = run({"export", report, "--to", "txt", "--out", "-", "--pages", "1-1"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("LINHA 600"), std::string::npos);
}

// Image mode draws the page at the printer's resolution: without a drawing it is the drawn
// page itself, in its proportions, and its text reads as printed.
TEST_F(PrintCommands, ImageModeDrawsThePageAtThePrintersResolution) {
    const std::string report = archive(kThreePages, "EXTRATO", {"--carriage-control"});
    // Both modes print page 1, and pdftoppm rasterises each PDF at 40 dpi in grey to <mode>-1.pgm,
    // the name it gives the first page.
    for (const char* mode : {"image", "graphic"}) {
        CliRun printed = run({"print", report, "--page", "1", "--mode", mode, "--pdf",
                              path(std::string(mode) + ".pdf")});
        ASSERT_EQ(printed.exitCode, 0) << mode << printed.err;
        shell("pdftoppm -r 40 -gray " + shellQuoted(path(std::string(mode) + ".pdf")) + " " +
              shellQuoted(path(mode)));
    }
    const std::string image = slurp(dir() / "image-1.pgm");
    ASSERT_FALSE(image.empty());
    // The two rasters must match byte for byte, and the image PDF must still carry the line as
    // text that pdftotext can read.
    EXPECT_EQ(image, slurp(dir() / "graphic-1.pgm"));
    EXPECT_NE(pdfText(path("image.pdf"), 1, 1).find("CONTA 00123   1.234,56-"), std::string::npos);
}

// Whatever is at the output path stays as it was unless --replace: a file, a link (its target
// is never written) or a dangling link (nothing is created where it points).
TEST_F(PrintCommands, ExistingFilesAndLinksAreReplacedOnlyWhenAsked) {
    const std::string report = archive(kThreePages, "EXTRATO", {"--carriage-control"});
    // A regular file, a link to another regular file and a link to a file that does not exist:
    // three kinds of occupied output path.
    std::ofstream(dir() / "alvo.txt", std::ios::binary) << "guardado";
    std::ofstream(dir() / "existe.pdf", std::ios::binary) << "antigo";
    fs::create_symlink(dir() / "alvo.txt", dir() / "ligacao.pdf");
    fs::create_symlink(dir() / "nenhum.txt", dir() / "solta.pdf");
    for (const char* name : {"existe.pdf", "ligacao.pdf", "solta.pdf"}) {
        CliRun refused = run({"print", report, "--page", "1", "--pdf", path(name)});
        EXPECT_EQ(refused.exitCode, 1) << name;
        // Each is refused alike with exit 1 and nothing on standard output; afterwards the file
        // and the link target are unchanged and the dangling target is still absent.
        EXPECT_EQ(refused.err, "Arquivo já Existe (--replace replaces it)\n") << name;
        EXPECT_EQ(refused.out, "") << name;
    }
    EXPECT_EQ(slurp(dir() / "existe.pdf"), "antigo");
    EXPECT_EQ(slurp(dir() / "alvo.txt"), "guardado");
    EXPECT_FALSE(fs::exists(dir() / "nenhum.txt"));

    for (const char* name : {"existe.pdf", "ligacao.pdf", "solta.pdf"}) {
        CliRun replaced = run(
            {"print", report, "--page", "1", "--mode", "text", "--pdf", path(name), "--replace"});
        EXPECT_EQ(replaced.exitCode, 0) << name << replaced.err;
        // With --replace the link itself becomes a regular PDF file, while alvo.txt keeps its text
        // and nenhum.txt is never created.
        EXPECT_FALSE(fs::is_symlink(dir() / name)) << name;
        EXPECT_NE(pdfText(path(name), 1, 1).find("PAGINA 1"), std::string::npos) << name;
    }
    EXPECT_EQ(slurp(dir() / "alvo.txt"), "guardado");
    EXPECT_FALSE(fs::exists(dir() / "nenhum.txt"));

    // A device is never taken for a file, asked or not.
    CliRun device = run({"print", report, "--page", "1", "--pdf", "/dev/full"});
    // /dev/full exists, so without --replace it gets the same refusal as a file; with --replace it
    // is refused as not a regular file, still with exit 1.
    EXPECT_EQ(device.exitCode, 1);
    EXPECT_EQ(device.err, "Arquivo já Existe (--replace replaces it)\n");
    CliRun replacedDevice =
        run({"print", report, "--page", "1", "--pdf", "/dev/full", "--replace"});
    EXPECT_EQ(replacedDevice.exitCode, 1);
    EXPECT_EQ(replacedDevice.err, "O arquivo /dev/full não é um arquivo comum.\n");
}

// A PDF file that could not be written whole is a failure: the message names it incomplete, the
// partial file is removed, and the end of the print is never announced.
TEST_F(PrintCommands, AFullDiskFailsThePrintAndRemovesThePartialFile) {
    // 120 pages of 41 lines, enough for the PDF to outgrow the 96-kilobyte limit in both modes, as
    // the expected failure shows.
    std::string spool;
    for (int page = 1; page <= 120; ++page) {
        spool += "EXTRATO PAGINA " + std::to_string(page) + "\n";
        for (int line = 1; line <= 40; ++line) {
            spool += " CONTA " + std::to_string(page * 100 + line) + "  LANCAMENTO " +
                     std::to_string(line) + "\n";
        }
        spool += "\f";
    }
    const std::string report = archive(spool, "EXTRATO");
    for (const char* mode : {"text", "image"}) {
        const std::string pdf = path(std::string("cheio-") + mode + ".pdf");
        CliRun full = runOnFullDisk({"print", report, "--all", "--mode", mode, "--pdf", pdf}, 96);
        EXPECT_EQ(full.exitCode, 1) << mode << full.err;
        EXPECT_NE(full.err.find("O arquivo " + pdf + " ficou incompleto."), std::string::npos)
            << mode << full.err;
        EXPECT_EQ(full.err.find("Fim da Impressão!"), std::string::npos) << mode << full.err;
        // Nothing on standard output, not even the document list a successful print writes.
        EXPECT_EQ(full.out, "") << mode << "no document is left to list";
        EXPECT_FALSE(fs::exists(pdf)) << mode;
    }
}

TEST_F(PrintCommands, BadRangesAndMissingPrintersPrintNothing) {
    const std::string report = archive(kThreePages, "EXTRATO", {"--carriage-control"});
    struct Case {
        std::vector<std::string> scope;
        std::string message;
    };
    // A start of 0, an end past the three pages and an end before the start are all refused; each
    // message ends in a space before the newline.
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
    // The last page alone, 3-3, is accepted, so the end check admits the page count itself.
    CliRun last = run({"print", report, "--pages", "3-3", "--pdf", path("ultima.pdf")});
    EXPECT_EQ(last.exitCode, 0) << last.err;

    // A printer that does not exist fails with exit 1 and no output; which message appears depends
    // on whether the machine has any printer installed.
    CliRun noPrinter = run({"print", report, "--page", "1", "--printer", "vellumark-nenhuma"});
    EXPECT_EQ(noPrinter.exitCode, 1);
    EXPECT_EQ(noPrinter.out, "");
    EXPECT_TRUE(noPrinter.err.find("Nenhuma impressora instalada.\n") != std::string::npos ||
                noPrinter.err.find("Impressora não encontrada: vellumark-nenhuma\n") !=
                    std::string::npos)
        << noPrinter.err;

    // Giving neither --pdf nor --printer is a usage error with exit 2, and so is --hit-lines with
    // --pages.
    EXPECT_EQ(run({"print", report, "--page", "1"}).exitCode, 2);
    EXPECT_EQ(
        run({"print", report, "--pages", "1-2", "--hit-lines", "--pdf", path("x.pdf")}).exitCode,
        2);
    // Only a PDF file can be replaced.
    EXPECT_EQ(run({"print", report, "--page", "1", "--printer", "P", "--replace"}).exitCode, 2);
}

// Qt comes with the drawing module beside the program; a program without it still runs the
// commands that do not draw, and a print says what is missing.
TEST_F(PrintCommands, WithoutItsDrawingModuleAPrintFailsAndSaysWhy) {
    const std::string report = archive(kThreePages, "EXTRATO", {"--carriage-control"});
    // A copy of the program in alone/bin with no lib folder beside it, so its drawing module
    // cannot be found.
    fs::create_directories(dir() / "alone" / "bin");
    const fs::path alone = dir() / "alone" / "bin" / "vellumark-cli";
    fs::copy_file(VELLUMARK_CLI_PATH, alone);
    // echo exit $? inside the braces makes the group's status echo's own, so shell()'s zero-exit
    // check passes while the program's status is read from the last line.
    const std::string version =
        shell("{ " + shellQuoted(alone.string()) + " version; echo exit $?; }");
    EXPECT_TRUE(version.starts_with("Vellumark ") && version.ends_with("\nexit 0\n")) << version;

    const std::string printed =
        shell("{ " + shellQuoted(alone.string()) + " print " + shellQuoted(report) +
              " --page 1 --pdf " + shellQuoted(path("sem.pdf")) + "; echo exit $?; }");
    // weakly_canonical because the module file does not exist and fs::canonical would throw; the
    // expected path is lib/vellumark beside the copy's bin folder.
    const fs::path module =
        fs::weakly_canonical(dir() / "alone" / "lib" / "vellumark" / "vellumark-cli-draw.so");
    EXPECT_NE(printed.find("Cannot load module " + module.string() + ": "), std::string::npos)
        << printed;
    // The print exits 1 and leaves no sem.pdf, while version, which does not draw, still exits 0.
    EXPECT_TRUE(printed.ends_with("exit 1\n")) << printed;
    EXPECT_FALSE(fs::exists(dir() / "sem.pdf"));
}

}  // namespace
}  // namespace vellumark::cli_test
