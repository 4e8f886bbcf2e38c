#pragma once
// Field blocking: per user and report, columns of chosen page lines that are blanked out
// wherever page text is shown or leaves the program.
#include <cstdint>
#include <string>
#include <vector>

#include "core/catalog/database_connection.h"
#include "core/common/result.h"
#include "core/render/field_blocker.h"

namespace vellumark::catalog {

// One rule, from USUARIOMASCARA joined with MASCARACAMPO. Lines and columns count from 1.
struct TgArrBloqCampos {
    std::string CODREL;
    std::string NOMECAMPO;
    std::string CODUSUARIO;
    std::string CODREL_;
    std::string NOMECAMPO_;
    std::int32_t LINHAI = 0;
    std::int32_t LINHAF = 0;
    std::int32_t COLUNA = 0;
    std::int32_t TAMANHO = 0;
};

using ArrayOfTgArrBloqCampos = std::vector<TgArrBloqCampos>;

// `Entra` (Windows-1252 bytes) with every rule whose lines include `Linha` applied in order;
// when `blanked` is given it receives the blanked columns of the result.
std::string maskLine(const ArrayOfTgArrBloqCampos& rules, const std::string& Entra, int Linha,
                     std::vector<render::ColumnSpan>* blanked);
// maskLine without the columns.
std::string TrataBloqueio(const ArrayOfTgArrBloqCampos& rules, const std::string& Entra, int Linha);

// The page builder's hook over a copy of `rules`; empty (no hook) when there are none, so
// lines then pass unchanged.
render::FieldBlocker fieldBlockerFor(ArrayOfTgArrBloqCampos rules);

// The rules of `userCode` for `reportCode`, in the order the database returns them.
common::Result<ArrayOfTgArrBloqCampos> readFieldBlockingRules(DatabaseConnection& catalogue,
                                                              const std::string& userCode,
                                                              const std::string& reportCode);

}  // namespace vellumark::catalog
