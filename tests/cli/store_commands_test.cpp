// archive, info and page, run as a user runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/byte_reader.h"
#include "core/common/private_directory.h"
#include "core/common/zlib_stream.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// Fixture for archive, info and page: a private folder per test, with spool.txt rewritten by each
// spool() call.
class StoreCommands : public ::testing::Test {
  protected:
    fs::path dir() const { return folder.path(); }
    // Writes the text as is (binary mode, no line-end translation) and returns the path for
    // archive to read.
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
    // The first column is a carriage control: "1" starts a new page, " " is a plain line, and "0"
    // puts a blank line before its line. This text therefore gives two pages.
    std::string text =
        "1VENDAS DO M\xCAS\n"  // Windows-1252 "Ê", kept without blank compression
        " CLIENTE ACME        100\n"
        "0CLIENTE BETA        200\n"
        "1VENDAS DO M\xCAS\n"
        " CLIENTE GAMA        300\n";
    // Two index fields, CLIENTE as text and VALOR with the N type; info lists both back with their
    // types.
    CliRun archived = run({"archive", spool(text), "--out", report, "--carriage-control",
                           "--no-blank-compression", "--code", "VENDAS", "--field",
                           "CLIENTE:2-60:10:4", "--field", "VALOR:2-60:22:3:N"});
    ASSERT_EQ(archived.exitCode, 0) << archived.err;

    CliRun info = run({"info", report});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // info reports the stored options as they were given: carriage control yes and blank
    // compression no.
    EXPECT_EQ(info.out,
              "pages: 2\nindex: 64\ncarriage-control: yes\nblank-compression: no\n"
              "field: CLIENTE\tC\t10\t4\nfield: VALOR\tN\t22\t3\n");

    CliRun pages = run({"page", report, "all"});
    EXPECT_EQ(pages.exitCode, 0) << pages.err;
    // On screen the control characters are gone, the "0" line becomes an empty line plus its text,
    // byte 0xCA is shown as "Ê" in UTF-8, and every line ends in CRLF.
    EXPECT_EQ(pages.out,
              " VENDAS DO MÊS\r\n CLIENTE ACME        100\r\n\r\n CLIENTE BETA        200\r\n"
              " VENDAS DO MÊS\r\n CLIENTE GAMA        300\r\n");
    // --orig --raw gives page 2 as stored: the "1" control and the single byte 0xCA are kept.
    CliRun raw = run({"page", report, "2-2", "--orig", "--raw"});
    EXPECT_EQ(raw.out, "1VENDAS DO M\xCAS\r\n CLIENTE GAMA        300\r\n");
    // The CLIENTE index table is written beside the report, named from the code plus the field
    // name.
    EXPECT_TRUE(fs::exists(dir() / "arq" / "VENDASCLIENTE.DBF"));
}

TEST_F(StoreCommands, FailuresExitOneWithTheSystemsMessage) {
    std::string missing = (dir() / "NADA.DAT").string();
    CliRun info = run({"info", missing});
    EXPECT_EQ(info.exitCode, 1);
    // rfind(..., 0) == 0 checks that stderr starts with this text. The system's message after
    // "Falha " is not fixed.
    EXPECT_EQ(info.err.rfind("Relatório não pode ser aberto: " + missing + " Falha ", 0), 0u)
        << info.err;

    std::string report = (dir() / "R.DAT").string();
    // Form feeds split the spool into three pages, A, B and C, stored with the default index
    // R.IAP.
    ASSERT_EQ(run({"archive", spool("A\fB\fC\n"), "--out", report}).exitCode, 0);
    CliRun outside = run({"page", report, "4"});
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_NE(outside.err.find("fora do relatório"), std::string::npos);

    // The middle page's stream damaged: its message on stderr, the pages around it printed
    // in order, on threads or not.
    {
        // The 12-byte R.IAP is read at byte 4 as the start of page 2's stream. The two bytes
        // written three past that start damage page 2 alone.
        std::string index = slurp(dir() / "R.IAP");
        ASSERT_EQ(index.size(), 12u);
        std::fstream data(report, std::ios::in | std::ios::out | std::ios::binary);
        data.seekp(static_cast<unsigned char>(index[4]) + 3);
        data.put('\x7F').put('\x7F');
    }
    // The result must not depend on the thread count: the same error and the same pages in order
    // for 0, 1 and 4 threads.
    for (const char* threads : {"0", "1", "4"}) {
        CliRun damaged = run({"page", report, "all", "--threads", threads});
        EXPECT_EQ(damaged.exitCode, 1);
        EXPECT_EQ(damaged.err.rfind("Erro de descompressão da página...", 0), 0u) << damaged.err;
        // Pages 1 and 3 are still printed, and the damaged page is left out of stdout.
        EXPECT_EQ(damaged.out, "A\r\nC\r\n") << threads;
    }
}

