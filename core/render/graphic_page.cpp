#include "core/render/graphic_page.h"

#include <algorithm>
#include <cstdlib>

namespace vellumark::render {
namespace {

Frame solidFrame(int left, int top, int width, int height, Colour colour) {
    Frame f;
    f.Left = left;
    f.Top = top;
    f.Width = width;
    f.Height = height;
    f.FrameType = FrameShape::dfSquare;
    f.PenColor = colour;
    f.PenWidth = 1;
    f.PenStyle = PenPattern::psSolid;
    f.BrushColor = colour;
    f.BrushStyle = BrushFill::bsSolid;
    return f;
}

}  // namespace

int scrollPositionFor(std::optional<int> scrollTarget, int viewHeight) {
    if (!scrollTarget || *scrollTarget <= viewHeight) return 0;
    return *scrollTarget - viewHeight + 200;
}

GraphicPage buildGraphicPage(const PageDisplayLines& lines, const GraphicPageInput& input,
                             std::optional<FindMark>& findMark) {
    const FontSpec& font = input.screenFont;
    const int H = std::abs(font.height);
    const int advance = font.size - 1;  // the width of one column the layout estimates
    const int count = std::clamp(lines.ILinha + 1, 0, kMaxDisplayLines);

    long long estimatedWidth = 0;
    for (int i = 0; i < count; ++i) {
        estimatedWidth =
            std::max(estimatedWidth, static_cast<long long>(advance) *
                                         static_cast<long long>(lines.ArrPag[i].LinhaRel.size()));
    }
    const long long estimatedHeight = static_cast<long long>(H) * count;

    GraphicPage out;
    Page& page = out.page;
    page.PaperSize = PaperKind::dfCustomPaper;
    page.customWidth =
        input.viewWidth > estimatedWidth ? input.viewWidth : static_cast<int>(estimatedWidth + 10);
    page.customHeight = input.viewHeight > estimatedHeight ? input.viewHeight
                                                           : static_cast<int>(estimatedHeight + 10);
    const int width = page.customWidth - 4;

    for (int i = 0; i < count; ++i) {
        const TgArrPag& line = lines.ArrPag[i];
        const int T = H * i;
        if (line.TemPesquisa && !out.scrollTarget) out.scrollTarget = H + T + 4;

        page.frames.push_back(solidFrame(0, T + 2, width, H - 2, line.CorDeFundo));
        if (findMark && findMark->line == i) {
            page.frames.push_back(solidFrame(advance * (findMark->column - 1), T + 2,
                                             advance * findMark->length, H - 2, kYellow));
            findMark.reset();
        }
        for (int j = 1; j <= kMarkedFields; ++j) {
            if (!line.CamposT[j]) continue;
            const FieldPosition& field = input.fieldPositions[j];
            page.frames.push_back(solidFrame(advance * (field.column - 1), T + 2,
                                             advance * field.width, H - 2, kYellow));
        }

        TextObject text;
        text.Left = 0;
        text.Top = T;
        text.Width = width;
        text.Height = H;
        text.AutoSize = false;
        text.Tag = 0;
        text.Font = font;
        text.Font.colour = line.CorDaFonte;
        text.Text = applyBlocking(input.blocker, line.LinhaRel, i + 1);
        page.texts.push_back(std::move(text));
    }
    out.verticalScroll = scrollPositionFor(out.scrollTarget, input.viewHeight);
    return out;
}

}  // namespace vellumark::render
