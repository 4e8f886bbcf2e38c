#pragma once
// Each subcommand is a function over its own arguments (without the program and command
// names). Exit codes: 0 success, 1 failure (the system's message on stderr), 2 usage error.
#include <string>
#include <vector>

namespace vellumark::cli {

using Arguments = std::vector<std::string>;

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace vellumark::cli
