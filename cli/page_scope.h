#pragma once
// The pages a command works on, as the commands that export or print take them:
// --page N | --pages FIRST-LAST | --all | --query QUERY.sql [--hit-lines].
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace vellumark::cli {

// A command's own options with the scope options added.
std::vector<OptionSpec> withPageScopeOptions(std::vector<OptionSpec> options);

struct PageScopeOption {
    enum class Kind { kPage, kPages, kAll, kQuery };
    Kind kind = Kind::kAll;
    std::string value;  // the page, FIRST-LAST or the query file
    bool hitLines = false;
};

// Exactly one scope, its value of the right shape, --hit-lines only with --query; a
// UsageError otherwise.
PageScopeOption pageScopeOption(const CommandLine& line);

}  // namespace vellumark::cli