TEST_F(StoreCommands, UsageErrorsExitTwo) {
    std::string report = (dir() / "R.DAT").string();
    std::string text = spool("A\n");
    // In order: no report, no pages, non-numeric pages, a reversed range, non-numeric threads,
    // archive without --out, iap with carriage control, a field name with "/", and zero lines per
    // page.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"info"},
             {"page", report},
             {"page", report, "x"},
             {"page", report, "3-1"},
             {"page", report, "1", "--threads", "x"},
             {"archive", text},
             {"archive", text, "--out", report, "--index", "iap", "--carriage-control"},
             {"archive", text, "--out", report, "--field", "A/B:1-2:1:3"},
             {"archive", text, "--out", report, "--lines-per-page", "0"},
         }) {
        EXPECT_EQ(run(args).exitCode, 2) << args.size();
    }
}

// `page` for a user with blocking rules: the demo catalogue hides the payroll's columns 53 to
// 62 from line 4 on, as the window numbers and lays out lines.
class MaskedPage : public StoreCommands {
  protected:
    // The catalogue that payroll() builds lives under these folders, so its blocking rule exists
    // only for this test.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        archive = dir() / "archive";
    }

    // A payroll report the rule applies to, archived from `text`.
    std::string payroll(const std::string& text, std::vector<std::string> extra = {}) {
        // Archives the text as FOLHA/FOLHA01.DAT (code FOLHA, system 2, iapx, access on). The demo
        // catalogue is then built over the archive so its rule covers the report. EXPECT is used
        // because the helper returns a value.
        std::string report = (archive / "FOLHA" / "FOLHA01.DAT").string();
        std::vector<std::string> args{"archive",  spool(text), "--out",    report,
                                      "--index",  "iapx",      "--code",   "FOLHA",
                                      "--system", "2",         "--access", "on"};
        args.insert(args.end(), extra.begin(), extra.end());
        CliRun made = run(args);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        CliRun demo = run({"catalog", "demo", "--archive", archive.string()});
        EXPECT_EQ(demo.exitCode, 0) << demo.err;
        return report;
    }

    static std::string salaryLine(const std::string& id, const std::string& salary) {
        // Pads the id to 52 characters so the salary starts at column 53, inside the masked
        // columns. The id must be at most 52 characters long.
        return id + std::string(52 - id.size(), ' ') + salary;
    }

    fs::path archive;
};

TEST_F(MaskedPage, OverprintedLineIsMaskedInEveryPiece) {
    // Line 4 printed twice over itself (a CR inside the line): both pieces are line 4.
    std::string report = payroll("FOLHA01\n\nMATRICULA\n" + salaryLine("000501", "1234.51") + "\r" +
                                 salaryLine("000501", "9876.54") + "\n");
    CliRun shown = run({"page", report, "1"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // Both salaries must be hidden while the id before column 53 stays visible.
    EXPECT_EQ(shown.out.find("1234.51"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("9876.54"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("000501"), std::string::npos) << shown.out;
}

TEST_F(MaskedPage, OrigAndRawAreRefusedWhileRulesApply) {
    // On screen the "0" line adds a blank line, so the salary is line 4 there and line 3 in
    // the page as stored.
    std::string report = payroll("1FOLHA01\n0MATRICULA\n " + salaryLine("00501", "1234.51") + "\n",
                                 {"--carriage-control"});
    CliRun shown = run({"page", report, "1"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.find("1234.51"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("MATRICULA"), std::string::npos) << shown.out;
    // Both options would show the page unmasked, so each must fail with exit 1 and write nothing
    // to stdout.
    for (const char* option : {"--orig", "--raw"}) {
        CliRun refused = run({"page", report, "1", option});
        EXPECT_EQ(refused.exitCode, 1) << option;
        EXPECT_EQ(refused.out, "") << option;
        EXPECT_NE(refused.err.find("Você tem bloqueio de campos neste relatório, não poderá "
                                   "exportar dados..."),
                  std::string::npos)
            << refused.err;
    }
}

TEST_F(MaskedPage, RunByte0x80IsLaidOutAsOnScreen) {
    std::string report = payroll("FOLHA01\n");
    // The page rewritten by hand: on screen 0x80 takes the next byte as its count (46 blanks
    // here, so the salary starts at column 53); read as 128 blanks it would move past the rule.
    std::string page =
        "FOLHA01\r\n\r\nMATRICULA\r\n000501\x80\x2E"
        "1234.51\r\n";
    // The .DAT is replaced by the deflated hand-made page alone.
    std::ofstream(report, std::ios::binary | std::ios::trunc) << common::deflateZlib(page);
    std::string entry;
    // The .IAPX is replaced by a single 8-byte little-endian entry holding -1.
    common::appendInt64LE(entry, -1);
    std::ofstream((archive / "FOLHA" / "FOLHA01.IAPX"), std::ios::binary | std::ios::trunc)
        << entry;
    CliRun shown = run({"page", report, "1"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.find("1234.51"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("000501"), std::string::npos) << shown.out;
}

}  // namespace
}  // namespace vellumark::cli_test
