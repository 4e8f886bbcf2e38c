/*
 * Parses a command's arguments in one pass at construction and stops at the first argument that
 * does not fit, through rejectArgument, so the object holds only accepted input. Options are kept
 * in order as name and value, and operands as their places in the argument list. args_ is a
 * reference to the caller's vector, so that vector must outlive the object.
 */
#include "cli/command_line.h"

#include <algorithm>

#include "cli/usage_error.h"

namespace vellumark::cli {

CommandLine::CommandLine(const Arguments& args, const std::vector<OptionSpec>& options,
                         std::size_t operandLimit)
    : args_(args) {
    std::vector<int> groupsGiven;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything not starting with "--" is an operand, so "-x" and "-" count as operands.
        if (!arg.starts_with("--")) {
            if (operands_.size() == operandLimit) rejectArgument(args, i);
            operands_.push_back(i);
            continue;
        }
        const auto spec = std::ranges::find(options, arg, &OptionSpec::name);
        if (spec == options.end() || (spec->takesValue && i + 1 == args.size())) {
            rejectArgument(args, i);
        }
        if (spec->group != 0) {
            if (std::ranges::find(groupsGiven, spec->group) != groupsGiven.end()) {
                rejectArgument(args, i);
            }
            groupsGiven.push_back(spec->group);
        }
        // ++i consumes the next word as the value whatever it looks like, e.g. "--out --page"
        // gives --out the value "--page".
        options_.push_back({spec->name, spec->takesValue ? args[++i] : std::string()});
    }
}

std::size_t CommandLine::count(std::string_view option) const {
    return static_cast<std::size_t>(std::ranges::count(options_, option, &Given::option));
}

std::optional<std::string> CommandLine::value(std::string_view option) const {
    // Searching from the back makes the last repeat win: "--page 2 --page 5" gives "5".
    const auto last = std::ranges::find(options_.rbegin(), options_.rend(), option, &Given::option);
    if (last == options_.rend()) return std::nullopt;
    return last->value;
}

std::vector<std::string> CommandLine::values(std::string_view option) const {
    std::vector<std::string> given;
    for (const Given& one : options_) {
        if (one.option == option) given.push_back(one.value);
    }
    return given;
}

std::optional<std::string> CommandLine::operand(std::size_t index) const {
    if (index >= operands_.size()) return std::nullopt;
    return args_[operands_[index]];
}

std::vector<std::string> CommandLine::operands() const {
    std::vector<std::string> texts;
    for (std::size_t place : operands_) texts.push_back(args_[place]);
    return texts;
}

void CommandLine::rejectOperand(std::size_t index) const {
    rejectArgument(args_, operands_.at(index));
}

}  // namespace vellumark::cli
