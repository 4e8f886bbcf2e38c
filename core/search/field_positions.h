#pragma once
// The field position table of the last query: entry k (from 1) names the field of condition
// row k and that field's column and width, so a hit of letter k can be highlighted on its
// line. Entries of rows whose field is no index field keep their column and width.
#include <array>
#include <cstdint>
#include <string>

#include "core/search/easy_query.h"
#include "core/store/def_chave.h"

namespace vellumark::search {

struct FieldPosition {
    std::string Campo;
    std::int32_t PosCampo = 0;
    std::int32_t TamCampo = 0;
};

class FieldPositionTable {
  public:
    static constexpr std::size_t kEntries = 100;

    // Rows 1 to 26 of `query`; fields are compared in upper case.
    void fill(const EasyQuery& query, const store::DefChave& defChave);
    // Entry `k` from 1; an empty entry outside the table.
    const FieldPosition& entry(std::size_t k) const;

  private:
    std::array<FieldPosition, kEntries + 1> entries_{};
};

}  // namespace vellumark::search
