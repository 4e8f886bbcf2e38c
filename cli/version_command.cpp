#include <iostream>

#include "cli/commands.h"

namespace vellumark::cli {

int runVersion(const Arguments& args) {
    if (!args.empty()) return kExitUsage;
    std::cout << "vellumark-cli " << VELLUMARK_VERSION << '\n';
    return kExitSuccess;
}

}  // namespace vellumark::cli
