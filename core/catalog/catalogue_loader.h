#pragma once
#include <optional>
#include <string>

#include "core/catalog/catalogue_lists.h"
#include "core/catalog/database_connection.h"
#include "core/common/interaction.h"

namespace vellumark::catalog {

inline constexpr const char* kCatalogueUnreachable =
    "Erro conectando ao banco de dados. Somente a abertura de relatórios sem segurança será "
    "permitida.";

struct CatalogueLoad {
    // False when a table could not be read. True also when the catalogue could not be
    // reached: the lists are then empty, so the next load tries again.
    bool usable = false;
    // Complete, or empty: a load that failed part way keeps nothing of what it read.
    CatalogueLists lists;
    // What the caller shows the user, when there is something.
    std::optional<std::string> message;
};

// Reads the catalogue lists of `userCode`; `progress` shows the notice "Carregando dados..."
// meanwhile and nothing else.
CatalogueLoad loadCatalogueLists(DatabaseConnections& databases, common::Interaction& progress,
                                 const std::string& userCode);

// Whether the catalogue's report table can be read (the start-up probe). A closed connection
// is opened first only with `connectWhenClosed`. Errors only say no.
bool catalogueAnswers(DatabaseConnection& catalogue, bool connectWhenClosed);

}  // namespace vellumark::catalog
