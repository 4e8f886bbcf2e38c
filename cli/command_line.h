#pragma once
// The one parser of a command's arguments: options as the command lists them, the other
// arguments in order. What does not fit throws the UsageError main words from the command's
// option list ("unknown option", "needs a value", "given twice").
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace vellumark::cli {

struct OptionSpec {
    std::string_view name;  // "--out"
    bool takesValue = false;
    // Options of one group other than 0 may be given once between them; a second is refused
    // where it stands. Group 0 options may repeat (the last value counts).
    int group = 0;
};

class CommandLine {
  public:
    static constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

    // Anything starting with "--" that is not in `options` is refused, as is an option that
    // takes a value and ends the line, and an argument after `operandLimit` operands (kAnyCount:
    // no limit; the command counts them). The word
    // after an option that takes a value is that value, whatever it looks like.
    CommandLine(const Arguments& args, const std::vector<OptionSpec>& options,
                std::size_t operandLimit);

    bool has(std::string_view option) const { return count(option) > 0; }
    std::size_t count(std::string_view option) const;
    // The value given last.
    std::optional<std::string> value(std::string_view option) const;
    // Every value, in the order given.
    std::vector<std::string> values(std::string_view option) const;

    std::size_t operandCount() const { return operands_.size(); }
    std::optional<std::string> operand(std::size_t index) const;
    std::vector<std::string> operands() const;
    // Refuses operand `index` where it stands on the line, as an argument that does not fit.
    [[noreturn]] void rejectOperand(std::size_t index) const;

  private:
    struct Given {
        std::string_view option;
        std::string value;
    };
    const Arguments& args_;
    std::vector<Given> options_;
    std::vector<std::size_t> operands_;  // their places in args_
};

}  // namespace vellumark::cli
