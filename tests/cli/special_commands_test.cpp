// special, run over periods the archiver made and the demo catalogue guards: status lines,
// hit pages, and one output for the whole run read back by outside readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "core/common/user_name.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

class SpecialCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both variables point inside the private folder, so the settings and data the CLI finds
        // through them stay with this test, including the catalogue that catalog demo writes.
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        // ACME on both pages of jan, on page 2 of mar, nowhere in fev.
        period("jan", "VENDAS", "ACME", "ACME");
        period("segredo", "OUTRO", "ACME", "ACME");  // not in the catalogue: refused
        // Neither page of fev holds ACME, so its status line is N even though the period opens.
        period("fev", "VENDAS", "BETA", "GAMA");
        // Archived without --field, so this period has no CLIENTE index table; it gets N, and
        // stderr names CLIENTE.
        period("semindice", "VENDAS", "ACME", "ACME", false);
        // Added to the script without being archived, so its .DAT never exists and the run reports
        // it as not found.
        periods.push_back({"sumido", (dir() / "archive" / "VENDAS" / "SUMIDO.DAT").string()});
        period("mar", "VENDAS", "BETA", "ACME");
        // The catalogue is built only after every period is archived, so it covers all of them,
        // but not segredo, whose code is OUTRO.
        ASSERT_EQ(run({"catalog", "demo", "--archive", (dir() / "archive").string()}).exitCode, 0);

        std::string pes;
        // One script line per period in the order of `periods`: name, tab, .DAT path, two empty
        // tab fields, CRLF. Status lines and hit pages follow this order: jan, segredo, fev,
        // semindice, sumido, mar.
        for (const auto& [name, dat] : periods) pes += name + "\t" + dat + "\t\t\r\n";
        std::ofstream(dir() / "meses.pes", std::ios::binary) << pes;
        // Query on field CLIENTE with value ACME and both flags written as False. It is written in
        // binary so the CRLF line ends reach the file unchanged.
        std::ofstream(dir() / "acme.sql", std::ios::binary)
            << "CLIENTE\r\n=\r\nACME\r\n\r\nProcur Na Mesma =False\r\nProcur Seq =False\r\n";
        // The user code is read once so the expected refusal message for segredo can be built from
        // it.
        user = common::currentUserCode().value();
    }

    // Archives a two-page report for one period, with `first` on page 1 and `second` on page 2,
    // under archive/CODE/NAME.DAT with an iapx index and access on. The period is recorded in
    // `periods` only if archiving succeeds.
    void period(const std::string& name, const std::string& code, const std::string& first,
                const std::string& second, bool indexed = true) {
        // spool.txt is overwritten on every call. This is safe because each archive run reads it
        // before the next period rewrites it.
        std::ofstream(dir() / "spool.txt", std::ios::binary)
            << "VENDAS " << name << " 1\n CLIENTE " << first << "      100\n\f"
            << "VENDAS " << name << " 2\n CLIENTE " << second << "      200\n";
        const std::string dat = (dir() / "archive" / code / (name + ".DAT")).string();
        std::vector<std::string> args{"archive", path("spool.txt"), "--out", dat,        "--index",
                                      "iapx",    "--code",          code,    "--access", "on"};
        // Only indexed periods get the CLIENTE field, which gives the CLIENTE index table the
        // query needs.
        if (indexed) args.insert(args.end(), {"--field", "CLIENTE:2-60:10:4"});
        // A failed ASSERT here returns from period alone. SetUp goes on, and the period is left
        // out of `periods`.
        ASSERT_EQ(run(args).exitCode, 0);
        periods.push_back({name, dat});
    }

    // Every special run reads the fixture's script and query; the test's own options come after
    // them.
    CliRun special(std::vector<std::string> args) {
        args.insert(args.begin(), {"special", path("meses.pes"), path("acme.sql")});
        return run(args);
    }
    // Returns an empty string for a name not in `periods`.
    std::string dat(const std::string& name) const {
        for (const auto& [n, d] : periods) {
            if (n == name) return d;
        }
        return {};
    }
    // Sends both stdout and stderr of the command to sh.out and returns that file. The raw
    // std::system result is kept in lastStatus, which the tests only compare with 0.
    std::string shell(const std::string& command) {
        const std::string cmd = command + " >" + shellQuoted(path("sh.out")) + " 2>&1";
        lastStatus = std::system(cmd.c_str());
        return slurp(dir() / "sh.out");
    }
    // check.py is rewritten on each call, then run with the file to inspect as its only argument.
    std::string python(const std::string& program, const std::string& file) {
        std::ofstream(dir() / "check.py") << program;
        return shell("python3 " + shellQuoted(path("check.py")) + " " + shellQuoted(file));
    }

    fs::path dir() const { return folder.path(); }
    std::string path(const std::string& name) const { return (dir() / name).string(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    // Each test's fixture object creates its own directory, so files such as meses.pes or acme.pdf
    // never carry over between tests.
    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    std::vector<std::pair<std::string, std::string>> periods;
    std::string user;
    int lastStatus = 0;
};

// One status line per script period, in script order. Only jan and mar have a page with ACME, so
// only they get Ok.
const std::string kStatus =
    "Ok -> jan\nN  -> segredo\nN  -> fev\nN  -> semindice\nN  -> sumido\nOk -> mar\n";

TEST_F(SpecialCommands, ListGivesStatusAndHitPagesAndEveryProblemGoesOn) {
    // After each Ok line, --list prints one "period<TAB>page" line per hit page: jan 1, jan 2 and
    // mar 2.
    CliRun listed = special({"--list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Ok -> jan\njan\t1\njan\t2\nN  -> segredo\nN  -> fev\nN  -> semindice\n"
              "N  -> sumido\nOk -> mar\nmar\t2\n");
    // Refusals and missing files go to stderr while the run goes on, which is why the exit code
    // above is still 0.
    EXPECT_NE(listed.err.find("Usuário " + user + " não autorizado a abrir o relatório " +
                              dat("segredo") + "\n"),
              std::string::npos)
        << listed.err;
    EXPECT_NE(listed.err.find("Relatório " + dat("sumido") + " não encontrado\n"),
              std::string::npos);
    EXPECT_NE(listed.err.find("CLIENTE"), std::string::npos) << "the missing index table";

    // Output keeps script order, fev before mar, whatever order --periods gives them in.
    CliRun chosen = special({"--list", "--periods", "mar,fev"});
    EXPECT_EQ(chosen.out, "N  -> fev\nOk -> mar\nmar\t2\n");
    CliRun unknown = special({"--list", "--periods", "abr"});
    // An unknown period fails the whole run before any status line is printed.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "Período abr não está no script\n");
    EXPECT_EQ(unknown.out, "");
    // The one line names a period but gives no .DAT path, so the run loads no script at all.
    std::ofstream(dir() / "vazio.pes", std::ios::binary) << "jan\t\t\t\r\n";
    CliRun empty = run({"special", path("vazio.pes"), path("acme.sql"), "--list"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "Nenhum script de pesquisa especial carregado...\n");
    // Each case is a usage error and exits 2: no mode, both modes, --to with --list, --export
    // without --out, and --export without --to.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                                {"--list", "--export"},
                                                {"--list", "--to", "txt"},
                                                {"--export", "--to", "txt"},
                                                {"--export", "--out", "x"}}) {
        EXPECT_EQ(special(bad).exitCode, 2);
    }
}

TEST_F(SpecialCommands, TextExportAppendsEveryPeriodToOneFileNeverOverwritten) {
    const std::string out = path("acme.txt");
    // With --hit-lines only the lines holding ACME are written: jan page 1, jan page 2 and mar
    // page 2, in that order.
    CliRun made = special({"--export", "--to", "txt", "--out", out, "--hit-lines"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, kStatus);
    // The lines as stored, nothing added; a text file does not name the periods.
    EXPECT_EQ(slurp(out),
              " CLIENTE ACME      100\r\n CLIENTE ACME      200\r\n CLIENTE ACME      200\r\n");

    // Writing to the same file again fails with exit 1 and prints no status line, so the file is
    // never appended to by a second run.
    CliRun again = special({"--export", "--to", "txt", "--out", out});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err,
              "Arquivo já Existe (the run writes a new file: choose another --out FILE)\n");
}

TEST_F(SpecialCommands, SpreadsheetWritesTheTemplateHeaderOnceForTheRun) {
    std::string exp;
    // The template is written one value per CRLF line. This test checks only its effect on the
    // sheet's header and rows.
    for (const char* cell :
         {"2", "99", "3", "14", "0", "LINHA", "C", "", "", "", "", "", "", "", ""}) {
        exp += std::string(cell) + "\r\n";
    }
    std::ofstream(dir() / "t.exp", std::ios::binary) << exp;
    const std::string out = path("acme.xlsx");
    CliRun made = special({"--export", "--to", "xlsx", "--out", out, "--template", path("t.exp")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, kStatus);
    // Prints each sheet row's r attribute followed by the text of its cells joined with "|". This
    // is enough to see row numbers, the period column and the header.
    const std::string reader = R"(
import sys, zipfile, xml.etree.ElementTree as ET
S = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for row in sheet.iter(S + 'row'):
    print(row.get('r'), '|'.join(''.join(t.text or '' for t in c.iter(S + 't')) for c in row))
)";
    const std::string rows = python(reader, out);
    // A non-zero status means python or the zip reader failed; the reader's output is shown with
    // the failure.
    ASSERT_EQ(lastStatus, 0) << rows;
    // One header for the whole run, the period of each row in the first column; each hit
    // page's title line leaves an empty row.
    EXPECT_EQ(rows, "1 Período|LINHA\n3 jan|LIENTEACME\n5 jan|LIENTEACME\n7 mar|LIENTEACME\n");
}

TEST_F(SpecialCommands, DocxAndPdfHoldEveryPeriodInOrder) {
    CliRun docx = special({"--export", "--to", "docx", "--out", path("acme.docx")});
    ASSERT_EQ(docx.exitCode, 0) << docx.err;
    // Keeps only the paragraphs that start with VENDAS or "Per". These are the page titles and the
    // Período headings, in document order.
    const std::string reader = R"(
import sys, zipfile, xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
body = ET.fromstring(z.read('word/document.xml')).find(W + 'body')
for p in body.findall(W + 'p'):
    text = ''.join(t.text or '' for t in p.iter(W + 't')).strip()
    if text.startswith(('VENDAS', 'Per')): print(text)
)";
    const std::string titles = python(reader, path("acme.docx"));
    ASSERT_EQ(lastStatus, 0) << titles;
    // A heading names each period before its pages.
    EXPECT_EQ(titles, "Período: jan\nVENDAS jan 1\nVENDAS jan 2\nPeríodo: mar\nVENDAS mar 2\n");

    // The typed name is not the PDF's and is never created.
    CliRun pdf = special({"--export", "--to", "pdf", "--out", path("acme.doc")});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    EXPECT_EQ(pdf.out, kStatus);
    EXPECT_FALSE(fs::exists(dir() / "acme.doc"));
    // qpdf --check exits with 0 only when the PDF's structure checks out.
    shell("qpdf --check " + shellQuoted(path("acme.pdf")));
    EXPECT_EQ(lastStatus, 0);
    const std::string text = shell("pdftotext -layout " + shellQuoted(path("acme.pdf")) + " -");
    const std::size_t jan1 = text.find("VENDAS jan 1"), jan2 = text.find("VENDAS jan 2"),
                      mar2 = text.find("VENDAS mar 2");
    ASSERT_NE(mar2, std::string::npos) << text;
    EXPECT_LT(jan1, jan2);
    EXPECT_LT(jan2, mar2);
    // pdftotext ends each page with a form feed, so three form feeds mean three pages: jan 1, jan
    // 2 and mar 2.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3);
    // mar page 1 has no ACME, so it must not be exported.
    EXPECT_EQ(text.find("mar 1"), std::string::npos);
}

