// vellumark-cli: the core without windows, for batch users, tests and benchmarks.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string_view>

#include "cli/command.h"
#include "cli/command_help.h"
#include "cli/usage_error.h"

namespace {

using vellumark::cli::CommandEntry;

int printUsage() {
    vellumark::cli::printCommandList(std::cerr);
    return vellumark::cli::kExitUsage;
}

// `help` alone lists the commands; `help COMMAND` explains one.
int runHelp(const vellumark::cli::Arguments& args) {
    if (args.empty()) {
        vellumark::cli::printCommandList(std::cout);
        return vellumark::cli::kExitSuccess;
    }
    const CommandEntry* command = args.size() == 1 ? vellumark::cli::findCommand(args[0]) : nullptr;
    if (!command) {
        std::cerr << "vellumark-cli help: unknown command '" << args[0] << "'\n";
        return printUsage();
    }
    vellumark::cli::printCommandHelp(std::cout, *command);
    return vellumark::cli::kExitSuccess;
}

int runCommand(const CommandEntry& command, const vellumark::cli::Arguments& args) {
    if (std::ranges::find(args, "--help") != args.end()) {
        vellumark::cli::printCommandHelp(std::cout, command);
        return vellumark::cli::kExitSuccess;
    }
    try {
        return command.run(args);
    } catch (const vellumark::cli::UsageError& e) {
        vellumark::cli::printUsageError(std::cerr, command,
                                        vellumark::cli::usageProblem(command, e));
        return vellumark::cli::kExitUsage;
    }
}

int runProgram(int argc, char** argv) {
    int first = 1;
    bool verbose = false;
    for (; first < argc && std::string_view(argv[first]).starts_with("--"); ++first) {
        if (std::string_view(argv[first]) == "--help") return runHelp({});
        if (std::string_view(argv[first]) != "--verbose") {
            std::cerr << "vellumark-cli: unknown option '" << argv[first] << "'\n";
            return printUsage();
        }
        verbose = true;
    }
    if (first >= argc) return printUsage();
    // Notices go to std::clog (see CliInteraction); a quiet run silences that stream only.
    if (!verbose) std::clog.setstate(std::ios::badbit);
    const std::string_view name = argv[first];
    const vellumark::cli::Arguments args(argv + first + 1, argv + argc);
    if (name == "help") return runHelp(args);
    if (const CommandEntry* command = vellumark::cli::findCommand(name)) {
        return runCommand(*command, args);
    }
    std::cerr << "vellumark-cli: unknown command '" << name << "'\n";
    return printUsage();
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever a command lets escape ends the run as a failure with its reason, never as an
    // abort with a core dump or, worse, a success.
    try {
        return runProgram(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "vellumark-cli: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "vellumark-cli: unexpected error\n";
    }
    return vellumark::cli::kExitFailure;
}
