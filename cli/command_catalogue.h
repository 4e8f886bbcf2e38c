#pragma once
// The catalogue side of one command: the three connections (data link files beside the
// program, in the user's config folder or in /etc/vellumark) and the access check of the
// process owner.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/catalog/access_control.h"
#include "core/catalog/database_connection.h"
#include "core/common/interaction.h"

namespace vellumark::cli {

class CommandCatalogue {
  public:
    // Shows the message and returns nothing when the user's name cannot be had.
    static std::unique_ptr<CommandCatalogue> start(common::Interaction& interaction);

    catalog::DatabaseConnections& databases() { return databases_; }
    catalog::AccessControl& access() { return access_; }

    CommandCatalogue(common::Interaction& interaction, std::string userCode);

  private:
    catalog::DatabaseConnections databases_;
    catalog::AccessControl access_;
};

}  // namespace vellumark::cli
