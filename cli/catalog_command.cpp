/*
 * Runs catalog init and catalog demo. Both open or create the catalogue, events and log databases
 * found from the program directory, print each SQLite file's permissions, and give the first two
 * their schema. demo first writes any missing data link files into the user's config folder.
 * Afterwards it fills the demo catalogue for the current user, links the archive's demo folders
 * and, when the archive holds the demo sales report, adds its notes and drawing.
 */
#include <grp.h>
#include <sys/stat.h>

#include <cstdio>

#include <fstream>
#include <iostream>

#include "cli/cli_interaction.h"
#include "cli/command_catalogue.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/usage_error.h"
#include "core/annotations/demo_annotations.h"
#include "core/catalog/assisted_open.h"
#include "core/catalog/demo_catalogue.h"
#include "core/catalog/schema.h"
#include "core/common/paths.h"
#include "core/common/user_name.h"

namespace vellumark::cli {

namespace {

namespace fs = std::filesystem;
using catalog::DatabaseConnection;

// Demo data link files go to the user's config folder, never beside the program; only the
// ones no folder provides are written.
common::Status writeDemoDataLinks() {
    // Both folders are made before any link is written; the first failure stops with a kIo error.
    const fs::path config = common::userConfigDirectory();
    const fs::path data = common::userDataDirectory();
    std::error_code ec;
    fs::create_directories(config, ec);
    if (!ec) fs::create_directories(data, ec);
    if (ec)
        return common::makeError(common::ErrorCode::kIo, "Erro ao criar pastas: " + ec.message());
    const std::pair<const char*, const char*> links[] = {
        {catalog::kCatalogueDataLink, "catalogo.db"},
        {catalog::kEventsDataLink, "eventos.db"},
        {catalog::kLogDataLink, "log.db"}};
    for (const auto& [name, file] : links) {
        // A link that findConfigurationFile finds from the program directory is kept; each of the
        // others gets a file in the config folder naming a SQLite file in the data folder.
        if (common::findConfigurationFile(common::programDirectory(), name)) continue;
        fs::path path = config / name;
        std::ofstream out(path, std::ios::binary);
        out << "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
            << "Provider=SQLite;Data Source=\"" << (data / file).string() << "\"\r\n";
        if (!out)
            return common::makeError(common::ErrorCode::kIo, "Erro ao gravar " + path.string());
        // The file is closed, then limited to owner read and write (0600).
        out.close();
        ::chmod(path.c_str(), 0600);
    }
    return common::Ok{};
}

// The access a new SQLite file got, or that an existing one keeps, said on stdout so the
// administrator sees who can read the catalogue and the audit rows.
void reportFileAccess(const DatabaseConnection& connection, bool created) {
    auto file = connection.sqliteFile();
    // Prints nothing when the connection is not a SQLite file or the file cannot be stat'ed.
    if (!file) return;
    struct stat info {};
    if (::stat(file->c_str(), &info) != 0) return;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    // Read from the permission bits: no group or other bits gives owner only; other bits clear but
    // group bits set gives the owner and the group, by name, or by number when getgrgid finds
    // none; anything else gives any user. For example, 0640 names the group, and 0644 says any
    // user.
    std::string who = (info.st_mode & 077) == 0 ? "somente o dono" : "";
    if (who.empty() && (info.st_mode & 07) == 0) {
        const group* owner = ::getgrgid(info.st_gid);
        who = "o dono e o grupo " +
              (owner ? std::string(owner->gr_name) : std::to_string(info.st_gid));
    }
    if (who.empty()) who = "qualquer usuário";
    std::cout << connection.dataLinkName() << ": " << file->string()
              << (created ? " criado com permissão " : " já existia; permissão mantida ") << mode
              << " (acesso: " << who << ")\n";
}

bool createDatabase(DatabaseConnection& connection, std::optional<catalog::DatabaseRole> role,
                    const catalog::NewSqliteFile& access, common::Interaction& interaction) {
    auto opened = connection.openOrCreate(access);
    if (!opened) {
        interaction.showMessage(connection.dataLinkName() + ": " + opened.error().message);
        return false;
    }
    // *opened says whether the file was just created, which picks the wording of the access line.
    reportFileAccess(connection, *opened);
    // With no role, as for the log database, the file is opened but gets no schema.
    if (role) {
        if (auto made = catalog::createSchema(connection, *role); !made) {
            interaction.showMessage(connection.dataLinkName() + ": " + made.error().message);
            return false;
        }
    }
    std::cout << connection.dataLinkName() << ": pronto\n";
    return true;
}

bool initialise(catalog::DatabaseConnections& databases, const catalog::NewSqliteFile& access,
                common::Interaction& interaction) {
    // The && stops at the first database that fails, so the later ones are not touched.
    return createDatabase(databases.catalogue(), catalog::DatabaseRole::kCatalogue, access,
                          interaction) &&
           createDatabase(databases.events(), catalog::DatabaseRole::kEvents, access,
                          interaction) &&
           createDatabase(databases.log(), std::nullopt, access, interaction);
}

}  // namespace

int runCatalog(const Arguments& args) {
    requireUsage(!args.empty(), "missing the action: init or demo");
    const std::string& action = args[0];
    const Arguments options(args.begin() + 1, args.end());
    std::vector<OptionSpec> known = {{"--group", true}};
    // --archive is accepted only for demo.
    if (action == "demo") known.push_back({"--archive", true});
    const CommandLine line(options, known, 0);
    const fs::path archive = line.value("--archive").value_or(catalog::defaultArchiveRoot());
    catalog::NewSqliteFile access;
    if (auto group = line.value("--group")) access.group = *group;
    requireUsage(action == "init" || action == "demo",
                 "unknown action '" + action + "' (init or demo)");

    CliInteraction interaction;
    if (action == "demo") {
        if (auto written = writeDemoDataLinks(); !written) {
            interaction.showMessage(written.error().message);
            return kExitFailure;
        }
    }
    catalog::DatabaseConnections databases(common::programDirectory());
    if (!initialise(databases, access, interaction)) return kExitFailure;
    // init ends once the three databases are ready.
    if (action == "init") return kExitSuccess;

    auto user = common::currentUserCode();
    if (!user) {
        interaction.showMessage(user.error().message);
        return kExitFailure;
    }
    auto filled = catalog::fillDemoCatalogue(databases.catalogue(), databases.events(), *user);
    if (!filled) {
        interaction.showMessage(filled.error().message);
        return kExitFailure;
    }
    // A false result from fillDemoCatalogue means the catalogue already held data and nothing was
    // changed.
    std::cout << (*filled ? "catálogo de demonstração preenchido para " + *user
                          : std::string("catálogo já preenchido; nada alterado"))
              << '\n';
    if (auto linked = catalog::linkDemoCatalogueFolders(archive); !linked) {
        interaction.showMessage(linked.error().message);
        return kExitFailure;
    }
    // The demo notes and drawing go on the demo sales report when the archive holds it.
    const fs::path sales = archive / "VENDAS" / "VENDAS01.DAT";
    if (fs::is_regular_file(sales)) {
        if (auto added = annotations::addDemoAnnotations(databases.catalogue(), sales); !added) {
            interaction.showMessage(added.error().message);
            return kExitFailure;
        }
    }
    return kExitSuccess;
}

}  // namespace vellumark::cli
