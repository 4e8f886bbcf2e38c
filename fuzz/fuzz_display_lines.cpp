// Page bytes come from report files: any bytes must parse into at most 513 lines, the
// texts-only layout readers search must be exactly the display lines, and the screens that
// spare a find the layout must never rule out what the layout shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/render/display_lines.h"
#include "core/render/graphic_page.h"
#include "core/render/line_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    using namespace vellumark::render;
    DisplayLineOptions options;
    options.comprimeBrancos = data[0] & 1;
    options.report133CC = data[0] & 2;
    options.marca = data[0] & 4;
    if (options.marca) options.hits = {{'A', 1}, {'C', 3}, {'Z', 513}, {'B', 0}};
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    PageDisplayLines lines = buildDisplayLines(bytes, options);
    if (lines.ILinha < 0 || lines.ILinha >= kMaxDisplayLines) std::abort();
    std::optional<FindMark> mark = FindMark{1, 2, 3};
    GraphicPage page = buildGraphicPage(lines, GraphicPageInput{}, mark);
    if (page.page.texts.size() != static_cast<std::size_t>(lines.ILinha + 1)) std::abort();
    static DisplayLineTexts texts;  // kept between inputs, as readers keep it between pages
    buildDisplayLineTexts(bytes, options, texts);
    if (texts.lineCount != lines.lineCount() || texts.budgetExceeded != lines.budgetExceeded)
        std::abort();
    for (int i = 0; i < texts.lineCount; ++i) {
        if (texts.lines[static_cast<std::size_t>(i)] !=
            lines.ArrPag[static_cast<std::size_t>(i)].LinhaRel)
            std::abort();
    }
    if (texts.budgetExceeded && !mayPassOutputBudget(bytes, options)) std::abort();
    // A blank-free piece of each line must pass the screen.
    static std::string scratch;
    for (int i = 0; i < texts.lineCount; ++i) {
        const std::string& line = texts.lines[static_cast<std::size_t>(i)];
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const std::size_t end = std::min(line.find(' ', start), start + 4);
        const std::string_view piece = std::string_view(line).substr(start, end - start);
        if (!mayShowPiece(bytes, options, piece, nullptr, scratch)) std::abort();
    }
    return 0;
}
