#pragma once
// Runs the real vellumark-cli (VELLUMARK_CLI_PATH) as a user runs it, standard output to
// /dev/null, with its own config folders under `home`, and measures it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vellumark::bench {

struct CliRun {
    double seconds = 0;
    long peakKb = 0;  // the child's peak resident memory
    bool ok = false;  // exit status 0
};

inline CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& home) {
    std::vector<std::string> copies = args;
    std::string program = VELLUMARK_CLI_PATH;
    std::vector<char*> argv = {program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string config = (home / "config").string(), data = (home / "data").string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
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
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace vellumark::bench
