// What a user who gets the arguments wrong, or asks for help, sees: the problem named, the
// command's usage, exit code 2; help texts that cover every option; the README's list as
// `help` prints it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "core/common/private_directory.h"
#include "tests/cli/cli_runner.h"

namespace vellumark::cli_test {
namespace {

namespace fs = std::filesystem;

// Fixture for usage errors and help texts, with the CLI's config and data folders kept inside a
// private directory.
class Usage : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir() / "data").c_str(), 1);
    }

    fs::path dir() const { return folder.path(); }
    CliRun run(const std::vector<std::string>& args) { return runCli(args, dir()); }

    // The commands `help` lists, by name.
    std::vector<std::string> commands() {
        CliRun help = run({"help"});
        EXPECT_EQ(help.exitCode, 0) << help.err;
        std::vector<std::string> names;
        const std::regex line("^  vellumark-cli ([a-z]+)");
        std::istringstream in(help.out);
        for (std::string text; std::getline(in, text);) {
            std::smatch match;
            if (std::regex_search(text, match, line)) names.push_back(match[1]);
        }
        return names;
    }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
};

// One wrong invocation and the text its error message must contain.
struct UsageCase {
    std::vector<std::string> args;
    std::string problem;  // what stderr must name
};

TEST_F(Usage, EachErrorNamesItsProblemAndShowsTheCommandsUsage) {
    // Each case must fail as a usage error: exit 2, nothing on stdout, and stderr naming the
    // command, the problem and the command's usage line.
    const std::vector<UsageCase> cases = {
        {{"query"}, "missing REPORT"},
        {{"query", "R.DAT"}, "missing QUERY.sql"},
        {{"query", "R.DAT", "q.sql", "--date-format", "XX"}, "--date-format"},
        {{"find", "R.DAT"}, "missing TEXT"},
        {{"find", "R.DAT", "x", "--pages"}, "option --pages needs a value (FIRST-LAST)"},
        {{"find", "R.DAT", "x", "--bogus"}, "unknown option '--bogus'"},
        {{"find", "R.DAT", "x", "extra"}, "unexpected argument 'extra'"},
        {{"export", "R.DAT", "--to", "csv"}, "--to takes txt, docx, xlsx or pdf, not 'csv'"},
        {{"export", "R.DAT", "--to", "txt", "--all"}, "missing --out FILE"},
        {{"export", "R.DAT", "--to", "txt", "--out", "o", "--all", "--page", "1"}, "give one of"},
        {{"export", "R.DAT", "--to", "pdf", "--out", "o", "--all", "--append"},
         "--append goes with --to txt only"},
        {{"export", "R.DAT", "--to", "txt", "--out", "o", "--page", "0"}, "--page takes"},
        {{"extract", "R.DAT"}, "missing SCRIPT.xtr"},
        {{"extract", "R.DAT", "s.xtr", "--out", "o", "--replace", "--append"},
         "--replace and --append exclude each other"},
        {{"extract", "R.DAT", "s.xtr", "--out", "o", "--out", "p"},
         "option --out is given twice or does not go with the others"},
        {{"archive", "spool.txt", "--out"}, "option --out needs a value (DIR/NAME.DAT)"},
        {{"archive", "spool.txt", "--bogus"}, "unknown option '--bogus'"},
        {{"archive", "spool.txt", "--out", "R.DAT", "--index", "iapz"},
         "--index takes iap, iaps or iapx"},
        {{"notes", "R.DAT", "text"}, "unexpected argument 'text'"},
        {{"export", "R.DAT", "--to", "txt", "--out", "o", "--pages", "3"},
         "--pages takes FIRST-LAST, not '3'"},
        {{"notes"}, "missing REPORT"},
        {{"notes", "R.DAT", "--add", "text"}, "--add needs --page N"},
        {{"notes", "R.DAT", "--delete", "x"}, "--delete takes a note number"},
        {{"special", "s.pes", "q.sql"}, "give one of --list, --export"},
        {{"special", "s.pes", "q.sql", "--export", "--to", "txt"}, "--export needs --out FILE"},
        {{"remote"}, "missing the action"},
        {{"remote", "fetch"}, "unknown action 'fetch'"},
        {{"remote", "page", "FOLHA/FOLHA01.DAT", "abc"}, "page takes a page number"},
        {{"page", "R.DAT", "0"}, "pages '0' are not N, FIRST-LAST or all"},
        {{"page", "R.DAT", "abc"}, "pages 'abc' are not N, FIRST-LAST or all"},
        {{"page", "R.DAT", "1", "--threads", "many"}, "--threads takes a whole number"},
        {{"info"}, "missing REPORT"},
        {{"info", "R.DAT", "S.DAT"}, "unexpected argument 'S.DAT'"},
        {{"runs", "FOLHA"}, "missing CODREL GROUP"},
        {{"tree", "--filtered"}, "unknown option '--filtered'"},
        {{"catalog", "drop"}, "unknown action 'drop'"},
#ifdef VELLUMARK_PRINT
        {{"print", "R.DAT", "--all"}, "give one of --printer NAME, --pdf FILE"},
        {{"print", "R.DAT", "--all", "--pdf", "o.pdf", "--mode", "ink"}, "--mode takes"},
        {{"print", "R.DAT", "--all", "--printer", "lp", "--replace"},
         "--replace goes with --pdf FILE"},
        {{"print", "R.DAT", "--all", "--pdf", "a.pdf", "--hit-lines"},
         "--hit-lines goes with --query QUERY.sql"},
#endif
    };
    for (const UsageCase& c : cases) {
        // The trace labels any failure with the command and the expected problem, since every case
        // runs through the same checks.
        SCOPED_TRACE(c.args.front() + " ... " + c.problem);
        CliRun failed = run(c.args);
        EXPECT_EQ(failed.exitCode, 2);
        EXPECT_EQ(failed.out, "");
        // The error line starts with "vellumark-cli CMD: ". The usage line must start a line of
        // its own and have a space after the command name.
        EXPECT_NE(failed.err.find("vellumark-cli " + c.args.front() + ": "), std::string::npos)
            << failed.err;
        EXPECT_NE(failed.err.find(c.problem), std::string::npos) << failed.err;
        EXPECT_NE(failed.err.find("\nusage: vellumark-cli " + c.args.front() + " "),
                  std::string::npos)
            << failed.err;
    }
}

