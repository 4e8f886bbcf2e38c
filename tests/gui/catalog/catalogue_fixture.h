#pragma once
// The demo catalogue in SQLite files named by data link files in the user's config folder,
// with a few rules added so that some reports are hidden or refused, and report runs made by
// the archiver in the catalogue folders the assisted open looks in.
#include <filesystem>
#include <string>

namespace vellumark::gui {

// Writes Vellumark.udl and VellumarkEventos.udl into `configFolder`, naming SQLite files in
// `databaseFolder`, and fills them for `userCode`: the demo catalogue, then ESTOQUE excluded,
// runs archived under group 99 refused, and no compilation of EXTRATO.
void makeCatalogue(const std::filesystem::path& configFolder,
                   const std::filesystem::path& databaseFolder, const std::string& userCode);

// The catalogue folder of a demo report below `archive` ("BANCO/AGENCIAS/COMERCIAL/VENDAS").
std::filesystem::path catalogueFolder(const std::filesystem::path& archive,
                                      const std::string& codRel);

// Columns 53 to 62 of lines 4 to 40 of the payroll are blocked for the demo user.
inline constexpr const char* kSalary = "9876543210";

}  // namespace vellumark::gui
