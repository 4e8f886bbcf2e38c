#pragma once
#include <string>

#include "core/catalog/catalogue_lists.h"
#include "core/catalog/database_connection.h"
#include "core/common/interaction.h"

namespace vellumark::catalog {

// Reads the catalogue lists of `userCode` into `lists` (which must be empty), showing the
// notice "Carregando dados..." meanwhile. True when the lists are usable, also when the
// catalogue could not be reached (the lists then stay empty and the error box was shown);
// false when a table could not be read, after showing that step's message. The lists read
// before a failing step are kept.
bool loadCatalogueLists(DatabaseConnections& databases, common::Interaction& interaction,
                        const std::string& userCode, CatalogueLists& lists);

inline constexpr const char* kCatalogueUnreachable =
    "Erro conectando ao banco de dados. Somente a abertura de relatórios sem segurança será "
    "permitida.";

}  // namespace vellumark::catalog
