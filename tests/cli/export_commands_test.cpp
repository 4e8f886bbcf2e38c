// export, run on reports made by the archiver; outside readers check what it writes: pdftotext
// and qpdf for PDF, the zip and XML of DOCX and XLSX read by python3.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// Fixture: sets the XDG folders but builds no catalogue. Each test archives its own spool to
// REL.DAT. shell and python run outside checkers and keep their exit status in lastStatus.
class ExportCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
    }
    fs::path dir() const { return folder.path(); }
    std::string path(const std::string& name) const { return (dir() / name).string(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }
    // Each call overwrites spool.txt and REL.DAT and returns the path even when archiving failed,
    // because the failure is only recorded by EXPECT.
    std::string archive(const std::string& text, std::vector<std::string> options = {}) {
        std::ofstream(dir() / "spool.txt", std::ios::binary) << text;
        std::vector<std::string> args = {"archive",       path("spool.txt"), "--out",
                                         path("REL.DAT"), "--index",         "iapx"};
        args.insert(args.end(), options.begin(), options.end());
        CliRun archived = run(args);
        EXPECT_EQ(archived.exitCode, 0) << archived.err;
        return path("REL.DAT");
    }
    // Runs a shell command line, output and errors together.
    std::string shell(const std::string& command) {
        // stdout and stderr are merged into sh.out, which each call overwrites.
        std::string cmd = command + " >" + shellQuoted(path("sh.out")) + " 2>&1";
        // This is the raw status from system(), so tests only compare it with 0.
        lastStatus = std::system(cmd.c_str());
        return slurp(dir() / "sh.out");
    }
    // A python3 program reading a file; its output.
    std::string python(const std::string& program, const std::string& file) {
        // The program is written to check.py and run with the file as its first argument.
        std::ofstream(dir() / "check.py") << program;
        return shell("python3 " + shellQuoted(path("check.py")) + " " + shellQuoted(file));
    }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    int lastStatus = 0;
};

// The first byte of each line is a carriage-control character: '1' on each page header, '0' before
// the first CONTA, and a space on the other lines.
const std::string kThreePages =
    "1EXTRATO            PAGINA 1\n0CONTA 00123   1.234,56-\n"
    "1EXTRATO            PAGINA 2\n CONTA 00456      10,00\n"
    "1EXTRATO            PAGINA 3\n CONTA 00789       0,50\n";

