#pragma once
// Runs a built program as a user runs it, standard output to /dev/null, with its own config
// folders under `home`, and measures it: the real vellumark-cli (VELLUMARK_CLI_PATH), and the
// plain C reference loops it is timed against.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vellumark::bench {

struct CliRun {
    double seconds = 0;
    long peakKb = 0;    // the child's peak resident memory
    int exitCode = -1;  // -1 when it did not exit by itself
    bool ok = false;    // exit status 0
};

// Standard error goes to `errors` when one is given.
inline CliRun runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& home,
                         const std::filesystem::path* errors = nullptr) {
    std::vector<std::string> copies = args;
    std::string path = program;
    std::vector<char*> argv = {path.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string config = (home / "config").string(), data = (home / "data").string();
    const std::string errorFile = errors != nullptr ? errors->string() : std::string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        if (!errorFile.empty()) {
            const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) ::dup2(err, STDERR_FILENO);
        }
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    CliRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ok = run.exitCode == 0;
    return run;
}

inline CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& home,
                     const std::filesystem::path* errors = nullptr) {
    return runProgram(VELLUMARK_CLI_PATH, args, home, errors);
}

// A command against a reference, both run as processes in turn `pairs` times, so that a
// change of load weighs on both: the median of the pairs' speed ratios (reference time over
// command time), and the command's last run. No ratio (0) when a run of either failed.
struct PairedRatio {
    double ratio = 0;
    CliRun command;
};

template <class Reference, class Command>
PairedRatio pairedRatio(Reference reference, Command command, int pairs = 3) {
    PairedRatio result;
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const CliRun base = reference();
        result.command = command();
        if (!base.ok || !result.command.ok) return {0, result.command};
        ratios.push_back(base.seconds / result.command.seconds);
    }
    std::nth_element(ratios.begin(), ratios.begin() + pairs / 2, ratios.end());
    result.ratio = ratios[static_cast<std::size_t>(pairs / 2)];
    return result;
}

}  // namespace vellumark::bench