#ifdef VELLUMARK_PRINT
// Built only when VELLUMARK_PRINT is defined; printing to a PDF uses the same period selection as
// export.
TEST_F(SpecialCommands, PrintPutsTheHitPagesOfEveryPeriodInOnePdf) {
    const std::string pdf = path("acme.pdf");
    CliRun printed =
        special({"--periods", "jan,fev,mar", "--print", "--pdf", pdf, "--mode", "text"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    // The status lines follow --periods, so fev gets N and adds no page.
    EXPECT_EQ(printed.out, "Ok -> jan\nN  -> fev\nOk -> mar\n");
    const std::string info = shell("pdfinfo " + shellQuoted(pdf));
    ASSERT_EQ(lastStatus, 0) << info;
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // The page count comes from the text after the six characters of "Pages:"; atoi skips the
    // spaces in front of the number.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 3) << "jan 1, jan 2 and mar 2";
    const std::string text = shell("pdftotext -layout " + shellQuoted(pdf) + " -");
    const std::size_t jan1 = text.find("VENDAS jan 1"), jan2 = text.find("VENDAS jan 2"),
                      mar2 = text.find("VENDAS mar 2");
    ASSERT_NE(mar2, std::string::npos) << text;
    EXPECT_LT(jan1, jan2);
    EXPECT_LT(jan2, mar2);
    EXPECT_EQ(text.find("mar 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("fev"), std::string::npos) << text;

    // The run's file is never replaced unless asked, nor written through a link.
    std::ofstream(dir() / "alvo.txt", std::ios::binary) << "guardado";
    // ligacao.pdf is a link to a text file. Writing through the link would overwrite alvo.txt.
    fs::create_symlink(dir() / "alvo.txt", dir() / "ligacao.pdf");
    // Both an existing file and a link to one are refused without --replace, with exit 1 and
    // nothing on stdout.
    for (const std::string& taken : {pdf, path("ligacao.pdf")}) {
        CliRun refused = special({"--print", "--pdf", taken});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, "Arquivo já Existe (--replace replaces it)\n");
        EXPECT_EQ(refused.out, "");
    }
    EXPECT_EQ(slurp(dir() / "alvo.txt"), "guardado");
    CliRun replaced =
        special({"--periods", "mar", "--print", "--pdf", path("ligacao.pdf"), "--replace"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_FALSE(fs::is_symlink(dir() / "ligacao.pdf"));
    EXPECT_EQ(slurp(dir() / "alvo.txt"), "guardado");
    shell("qpdf --check " + shellQuoted(path("ligacao.pdf")));
    EXPECT_EQ(lastStatus, 0);

    // A file that could not be written whole fails the run and is removed.
    std::string spool;
    // 120 pages, each with a title, a hit line and 40 item lines, so the image-mode PDF cannot be
    // written whole under runCliOnFullDisk below.
    for (int page = 1; page <= 120; ++page) {
        spool += "VENDAS grande " + std::to_string(page) + "\n CLIENTE ACME      100\n";
        for (int line = 1; line <= 40; ++line) spool += " ITEM " + std::to_string(line) + "\n";
        spool += "\f";
    }
    std::ofstream(dir() / "spool.txt", std::ios::binary) << spool;
    const std::string big = (dir() / "archive" / "VENDAS" / "grande.DAT").string();
    ASSERT_EQ(run({"archive", path("spool.txt"), "--out", big, "--index", "iapx", "--code",
                   "VENDAS", "--access", "on", "--field", "CLIENTE:2-60:10:4"})
                  .exitCode,
              0);
    // A script with the single period grande.
    std::ofstream(dir() / "grande.pes", std::ios::binary) << "grande\t" << big << "\t\t\r\n";
    const std::string full = path("cheio.pdf");
    CliRun failed = runCliOnFullDisk({"special", path("grande.pes"), path("acme.sql"), "--print",
                                      "--pdf", full, "--mode", "image"},
                                     dir(), 96);
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    EXPECT_NE(failed.err.find("O arquivo " + full + " ficou incompleto."), std::string::npos)
        << failed.err;
    // The incomplete PDF must not be left behind once the run has failed.
    EXPECT_FALSE(fs::exists(full));

    // Usage errors that exit 2: --print without a target, --replace with export, --printer with
    // --pdf, --hit-lines without --query, an unknown --mode, --pdf with --list, and --mode with
    // export.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--print"},
          {"--export", "--to", "txt", "--out", path("x.txt"), "--replace"},
          {"--print", "--pdf", pdf, "--printer", "P"},
          {"--print", "--pdf", pdf, "--hit-lines"},
          {"--print", "--pdf", pdf, "--mode", "cor"},
          {"--list", "--pdf", pdf},
          {"--export", "--to", "pdf", "--out", pdf, "--mode", "text"}}) {
        EXPECT_EQ(special(bad).exitCode, 2);
    }
}
#endif

}  // namespace
}  // namespace vellumark::cli_test
