/*
 * Builds the catalogue side of one command run from the process owner's user code: connections
 * rooted at the program directory, opened at construction, and the access check bound to those
 * connections.
 */
#include "cli/command_catalogue.h"

#include "core/common/paths.h"
#include "core/common/user_name.h"

namespace vellumark::cli {

CommandCatalogue::CommandCatalogue(common::Interaction& interaction, std::string userCode)
    : databases_(common::programDirectory()),
      access_(databases_, interaction, std::move(userCode), "vellumark-cli") {
    databases_.openAtStartUp();
}

std::unique_ptr<CommandCatalogue> CommandCatalogue::start(common::Interaction& interaction) {
    auto user = common::currentUserCode();
    if (!user) {
        interaction.showMessage(user.error().message);
        return nullptr;
    }
    return std::make_unique<CommandCatalogue>(interaction, *user);
}

}  // namespace vellumark::cli
