#pragma once
// What the annotation windows' tests share: a SQLite catalogue with the annotation tables,
// named by a data link file in a private folder, and an interaction that records what it is
// told and answers questions as set.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "core/catalog/database_connection.h"
#include "core/catalog/schema.h"
#include "core/common/interaction.h"
#include "core/common/private_directory.h"

namespace vellumark::gui {

class AnsweringInteraction : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showNotice(const std::string& text) override { messages.push_back(text); }
    common::Answer askYesNoCancel(const std::string& q) override {
        messages.push_back(q);
        return common::Answer::kCancel;
    }
    bool askYesNo(const std::string& q) override {
        messages.push_back(q);
        return answerYes;
    }

    std::vector<std::string> messages;
    bool answerYes = false;
};

struct AnnotationCatalogue {
    AnnotationCatalogue() {
        setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
        std::ofstream(folder.path() / catalog::kCatalogueDataLink, std::ios::binary)
            << "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
            << "Provider=SQLite;Data Source=catalogo.db\r\n";
        soci::session sql(*soci::factory_sqlite3(), "db=\"" + databaseFile().string() + "\"");
        if (!catalog::createSchema(sql, catalog::DatabaseRole::kCatalogue))
            throw std::runtime_error("schema");
    }
    std::filesystem::path databaseFile() const { return folder.path() / "catalogo.db"; }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    catalog::DatabaseConnection connection{catalog::kCatalogueDataLink,
                                           catalog::DataLinkFolders::standard(folder.path())};
};

}  // namespace vellumark::gui
