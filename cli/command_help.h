#pragma once
// The table of subcommands with their help: what `help`, `COMMAND --help` and a usage error
// print, and what the README's command list is checked against.
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace vellumark::cli {

struct CommandEntry {
    std::string_view name;
    int (*run)(const Arguments&);
    std::string_view synopsis;
    std::string_view options;  // "OPTION<TAB>what it does" lines
    std::string_view example;
};

std::span<const CommandEntry> commandEntries();
const CommandEntry* findCommand(std::string_view name);

// Every command's synopsis, after the program's own options.
void printCommandList(std::ostream& out);
// The synopsis, one line per option and the example.
void printCommandHelp(std::ostream& out, const CommandEntry& command);
class UsageError;
// The problem `error` names, worded from the command's options for an argument that did not fit.
std::string usageProblem(const CommandEntry& command, const UsageError& error);
// The problem, the synopsis and where the full help is.
void printUsageError(std::ostream& out, const CommandEntry& command, std::string_view problem);

}  // namespace vellumark::cli
