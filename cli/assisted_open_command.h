#pragma once
// The assisted open for batch users: the tree (`tree`) and a group's runs (`runs`).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/command_catalogue.h"
#include "core/catalog/assisted_open.h"

namespace vellumark::cli {

struct AssistedOpenOptions {
    std::vector<std::string> operands;
    bool filtered = true;  // "Filtrado" starts ticked
    std::filesystem::path archive = catalog::defaultArchiveRoot();
};

// Takes --unfiltered and --archive DIR; exactly `operandCount` other arguments (a UsageError
// otherwise).
AssistedOpenOptions assistedOpenOptions(const Arguments& args, std::size_t operandCount);

class AssistedOpenCommand {
  public:
    // Loads the catalogue and builds the tree; nothing (after the messages) when the
    // assistant would not come up.
    static std::unique_ptr<AssistedOpenCommand> start(common::Interaction& interaction,
                                                      const AssistedOpenOptions& options);

    catalog::AssistedOpen& assistant() { return assistant_; }

    AssistedOpenCommand(std::unique_ptr<CommandCatalogue> catalogue,
                        const AssistedOpenOptions& options);

  private:
    std::unique_ptr<CommandCatalogue> catalogue_;
    catalog::AssistedOpen assistant_;
};

}  // namespace vellumark::cli
