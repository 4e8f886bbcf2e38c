/*
 * Prints the product and version line. Any argument at all is rejected as not fitting.
 */
#include <iostream>

#include "cli/commands.h"
#include "cli/usage_error.h"
#include "core/common/version.h"

namespace vellumark::cli {

int runVersion(const Arguments& args) {
    if (!args.empty()) rejectArgument(args, 0);
    std::cout << common::kProductAndVersion << '\n';
    return kExitSuccess;
}

}  // namespace vellumark::cli
