/*
 * Reads the options shared by the tree and runs commands, and builds the command object that holds
 * the catalogue together with the assistant that uses its access rights.
 */
#include "cli/assisted_open_command.h"

#include "cli/command_line.h"
#include "cli/usage_error.h"

namespace vellumark::cli {

AssistedOpenOptions assistedOpenOptions(const Arguments& args, std::size_t operandCount) {
    // Any operand count is accepted here so that too many and too few operands each get their own
    // message below.
    const CommandLine line(args, {{"--unfiltered"}, {"--archive", true}}, CommandLine::kAnyCount);
    AssistedOpenOptions options;
    options.filtered = !line.has("--unfiltered");
    if (auto archive = line.value("--archive")) options.archive = *archive;
    options.operands = line.operands();
    if (options.operands.size() > operandCount) {
        throw UsageError("unexpected argument '" + options.operands[operandCount] + "'");
    }
    requireUsage(options.operands.size() == operandCount, "missing CODREL GROUP");
    return options;
}

AssistedOpenCommand::AssistedOpenCommand(std::unique_ptr<CommandCatalogue> catalogue,
                                         const AssistedOpenOptions& options)
    : catalogue_(std::move(catalogue)), assistant_(catalogue_->access(), options.archive) {
    assistant_.setFiltered(options.filtered);
}

std::unique_ptr<AssistedOpenCommand> AssistedOpenCommand::start(
    common::Interaction& interaction, const AssistedOpenOptions& options) {
    auto catalogue = CommandCatalogue::start(interaction);
    if (!catalogue) return nullptr;
    auto command = std::make_unique<AssistedOpenCommand>(std::move(catalogue), options);
    // When the assistant does not come up, the command and its catalogue are destroyed.
    if (!command->assistant_.AbrirAssistido()) return nullptr;
    return command;
}

}  // namespace vellumark::cli
