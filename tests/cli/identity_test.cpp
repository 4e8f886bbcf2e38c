// The program names itself the same way everywhere: `version` and the PDF files it writes, read
// back by pdfinfo as any outside reader would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "core/common/version.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

class Identity : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
    }

    // A one-page report in the demo catalogue, open to the current user.
    std::string report() {
        EXPECT_EQ(run({"catalog", "demo", "--archive", (dir() / "archive").string()}).exitCode, 0);
        std::ofstream(dir() / "spool.txt", std::ios::binary) << "RELATORIO DE TESTE\nLINHA 2\n";
        const std::string data = (dir() / "archive" / "EXTRATO" / "EXTRATO01.DAT").string();
        CliRun made = run({"archive", (dir() / "spool.txt").string(), "--out", data, "--index",
                           "iapx", "--code", "EXTRATO", "--access", "on"});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return data;
    }

    // pdfinfo's "Key:" line, without the padding after the colon.
    std::string pdfInfo(const fs::path& pdf, const std::string& key) {
        const fs::path out = dir() / "pdfinfo.out";
        const std::string command =
            "pdfinfo " + shellQuoted(pdf.string()) + " >" + shellQuoted(out.string()) + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << slurp(out);
        const std::string info = "\n" + slurp(out);
        const std::size_t at = info.find("\n" + key + ":");
        if (at == std::string::npos) return "(no " + key + ")";
        const std::size_t value = info.find_first_not_of(' ', at + key.size() + 2);
        return info.substr(value, info.find('\n', value) - value);
    }

    fs::path dir() const { return folder.path(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
};

TEST_F(Identity, VersionNamesTheProgramAndTheBuildsVersion) {
    CliRun version = run({"version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Vellumark " + std::string(common::kVersion) + "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(Identity, PdfFilesNameTheProgramAndItsVersion) {
    const std::string data = report();
    const std::string program = "Vellumark " + std::string(common::kVersion);
    const fs::path exported = dir() / "exportado.pdf";
    CliRun pdf = run({"pdf", data, "--out", exported.string()});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    EXPECT_EQ(pdfInfo(exported, "Creator"), program);
    EXPECT_EQ(pdfInfo(exported, "Producer"), program);
#ifdef VELLUMARK_PRINT
    // Printed to a file, the sheets come from Qt's PDF engine, which names itself the producer.
    const fs::path printed = dir() / "impresso.pdf";
    CliRun print = run({"print", data, "--page", "1", "--pdf", printed.string()});
    ASSERT_EQ(print.exitCode, 0) << print.err;
    EXPECT_EQ(pdfInfo(printed, "Creator"), program);
#endif
}

}  // namespace
}  // namespace vellumark::cli_test
