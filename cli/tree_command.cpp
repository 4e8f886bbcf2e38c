/*
 * Prints the assisted-open tree on stdout after opening the assistant with no operands. Each node
 * gets one line, indented one tab deeper than its parent.
 */
#include <iostream>

#include "cli/assisted_open_command.h"
#include "cli/cli_interaction.h"
#include "cli/commands.h"

namespace vellumark::cli {

namespace {

// Depth first: each node is printed before its children, and siblings keep their order.
void print(const std::vector<catalog::TreeNode>& nodes, const std::string& indent) {
    for (const catalog::TreeNode& node : nodes) {
        std::cout << indent << node.text << '\n';
        print(node.children, indent + '\t');
    }
}

}  // namespace

int runTree(const Arguments& args) {
    const AssistedOpenOptions options = assistedOpenOptions(args, 0);
    CliInteraction interaction;
    auto assistant = AssistedOpenCommand::start(interaction, options);
    if (!assistant) return kExitFailure;
    print(assistant->assistant().tree(), "");
    return kExitSuccess;
}

}  // namespace vellumark::cli
