#pragma once
// The hits of a remote easy query as a client data-set packet in XML: DATAPACKET with
// METADATA/FIELDS (CAMPO, PAGINA, RELATIVO, LINHA) and ROWDATA with one ROW per hit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace vellumark::remote {

struct RemoteHit {
    char Campo = 'A';  // the condition row's letter
    std::int32_t Pagina = 0;
    std::int32_t Relativo = 0;
    std::int32_t Linha = 0;
};

std::string writeHitPacket(const std::vector<RemoteHit>& hits);

// Columns are taken by position, as the viewer reads them: the first character of column 1,
// then columns 2 to 4 as numbers. A packet that is not such XML is a kFormat error.
common::Result<std::vector<RemoteHit>> readHitPacket(std::string_view xml);

}  // namespace vellumark::remote
