/*
 * Builds the subcommand table at compile time from the command list include, with each entry
 * holding a name, run function, synopsis, option text and example, and words help output and usage
 * errors from that table. The option text is split into lines of option and description at the
 * first tab. printCommandHelp pads the options to a shared column, and usageProblem matches the
 * argument a UsageError names against each line's option word to choose its wording.
 */
#include "cli/command_help.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/usage_error.h"

namespace vellumark::cli {
namespace {

constexpr CommandEntry kCommands[] = {
#define VELLUMARK_COMMAND(name, function, synopsis, options, example) \
    {name, &(function), synopsis, options, example},
#include "cli/command_list.inc"
#undef VELLUMARK_COMMAND
};

struct OptionLine {
    std::string_view option;
    std::string_view text;
};

std::vector<OptionLine> optionLines(std::string_view options) {
    std::vector<OptionLine> lines;
    // Only lines ended by a newline are taken; a line without a tab becomes an option with empty
    // text.
    for (std::size_t end; (end = options.find('\n')) != std::string_view::npos;
         options.remove_prefix(end + 1)) {
        std::string_view line = options.substr(0, end);
        const std::size_t tab = line.find('\t');
        lines.push_back(
            {line.substr(0, tab), tab == std::string_view::npos ? "" : line.substr(tab + 1)});
    }
    return lines;
}

}  // namespace

std::span<const CommandEntry> commandEntries() {
    return kCommands;
}

const CommandEntry* findCommand(std::string_view name) {
    for (const CommandEntry& c : kCommands) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

void printCommandList(std::ostream& out) {
    out << "usage: vellumark-cli [--verbose] COMMAND ...\n"
           "  --verbose  also show notices (progress, warnings) on stderr; errors always show\n"
           "vellumark-cli help COMMAND (or COMMAND --help) explains one command.\n"
           "Commands:\n";
    for (const CommandEntry& c : kCommands) out << "  vellumark-cli " << c.synopsis << '\n';
}

void printCommandHelp(std::ostream& out, const CommandEntry& command) {
    out << "usage: vellumark-cli " << command.synopsis << '\n';
    const std::vector<OptionLine> lines = optionLines(command.options);
    std::size_t width = 0;
    for (const OptionLine& line : lines) width = std::max(width, line.option.size());
    if (!lines.empty()) out << "options:\n";
    for (const OptionLine& line : lines) {
        // Two spaces past the longest option: with "--out FILE" (10 chars) and "--replace" (9) the
        // pads are 2 and 3 spaces, so every text starts in one column.
        out << "  " << line.option << std::string(width - line.option.size() + 2, ' ') << line.text
            << '\n';
    }
    out << "example:\n  " << command.example << '\n';
}

std::string usageProblem(const CommandEntry& command, const UsageError& error) {
    const std::string& arg = error.argument();
    // With no argument named, the error's own text is the problem.
    if (arg.empty()) return error.what();
    if (!arg.starts_with("-")) return "unexpected argument '" + arg + "'";
    for (const OptionLine& line : optionLines(command.options)) {
        // The option word is the part before the first space, e.g. "--out" from "--out FILE"; the
        // rest names the value.
        const std::string_view option = line.option.substr(0, line.option.find(' '));
        if (option != arg) continue;
        // Only an option whose line names a value, refused as the last argument, lacked its value;
        // any other refusal of a known option is a repeat or a group clash.
        if (error.last() && option.size() < line.option.size()) {
            return "option " + arg + " needs a value (" +
                   std::string(line.option.substr(option.size() + 1)) + ")";
        }
        return "option " + arg + " is given twice or does not go with the others";
    }
    return "unknown option '" + arg + "'";
}

void printUsageError(std::ostream& out, const CommandEntry& command, std::string_view problem) {
    out << "vellumark-cli " << command.name << ": " << problem << '\n'
        << "usage: vellumark-cli " << command.synopsis << '\n'
        << "'vellumark-cli help " << command.name << "' lists its options.\n";
}

}  // namespace vellumark::cli
