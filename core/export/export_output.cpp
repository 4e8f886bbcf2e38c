/*
 * Turns a page's display lines into plain strings: entries from index 0 through ILinha are walked
 * in order, and only the active ones are kept.
 */
#include "core/export/export_output.h"

namespace vellumark::exporting {

std::vector<std::string> pageLines(const render::PageDisplayLines& lines) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(lines.lineCount()));
    for (int i = 0; i <= lines.ILinha; ++i) {
        const render::TgArrPag& line = lines.ArrPag[static_cast<std::size_t>(i)];
        if (line.Active) out.push_back(line.LinhaRel);
    }
    return out;
}

}  // namespace vellumark::exporting
