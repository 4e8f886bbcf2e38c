#pragma once
// The viewer's shared database context: the archive's three connections, opened at start-up
// from their data link files and silently left closed when they fail, the access check of the
// user running the program and the model of the assisted open. Never shown.
#include <filesystem>

#include "core/catalog/access_control.h"
#include "core/catalog/assisted_open.h"
#include "core/catalog/database_connection.h"
#include "core/common/interaction.h"
#include "core/render/field_blocking.h"

namespace vellumark::gui {

class TFormGeral {
public:
    // `interaction` outlives this object. Data link files are looked for in
    // `programDirectory`, then the user's config folder, then /etc/vellumark; the assisted open
    // finds report runs below `archiveRoot`.
    TFormGeral(common::Interaction& interaction, const std::filesystem::path& programDirectory,
               std::filesystem::path archiveRoot = catalog::defaultArchiveRoot());
    TFormGeral(const TFormGeral&) = delete;
    TFormGeral& operator=(const TFormGeral&) = delete;

    catalog::DatabaseConnections& databases() { return databases_; }
    catalog::AccessControl& access() { return access_; }
    catalog::AssistedOpen& assistedOpen() { return assistedOpen_; }

    // Whether the catalogue's report table can be read; database errors are swallowed. A
    // closed connection is opened first only with `connectWhenClosed`.
    bool catalogueAnswers(bool connectWhenClosed);
    // The field blocking of the report checked last, for the window that opens it.
    render::FieldBlocker fieldBlockerOfLastCheck() const;
    // Disconnects the catalogue, the log and the events database, in that order.
    void shutdown();

private:
    catalog::DatabaseConnections databases_;
    catalog::AccessControl access_;
    catalog::AssistedOpen assistedOpen_;
};

}  // namespace vellumark::gui
