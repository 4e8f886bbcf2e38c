#pragma once
// Runs the real vellumark-cli with arguments and collects its exit code, stdout and stderr.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vellumark::cli_test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `scratch` holds the captured output files. `prefix` runs in the shell first.
inline CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                     const std::string& prefix = "") {
    std::string command = prefix + shellQuoted(VELLUMARK_CLI_PATH);
    for (const std::string& a : args) command += " " + shellQuoted(a);
    auto out = scratch / "cli.out", err = scratch / "cli.err";
    command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string());
    int status = std::system(command.c_str());
    CliRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

// As runCli, with no file written past `kilobytes`: writes fail as on a full disk (EFBIG).
inline CliRun runCliOnFullDisk(const std::vector<std::string>& args,
                               const std::filesystem::path& scratch, int kilobytes) {
    // The limit comes in 512-byte blocks; the signal it raises is ignored, so writes fail.
    return runCli(args, scratch,
                  "trap '' XFSZ; ulimit -f " + std::to_string(kilobytes * 2) + "; exec ");
}

}  // namespace vellumark::cli_test
