// What the command line says on stderr: notices only with --verbose, errors always, and a
// failure with its reason when something escapes a command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/common/private_directory.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// Fixture: fresh XDG folders and the demo catalogue built over an archive folder in which nothing
// has been archived.
class CliOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
        ASSERT_EQ(run({"catalog", "demo", "--archive", (dir() / "archive").string()}).exitCode, 0);
    }

    fs::path dir() const { return folder.path(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
};

// --verbose adds the loading notice to stderr while leaving stdout identical to the quiet run.
TEST_F(CliOutput, NoticesReachStderrOnlyWhenVerbose) {
    CliRun quiet = run({"tree"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(quiet.out.find("FOLHA"), std::string::npos) << quiet.out;

    CliRun verbose = run({"--verbose", "tree"});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("Carregando dados...\n"), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.out, quiet.out);
}

// A missing report must fail with code 1 with or without --verbose. rfind(…, 0) == 0 tests that
// stderr starts with the message and the path.
TEST_F(CliOutput, ErrorsReachStderrEitherWay) {
    std::string missing = (dir() / "missing.DAT").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", missing}, {"--verbose", "info", missing}}) {
        CliRun failed = run(args);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err.rfind("Relatório não pode ser aberto: " + missing, 0), 0u)
            << failed.err;
    }
}

// Usage errors exit 2. An unknown global option must be named and the usage shown, and --verbose
// with no command is also an error.
TEST_F(CliOutput, GlobalOptionsComeBeforeTheCommand) {
    CliRun unknown = run({"--loud", "tree"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown option '--loud'"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("[--verbose]"), std::string::npos) << unknown.err;
    EXPECT_EQ(run({"--verbose"}).exitCode, 2);
    // After the command name it is the command's argument, not a global option.
    EXPECT_EQ(run({"tree", "--verbose"}).exitCode, 2);
}

}  // namespace
}  // namespace vellumark::cli_test
