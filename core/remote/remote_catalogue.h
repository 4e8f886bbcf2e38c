#pragma once
// The remote catalogue as LogIn returns it (unpacked): seven sections, each a count line in
// decimal followed by that many records of a fixed number of lines, with no blank lines or
// separators: reports (6 lines), the user's inclusion rules (5), exclusion rules (5), systems
// (2), groups (3), subgroups (4), auxiliary systems (3). "T" alone means set.
#include <string>
#include <string_view>

#include "core/catalog/catalogue_lists.h"
#include "core/common/result.h"

namespace vellumark::remote {

// A count or code line that is not a decimal 32-bit number, a negative count, or a section
// running past the end gives a kFormat error; lines after the last section are ignored.
// There is no compilation list.
common::Result<catalog::CatalogueLists> readRemoteCatalogue(std::string_view text);

// The lists in the same format, lines ending in CR LF; the compilation list is not written.
std::string writeRemoteCatalogue(const catalog::CatalogueLists& lists);

// The message shown when a catalogue from the server cannot be read.
inline constexpr const char* kMalformedCatalogue =
    "Catálogo remoto inválido recebido do servidor; a abertura remota foi cancelada.";

}  // namespace vellumark::remote
