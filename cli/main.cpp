// vellumark-cli: the core without windows, for batch users, tests and benchmarks.
#include <exception>
#include <iostream>
#include <string_view>

#include "cli/command.h"
#include "cli/commands.h"

namespace {

struct CommandEntry {
    std::string_view name;
    int (*run)(const vellumark::cli::Arguments&);
    std::string_view usage;
};

constexpr CommandEntry kCommands[] = {
#define VELLUMARK_COMMAND(name, function, usage) {name, &vellumark::cli::function, usage},
#include "cli/command_list.inc"
#undef VELLUMARK_COMMAND
};

int printUsage() {
    std::cerr << "usage: vellumark-cli [--verbose] COMMAND ...\n"
                 "  --verbose  also show notices (progress, warnings) on stderr; errors always "
                 "show\n";
    for (const CommandEntry& c : kCommands) std::cerr << "  vellumark-cli " << c.usage << '\n';
    return vellumark::cli::kExitUsage;
}

int runCommand(int argc, char** argv) {
    int first = 1;
    bool verbose = false;
    for (; first < argc && std::string_view(argv[first]).starts_with("--"); ++first) {
        if (std::string_view(argv[first]) != "--verbose") {
            std::cerr << "vellumark-cli: unknown option '" << argv[first] << "'\n";
            return printUsage();
        }
        verbose = true;
    }
    if (first >= argc) return printUsage();
    // Notices go to std::clog (see CliInteraction); a quiet run silences that stream only.
    if (!verbose) std::clog.setstate(std::ios::badbit);
    std::string_view name = argv[first];
    for (const CommandEntry& c : kCommands) {
        if (c.name == name) return c.run(vellumark::cli::Arguments(argv + first + 1, argv + argc));
    }
    std::cerr << "vellumark-cli: unknown command '" << name << "'\n";
    return printUsage();
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever a command lets escape ends the run as a failure with its reason, never as an
    // abort with a core dump or, worse, a success.
    try {
        return runCommand(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "vellumark-cli: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "vellumark-cli: unexpected error\n";
    }
    return vellumark::cli::kExitFailure;
}