TEST_F(ExportCommands, TextGoesToStdoutOrAFileThatIsNeverOverwrittenUnasked) {
    std::string report = archive(kThreePages, {"--carriage-control"});
    CliRun out = run({"export", report, "--to", "txt", "--out", "-", "--page", "1"});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    // With --carriage-control, the control byte becomes a space and '0' adds a blank line before
    // its line. Every line ends in "\r\n".
    EXPECT_EQ(out.out, " EXTRATO            PAGINA 1\r\n\r\n CONTA 00123   1.234,56-\r\n");
    EXPECT_EQ(out.err, "");
    // --orig keeps the control bytes as stored and adds no blank line.
    CliRun orig = run({"export", report, "--to", "txt", "--out", "-", "--page", "1", "--orig"});
    EXPECT_EQ(orig.out, "1EXTRATO            PAGINA 1\r\n0CONTA 00123   1.234,56-\r\n");

    const std::string file = path("out.txt");
    CliRun all = run({"export", report, "--to", "txt", "--out", file, "--all", "--verbose"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.err, "Fim da Descompactação!\n");
    const std::string whole = slurp(file);
    EXPECT_EQ(whole.substr(0, out.out.size()), out.out);
    // Page 1 gives 3 lines (header, blank line, CONTA) and pages 2 and 3 give 2 each, so 3 + 2 + 2
    // = 7 newlines.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 7);

    // Without --replace or --append, an existing file is refused and its content is left as it
    // was.
    CliRun again = run({"export", report, "--to", "txt", "--out", file, "--page", "2"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "Arquivo já Existe (--replace replaces it, --append adds to it)\n");
    EXPECT_EQ(slurp(file), whole);
    ASSERT_EQ(
        run({"export", report, "--to", "txt", "--out", file, "--page", "1", "--append"}).exitCode,
        0);
    EXPECT_EQ(slurp(file), whole + out.out);
    ASSERT_EQ(
        run({"export", report, "--to", "txt", "--out", file, "--page", "1", "--replace"}).exitCode,
        0);
    EXPECT_EQ(slurp(file), out.out);
}

// The text and clipboard targets write the page as stored, byte for byte: short lines are
// not padded and a long page is not cut.
TEST_F(ExportCommands, TextIsThePageAsStored) {
    // Three short pages split by form feeds, then a 600-line fourth page that must come out whole.
    std::string spool;
    for (int page = 1; page <= 3; ++page) {
        spool += "PAGE " + std::to_string(page) + "\nAB\n\nTOTAL 10,00\n\f";
    }
    for (int i = 1; i <= 600; ++i) spool += "L" + std::to_string(i) + "\n";
    std::string report = archive(spool);
    CliRun all = run({"export", report, "--to", "txt", "--out", "-", "--all"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    std::string expected;
    for (int page = 1; page <= 3; ++page) {
        expected += "PAGE " + std::to_string(page) + "\r\nAB\r\n\r\nTOTAL 10,00\r\n";
    }
    for (int i = 1; i <= 600; ++i) expected += "L" + std::to_string(i) + "\r\n";
    EXPECT_EQ(all.out, expected);
    EXPECT_EQ(all.err, "");
    CliRun last = run({"export", report, "--to", "txt", "--out", "-", "--page", "4"});
    // Page 4 alone must equal the tail of the whole export, starting at its first line "L1".
    EXPECT_EQ(last.out, expected.substr(expected.find("L1\r\n")));
}

TEST_F(ExportCommands, UsageAndRangeErrors) {
    std::string report = archive(kThreePages, {"--carriage-control"});
    const std::string file = path("x.txt");
    // Each case must be a usage error with exit 2: no page scope; --page together with --all;
    // target csv; docx with --append; pdf to stdout; --replace together with --append; --hit-lines
    // without a query; --pages with a single number.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"export", report, "--to", "txt", "--out", file},
             {"export", report, "--to", "txt", "--out", file, "--page", "1", "--all"},
             {"export", report, "--to", "csv", "--out", file, "--all"},
             {"export", report, "--to", "docx", "--out", file, "--all", "--append"},
             {"export", report, "--to", "pdf", "--out", "-", "--all"},
             {"export", report, "--to", "txt", "--out", file, "--all", "--replace", "--append"},
             {"export", report, "--to", "txt", "--out", file, "--all", "--hit-lines"},
             {"export", report, "--to", "txt", "--out", file, "--pages", "2"},
         }) {
        // Labels failures with the target and the last argument.
        EXPECT_EQ(run(args).exitCode, 2) << args[3] << " " << args.back();
    }
    // A first page of 0 and a last page of 4, beyond the three pages, are range errors with exit
    // 1. Neither creates the file.
    CliRun first = run({"export", report, "--to", "txt", "--out", file, "--pages", "0-2"});
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_EQ(first.err, "Valor Inicial Inválido \n");
    CliRun last = run({"export", report, "--to", "txt", "--out", file, "--pages", "2-4"});
    EXPECT_EQ(last.err, "Valor Final Inválido \n");
    EXPECT_FALSE(fs::exists(file));
    // A missing template also exits 1 before the output file is created.
    CliRun badTemplate = run({"export", report, "--to", "txt", "--out", file, "--all", "--template",
                              path("missing.exp")});
    EXPECT_EQ(badTemplate.exitCode, 1);
    EXPECT_FALSE(fs::exists(file));
}

// The reader prints each paragraph as an optional "BREAK|", the trimmed text, and its untrimmed
// length. It then prints the page size and the ASCII font from the styles.
TEST_F(ExportCommands, DocxKeepsLinesAndBreaksPages) {
    std::string report = archive(kThreePages, {"--carriage-control"});
    const std::string file = path("out.docx");
    CliRun made =
        run({"export", report, "--to", "docx", "--out", file, "--all", "--remove-blank-lines"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string reader = R"(
import sys, zipfile, xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
body = ET.fromstring(z.read('word/document.xml')).find(W + 'body')
for p in body.findall(W + 'p'):
    runs = p.findall(W + 'r')
    brk = any(b.get(W + 'type') == 'page' for r in runs for b in r.findall(W + 'br'))
    text = ''.join(t.text or '' for r in runs for t in r.findall(W + 't'))
    print(('BREAK|' if brk else '') + text.rstrip() + '|' + str(len(text)))
size = body.find(W + 'sectPr').find(W + 'pgSz')
styles = ET.fromstring(z.read('word/styles.xml'))
font = styles.find('.//' + W + 'rFonts').get(W + 'ascii')
print(size.get(W + 'w'), size.get(W + 'h'), font)
)";
    std::string lines = python(reader, file);
    ASSERT_EQ(lastStatus, 0) << lines;
    // Each page gives its two lines and then one empty paragraph, and pages 2 and 3 open with a
    // page break. The lengths count each character: " EXTRATO" (8) plus 12 spaces plus "PAGINA 1"
    // (8) makes 28.
    EXPECT_EQ(lines,
              " EXTRATO            PAGINA 1|28\n CONTA 00123   1.234,56-|24\n|0\n"
              "BREAK| EXTRATO            PAGINA 2|28\n CONTA 00456      10,00|23\n|0\n"
              "BREAK| EXTRATO            PAGINA 3|28\n CONTA 00789       0,50|23\n|0\n"
              "17840 25260 Courier New\n");
}

// Skipped when soffice is absent. doc.pdf is removed before each conversion, so the existence
// check cannot pass on a file left from the earlier target.
TEST_F(ExportCommands, LibreOfficeOpensTheDocuments) {
    if (shell("command -v soffice").empty()) {
        GTEST_SKIP() << "LibreOffice is not installed: the documents are not opened by it";
    }
    std::string report = archive(kThreePages, {"--carriage-control"});
    for (const char* target : {"docx", "xlsx"}) {
        const std::string file = path(std::string("doc.") + target);
        ASSERT_EQ(run({"export", report, "--to", target, "--out", file, "--all"}).exitCode, 0);
        fs::remove(dir() / "doc.pdf");
        shell("cd " + shellQuoted(dir().string()) + " && soffice --headless --convert-to pdf " +
              shellQuoted(file));
        EXPECT_TRUE(fs::exists(dir() / "doc.pdf")) << target;
    }
}

// The template holds two rows of 15 values each, every value ended by CRLF.
TEST_F(ExportCommands, XlsxTemplateCellsKeepTheirTypes) {
    std::string report = archive(kThreePages, {"--carriage-control"});
    // CONTA as text (00123 stays 00123), VALOR as a number with decimal comma, on lines 2+.
    std::string exp;
    for (const char* cell :
         {"2", "99", "8",  "5",  "3", "CONTA", "C", "", "", "", "", "", "", "", "",
          "2", "99", "15", "10", "4", "VALOR", "F", "", "", "", "", "", "", "", ""}) {
        exp += std::string(cell) + "\r\n";
    }
    std::ofstream(dir() / "t.exp", std::ios::binary) << exp;
    const std::string file = path("out.xlsx");
    CliRun made = run({"export", report, "--to", "xlsx", "--out", file, "--all", "--template",
                       path("t.exp"), "--remove-blank-lines"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Prints the sheet names, then each row with s: for inline strings and n: for numeric values.
    const std::string reader = R"(
import sys, zipfile, xml.etree.ElementTree as ET
S = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
book = ET.fromstring(z.read('xl/workbook.xml'))
print([s.get('name') for s in book.iter(S + 'sheet')])
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for row in sheet.iter(S + 'row'):
    cells = []
    for c in row.findall(S + 'c'):
        if c.get('t') == 'inlineStr':
            cells.append('s:' + ''.join(t.text or '' for t in c.iter(S + 't')))
        else:
            cells.append('n:' + c.find(S + 'v').text)
    print(row.get('r'), ' '.join(cells))
)";
    std::string rows = python(reader, file);
    ASSERT_EQ(lastStatus, 0) << rows;
    // Worked values: "1.234,56-" becomes the number -1234.56, "10,00" becomes 10 and "0,50"
    // becomes 0.5, while 00123 stays text with its zeros. Row 1 holds the template's names.
    EXPECT_EQ(rows,
              "['DADOS Vellumark']\n1 s:CONTA s:VALOR\n2 s:00123 n:-1234.56\n3 s:00456 n:10\n"
              "4 s:00789 n:0.5\n");
}

// Asked for extrato.txt, export must write extrato.pdf instead. qpdf --check verifies the
// structure, and pdftotext ends each page with a form feed, so pages 2 and 3 give exactly 2.
TEST_F(ExportCommands, PdfAlwaysEndsInPdfAndReadsBack) {
    std::string report = archive(kThreePages, {"--carriage-control"});
    CliRun made =
        run({"export", report, "--to", "pdf", "--out", path("extrato.txt"), "--pages", "2-3"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_FALSE(fs::exists(dir() / "extrato.txt"));
    const std::string pdf = path("extrato.pdf");
    shell("qpdf --check " + shellQuoted(pdf));
    EXPECT_EQ(lastStatus, 0);
    std::string text = shell("pdftotext -layout " + shellQuoted(pdf) + " -");
    EXPECT_NE(text.find("PAGINA 2"), std::string::npos) << text;
    EXPECT_NE(text.find("00789"), std::string::npos) << text;
    EXPECT_EQ(text.find("PAGINA 1"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
}

// 400 lines at 50 per page give 8 pages.
TEST_F(ExportCommands, AFullDiskStopsWithTheIncompleteFileNamed) {
    std::string spool;
    for (int i = 0; i < 400; ++i) spool += "LINHA " + std::to_string(i) + "\n";
    std::string report = archive(spool, {"--lines-per-page", "50"});
    for (const char* target : {"txt", "docx", "xlsx"}) {
        const std::string file = path(std::string("full.") + target);
        // A file size limit makes every write past 8 KiB fail as a full disk does.
        std::string output = shell("ulimit -f 8; trap '' XFSZ; " + shellQuoted(VELLUMARK_CLI_PATH) +
                                   " export " + shellQuoted(report) + " --to " + target +
                                   " --out " + shellQuoted(file) + " --all --verbose");
        EXPECT_NE(lastStatus, 0) << target;
        EXPECT_NE(output.find("O arquivo " + file + " ficou incompleto."), std::string::npos)
            << target << ": " << output;
        EXPECT_EQ(output.find("Fim da Descompactação!"), std::string::npos) << target;
    }
}

// The same payroll layout as in the catalogue tests, archived under FOLHA before the demo
// catalogue is built. Export must exit 1 and create no file.
TEST_F(ExportCommands, FieldBlockingRefusesTheExport) {
    fs::path archiveDir = dir() / "archive";
    std::string text = "FOLHA01    FOLHA DE PAGAMENTO\n\nMATRICULA  NOME\n000501     NOME 1\n";
    std::ofstream(dir() / "spool.txt", std::ios::binary) << text;
    std::string report = (archiveDir / "FOLHA" / "FOLHA01.DAT").string();
    ASSERT_EQ(run({"archive", path("spool.txt"), "--out", report, "--index", "iapx", "--code",
                   "FOLHA", "--access", "on", "--system", "2"})
                  .exitCode,
              0);
    ASSERT_EQ(run({"catalog", "demo", "--archive", archiveDir.string()}).exitCode, 0);
    CliRun refused = run({"export", report, "--to", "txt", "--out", path("folha.txt"), "--all"});
    EXPECT_EQ(refused.exitCode, 1);
    // The catalogue load announces itself first.
    EXPECT_NE(refused.err.find(
                  "Você tem bloqueio de campos neste relatório, não poderá exportar dados...\n"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(dir() / "folha.txt"));
}

TEST_F(ExportCommands, QueryScopeExportsTheHitPagesOrOnlyTheirHitLines) {
    // Three pages, where ACME appears on pages 1 and 3 and not on page 2.
    std::string report = archive(
        "VENDAS 1\n CLIENTE ACME      100\n CLIENTE BETA      200\n\f"
        "VENDAS 2\n CLIENTE GAMA       70\n\f"
        "VENDAS 3\n CLIENTE BETA       50\n CLIENTE ACME       20\n",
        {"--field", "CLIENTE:2-60:10:4"});
    // Each query file is field, operator and value, one per CRLF line, then an empty line.
    std::ofstream(dir() / "acme.sql", std::ios::binary) << "CLIENTE\r\n=\r\nACME\r\n\r\n";
    std::ofstream(dir() / "none.sql", std::ios::binary) << "CLIENTE\r\n=\r\nZETA\r\n\r\n";

    // --hit-lines exports only the matching lines: the ACME line of page 1 and the ACME line of
    // page 3.
    CliRun lines = run({"export", report, "--to", "txt", "--out", "-", "--query", path("acme.sql"),
                        "--hit-lines"});
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_EQ(lines.out, " CLIENTE ACME      100\r\n CLIENTE ACME       20\r\n");

    // Without --hit-lines, the whole hit pages are exported, and page 2, which has no hit, is left
    // out.
    CliRun pages =
        run({"export", report, "--to", "txt", "--out", "-", "--query", path("acme.sql")});
    ASSERT_EQ(pages.exitCode, 0) << pages.err;
    EXPECT_NE(pages.out.find("VENDAS 1"), std::string::npos);
    EXPECT_EQ(pages.out.find("VENDAS 2"), std::string::npos);
    EXPECT_NE(pages.out.find("VENDAS 3"), std::string::npos);

    // PDF export must refuse --hit-lines with exit 1 and leave no file.
    CliRun pdf = run({"export", report, "--to", "pdf", "--out", path("hits.pdf"), "--query",
                      path("acme.sql"), "--hit-lines"});
    EXPECT_EQ(pdf.exitCode, 1);
    EXPECT_EQ(pdf.err, "PDF não pode ser gerado com estes parâmetros...\n");
    EXPECT_FALSE(fs::exists(dir() / "hits.pdf"));

    // A query with no hits must exit 1 with "Nada encontrado." and create no file.
    CliRun none = run(
        {"export", report, "--to", "txt", "--out", path("none.txt"), "--query", path("none.sql")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "Nada encontrado.\n");
    EXPECT_FALSE(fs::exists(dir() / "none.txt"));
}

}  // namespace
}  // namespace vellumark::cli_test
