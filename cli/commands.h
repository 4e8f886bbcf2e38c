#pragma once
// The subcommands; each lives in its own file named after it.
#include "cli/command.h"

namespace vellumark::cli {

#define VELLUMARK_COMMAND(name, function, synopsis, options, example) \
    int function(const Arguments& args);
#include "cli/command_list.inc"
#undef VELLUMARK_COMMAND

}  // namespace vellumark::cli