TEST_F(Usage, HelpShowsEveryOptionOfTheSynopsisAndAnExample) {
    const std::vector<std::string> names = commands();
    // More than 15 names guards against the regex in commands() matching too few lines, which
    // would leave the loop below with little to check.
    ASSERT_GT(names.size(), 15u);
    const std::regex option("--[a-z-]+");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CliRun help = run({"help", name});
        ASSERT_EQ(help.exitCode, 0) << help.err;
        EXPECT_EQ(help.err, "");
        // The synopsis is the first line of help. If there is no newline, find gives npos and
        // substr takes the whole text.
        const std::string synopsis = help.out.substr(0, help.out.find('\n'));
        EXPECT_EQ(synopsis.rfind("usage: vellumark-cli " + name, 0), 0u) << help.out;
        // rest keeps the newline that ends the synopsis, so an option on the first following line
        // still matches "\n  --opt ".
        const std::string rest = help.out.substr(synopsis.size());
        // Every --option in the synopsis needs a line of its own in the help text: a newline, two
        // spaces, the option, then a space.
        for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), option);
             it != std::sregex_iterator(); ++it) {
            EXPECT_NE(rest.find("\n  " + it->str() + ' '), std::string::npos)
                << it->str() << " has no line of its own:\n"
                << help.out;
        }
        EXPECT_NE(rest.find("example:\n  vellumark-cli " + name), std::string::npos) << help.out;
        // "NAME --help" must print exactly what "help NAME" prints, with exit 0.
        CliRun asOption = run({name, "--help"});
        EXPECT_EQ(asOption.exitCode, 0);
        EXPECT_EQ(asOption.out, help.out);
    }
    // An unknown name after help is a usage error, not an empty help text.
    CliRun unknown = run({"help", "frobnicate"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos) << unknown.err;
}

TEST_F(Usage, ReadmeListsTheCommandsAsHelpPrintsThem) {
    // VELLUMARK_SOURCE_DIR locates the README in the source tree, not in the build folder.
    const std::string readme = slurp(fs::path(VELLUMARK_SOURCE_DIR) / "README.md");
    const std::string open = "<!-- vellumark-cli help -->\n```\n";
    const std::size_t start = readme.find(open);
    ASSERT_NE(start, std::string::npos) << "README has no command list";
    // The closing fence is searched for only after the opening marker, so earlier code blocks in
    // the README do not count.
    const std::size_t end = readme.find("```\n", start + open.size());
    ASSERT_NE(end, std::string::npos);
    CliRun help = run({"help"});
    ASSERT_EQ(help.exitCode, 0);
    // The text between the marker and the closing fence must match help's output byte for byte.
    EXPECT_EQ(readme.substr(start + open.size(), end - start - open.size()), help.out)
        << "paste `vellumark-cli help` into the README's command list";
}

}  // namespace
}  // namespace vellumark::cli_test
