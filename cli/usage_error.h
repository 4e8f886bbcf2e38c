#pragma once
// A command's arguments that do not fit its usage. The command throws; main prints the
// problem and the command's usage on stderr and exits with kExitUsage.
#include <stdexcept>
#include <string>

#include "cli/command.h"

namespace vellumark::cli {

class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& problem) : std::runtime_error(problem) {}
    // An argument that did not fit where it stands; main words the problem from the command's
    // option list (unknown, missing its value, given twice).
    UsageError(std::string argument, bool last)
        : std::runtime_error("argument '" + argument + "' does not fit"),
          argument_(std::move(argument)),
          last_(last) {}

    const std::string& argument() const { return argument_; }
    bool last() const { return last_; }

  private:
    std::string argument_;
    bool last_ = false;
};

// args[i] did not fit where it stands.
[[noreturn]] inline void rejectArgument(const Arguments& args, std::size_t i) {
    throw UsageError(args[i], i + 1 == args.size());
}

// Throws `problem` unless `condition` holds.
inline void requireUsage(bool condition, const std::string& problem) {
    if (!condition) throw UsageError(problem);
}

}  // namespace vellumark::cli
