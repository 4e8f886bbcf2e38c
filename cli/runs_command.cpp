/*
 * Lists the runs of one group of one report from the assisted-open tree. The command opens the
 * assistant, finds the group among the children of the named report node, and prints each line of
 * the assistant's listing on stdout. A failed start, a group missing from the tree, or a failed
 * listing ends the command with kExitFailure; only a missing group gets its own message here.
 */
#include <iostream>

#include "cli/assisted_open_command.h"
#include "cli/cli_interaction.h"
#include "cli/commands.h"

namespace vellumark::cli {

namespace {

// Strips spaces only, not tabs. An empty or all-blank text gives an empty string, so two blank
// names compare equal.
std::string withoutLeadingBlanks(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The group node under a report node named `codRel`: by its text (leading blanks optional)
// or by its group code.
std::optional<catalog::TreeSelection> findGroup(const std::vector<catalog::TreeNode>& tree,
                                                const std::string& codRel,
                                                const std::string& group) {
    // Report nodes must match `codRel` exactly, leading blanks included; only the group side is
    // trimmed. The first match in tree order wins and is returned as indices (report, child).
    for (std::size_t r = 0; r < tree.size(); ++r) {
        if (tree[r].text != codRel) continue;
        for (std::size_t c = 0; c < tree[r].children.size(); ++c) {
            const catalog::TreeNode& node = tree[r].children[c];
            if (node.kind != catalog::TreeNode::Kind::kGroup) continue;
            // Either test selects the node. For example, group "  7 X" matches node text "7 X",
            // and group "12" matches any group node whose groupCode is 12, whatever its text.
            if (withoutLeadingBlanks(node.text) == withoutLeadingBlanks(group) ||
                std::to_string(node.groupCode) == group) {
                return catalog::TreeSelection{r, c};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

int runRuns(const Arguments& args) {
    const AssistedOpenOptions options = assistedOpenOptions(args, 2);
    CliInteraction interaction;
    auto command = AssistedOpenCommand::start(interaction, options);
    if (!command) return kExitFailure;
    catalog::AssistedOpen& assistant = command->assistant();
    // The first operand names the report node and the second the group, given as text or as code.
    auto selection = findGroup(assistant.tree(), options.operands[0], options.operands[1]);
    if (!selection) {
        interaction.showMessage("Grupo " + options.operands[1] + " do relatório " +
                                options.operands[0] + " não está na árvore");
        return kExitFailure;
    }
    // The selection found above goes to the assistant as is; each displayed line then becomes one
    // stdout line.
    auto listing = assistant.listRuns(selection);
    if (!listing) return kExitFailure;
    for (const std::string& line : listing->displayed) std::cout << line << '\n';
    return kExitSuccess;
}

}  // namespace vellumark::cli
