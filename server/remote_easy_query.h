#pragma once
// The easy query a remote viewer sends, run with the search core on a report of the archive.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/remote/hit_packet.h"
#include "core/render/field_blocker.h"
#include "core/store/def_chave.h"

namespace vellumark::server {

// Runs the condition rows of `gridText` (Windows-1252) over `report`'s index tables. The
// evaluated expression is `pattern` (the viewer's postfix form) or, when blank, the one the
// rows' connectors give. A field the user's `blocker` blanks is refused, as locally. Errors
// carry the search's message.
common::Result<std::vector<remote::RemoteHit>> runRemoteEasyQuery(
    std::string_view gridText, std::string_view pattern, const std::filesystem::path& report,
    const store::DefChave& defChave, render::FieldBlocker blocker);

}  // namespace vellumark::server
