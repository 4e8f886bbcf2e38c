#pragma once
// The columns field blocking blanked on a masked page, as the service sends them beside the
// page (the result text of GetPagina, which the contract leaves to the service), so a remote
// window can show where data is hidden. One entry per display line that has any, lines (from
// 1) rising: "LINE:FIRST+COUNT,FIRST+COUNT;LINE:FIRST+COUNT". An empty text blanks nothing.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/render/display_lines.h"

namespace vellumark::remote {

// The blanked columns of each display line, by line index (from 0).
using PageBlankedColumns = std::vector<std::vector<render::ColumnSpan>>;

// Longest text read, and the largest column or count it may name.
inline constexpr std::size_t kMaxBlankedColumnsText = std::size_t{1} << 20;
inline constexpr int kMaxBlankedColumn = static_cast<int>(render::kMaxDisplayLineWidth);

// The blanked columns of `masked`'s lines whose text is the same in `shown`: the page as the
// masking built it and the page as the viewer will build it from the masked bytes. A line
// that differs names nothing, so no tint can land beside what it hides.
std::string writeBlankedColumns(const render::PageDisplayLines& masked,
                                const render::PageDisplayLines& shown);

// Errors: a text over kMaxBlankedColumnsText, a malformed entry, a line outside 1 to
// kMaxDisplayLines or not rising, a column or count outside 1 to kMaxBlankedColumn.
common::Result<PageBlankedColumns> readBlankedColumns(std::string_view text);

// What the service said of each page fetched for one remote report, kept for the window that
// shows them. Safe to use from several threads.
class ServiceBlanks {
  public:
    void record(std::int32_t page, std::string text);
    // Nothing for a page not fetched, without blanks, or whose text does not read: the tint
    // only helps the eye, the page itself came masked.
    PageBlankedColumns of(std::int32_t page) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::int32_t, std::string> texts_;  // pages with blanks only
};

}  // namespace vellumark::remote
