#include <iostream>

#include "cli/commands.h"
#include "cli/usage_error.h"

namespace vellumark::cli {

int runVersion(const Arguments& args) {
    if (!args.empty()) rejectArgument(args, 0);
    std::cout << "vellumark-cli " << VELLUMARK_VERSION << '\n';
    return kExitSuccess;
}

}  // namespace vellumark::cli
