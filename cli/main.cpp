// vellumark-cli: the core without windows, for batch users, tests and benchmarks.
#include <cstring>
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
    std::cerr << "usage: vellumark-cli COMMAND ...\n";
    for (const CommandEntry& c : kCommands) std::cerr << "  vellumark-cli " << c.usage << '\n';
    return vellumark::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return printUsage();
    std::string_view name = argv[1];
    for (const CommandEntry& c : kCommands) {
        if (c.name == name) return c.run(vellumark::cli::Arguments(argv + 2, argv + argc));
    }
    std::cerr << "vellumark-cli: unknown command '" << name << "'\n";
    return printUsage();
}
