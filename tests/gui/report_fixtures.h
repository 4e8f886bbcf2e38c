#pragma once
// Report file sets made by the project's own archiver for the window tests.
#include <filesystem>
#include <string>
#include <vector>

#include "core/store/report_writer.h"

namespace vellumark::gui {

using PageLines = std::vector<std::string>;

// Writes `pages` (lines without line ends, Windows-1252) as `name`.DAT in `folder`.
std::filesystem::path archiveReport(const std::filesystem::path& folder, const std::string& name,
                                    const std::vector<PageLines>& pages,
                                    store::ArchiveOptions options = {});

// `count` pages whose lines read "PAGINA n LINHA k".
std::vector<PageLines> numberedPages(int count, int linesPerPage);

}  // namespace vellumark::gui
