/*
 * Lays one page of report lines over a copy of a designed form. Line i normally goes to the field
 * named "Field" plus a running number, which a control character can redirect by hint. Each line
 * becomes either one text at the field or several pieces cut by a list of column widths. When
 * requested, blanked columns are covered by tint frames whose rectangles are also listed. Lines
 * without a field add a message and are skipped; a malformed expression or a missing piece field
 * stops placement with a kFormat error.
 */
#include "core/render/form_overlay.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/render/column_ruler.h"

namespace vellumark::render {
namespace {

// For example, 3 gives "Field3".
std::string fieldName(int n) {
    return "Field" + std::to_string(n);
}

// The codes ' ', '-', '0' and '1' keep the running field number; any other code selects a field by
// its hint.
bool selectsFieldByHint(char control) {
    return control != ' ' && control != '-' && control != '0' && control != '1';
}

// Scans Field1, Field2, … up to the first missing one (at most 999) for a hint whose first
// character equals the code; with no match, n is kept. For example, 'A' with Field4's hint "A…"
// gives 4.
int fieldForControl(const Page& form, char control, int n) {
    for (int k = 1; k <= 999; ++k) {
        const Field* field = form.findField(fieldName(k));
        if (!field) break;
        if (!field->Hint.empty() && field->Hint[0] == control) return k;
    }
    return n;
}

// Only trailing spaces are removed. An all-blank text becomes empty, since npos + 1 wraps around
// to 0.
std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Only the field's tag, font and visibility are copied; alignment and auto-size are left at
// TextObject's defaults.
TextObject textLike(const Field& style, int left, int top, int width, int height,
                    std::string text) {
    TextObject t;
    t.Left = left;
    t.Top = top;
    t.Width = width;
    t.Height = height;
    t.Tag = style.Tag;
    t.Font = style.Font;
    t.Visible = style.Visible;
    t.Text = std::move(text);
    return t;
}

// Keeps a measured side within 0..kMaxGraphicPageSide, so a negative or very large measure still
// fits in an int.
int clampedSide(long long pixels) {
    return static_cast<int>(std::clamp<long long>(pixels, 0, kMaxGraphicPageSide));
}

// The blanked columns of a line and the piece of it drawn in one place: `length` columns
// after the first `offset`.
struct PieceTint {
    // Refers to the line's list, which must outlive the PieceTint; the callers build it as a
    // temporary for each call.
    const std::vector<ColumnSpan>& blanked;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Tints the blanked columns that fall in the piece, drawn as `text` in `font` from `left`.
void tintPiece(FormOverlay& out, const PieceTint& piece, const std::string& text,
               const FontSpec& font, const FontMetrics* metrics, int left, int top, int height) {
    // Intersects each blanked span, given in whole-line columns, with the piece's columns
    // offset+1..offset+length, then shifts the result to piece-relative columns for the ruler. For
    // example, with offset 10 and length 5 (columns 11–15), a span from 13 with count 4 gives
    // column 3 and count 3.
    const ColumnRuler ruler(font, metrics);
    const auto pieceFirst = static_cast<long long>(piece.offset) + 1;
    const auto pieceLast = pieceFirst - 1 + static_cast<long long>(piece.length);
    for (const ColumnSpan& span : piece.blanked) {
        const long long first = std::max<long long>(span.first, pieceFirst);
        const long long last = std::min<long long>(span.first + span.count - 1LL, pieceLast);
        if (first > last) continue;
        const int column = static_cast<int>(first - static_cast<long long>(piece.offset));
        const int count = static_cast<int>(last - first + 1);
        // blankedAreas records the frame's clamped rectangle, not the raw measurement.
        const Frame& tint = out.page.frames.emplace_back(
            blankedTintFrame(clampedSide(left + ruler.left(text, column)), top,
                             clampedSide(ruler.span(text, column, count)), height));
        out.blankedAreas.push_back({tint.Left, tint.Top, tint.Width, tint.Height});
    }
}

// A field drawn without a height still shows its text one font line high.
int tintHeight(const Field& field, const FontSpec& font) {
    // A negative font height counts by its magnitude; a height of 0 falls back to the point size
    // in pixels.
    if (field.Height > 0) return field.Height;
    return font.height != 0 ? std::abs(font.height) : pixelHeightOfPoints(font.size);
}

common::Error placementError(std::string message) {
    return common::makeError(common::ErrorCode::kFormat, std::move(message));
}

}  // namespace

// Reads comma-separated non-negative decimal integers: "3,4" gives {3, 4}, and a trailing comma is
// ignored. An empty item (",3" or "3,,4"), a space or a sign makes the whole list invalid. Empty
// text gives an empty list.
std::optional<std::vector<int>> parseWidthList(const std::string& expression) {
    std::vector<int> widths;
    std::size_t start = 0;
    while (start < expression.size()) {
        std::size_t comma = expression.find(',', start);
        if (comma == std::string::npos) comma = expression.size();
        int value = 0;
        const char* first = expression.data() + start;
        const char* last = expression.data() + comma;
        auto [end, ec] = std::from_chars(first, last, value);
        if (first == last || ec != std::errc() || end != last || value < 0) return std::nullopt;
        widths.push_back(value);
        start = comma + 1;
    }
    return widths;
}

common::Result<FormOverlay> placeLinesOnForm(const PageDisplayLines& lines, const Page& form,
                                             const FormOverlayInput& input) {
    FormOverlay out;
    out.page = form;
    Page& page = out.page;
    // Every placed text gets the page width less 4 pixels.
    const int textWidth = page.widthPixels() - 4;
    // The screen font's height magnitude is added to the field's top when the scroll target is
    // computed.
    const int H = std::abs(input.screenFont.height);
    // ILinha is the index of the last line, hence the + 1; the count is also capped at the
    // display-line limit.
    const int count = std::min(lines.ILinha + 1, kMaxDisplayLines);

    int n = 0;
    for (int i = 0; i < count; ++i) {
        const TgArrPag& line = lines.ArrPag[i];
        ++n;
        // After a jump, later lines keep counting from the field that was selected.
        if (input.report133CC && selectsFieldByHint(line.ComandoDeCarro)) {
            n = fieldForControl(page, line.ComandoDeCarro, n);
        }
        // A missing field still uses up its number, so the next line goes to the next field.
        const Field* found = page.findField(fieldName(n));
        if (!found) {
            out.messages.push_back("Linha " + std::to_string(i + 1) +
                                   " não tem um field correspondente. Pulando...");
            continue;
        }
        const Field field = *found;
        // Only the first line that is flagged for search sets the scroll target.
        if (line.TemPesquisa && !out.scrollTarget) out.scrollTarget = H + field.Top + 4;
        const std::string& text = line.LinhaRel;

        // An "=" naming a field the form lacks leaves the line whole, as without a list.
        const Field* listField = nullptr;
        int m = n;
        // An expression starting with "=" points at Field<number>, which supplies the widths; any
        // other expression makes the field its own width list. For example, "=2" in Field5 cuts
        // with Field2's list and places the pieces at Field2, Field2_1, Field2_2, and so on.
        if (!field.Expression.empty()) {
            if (field.Expression[0] == '=') {
                const std::string number = field.Expression.substr(1);
                auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), m);
                // A bare "=" or "=2x" stops placement with an error.
                if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
                    return placementError("Expressão inválida \"" + field.Expression +
                                          "\" no campo " + field.Name + ".");
                }
            }
            listField = page.findField(fieldName(m));
        }

        if (listField) {
            const Field style = *listField;
            std::optional<std::vector<int>> widths = parseWidthList(style.Expression);
            if (!widths) {
                return placementError("Largura inválida na expressão \"" + style.Expression +
                                      "\" do campo " + style.Name + ".");
            }
            std::size_t at = 0;
            // Pieces are cut one after another: widths {3, 4} on "ABCDEFGH" give "ABC" and "DEFG",
            // and the rest, "H", is not placed. Every piece uses this line's field's top.
            for (std::size_t p = 0; p < widths->size(); ++p) {
                int left = field.Left;
                if (p > 0) {
                    const std::string pieceName = fieldName(m) + "_" + std::to_string(p);
                    const Field* piece = page.findField(pieceName);
                    if (!piece)
                        return placementError("Campo " + pieceName +
                                              " não encontrado no formulário.");
                    left = piece->Left;
                }
                const std::size_t width = static_cast<std::size_t>((*widths)[p]);
                // Once the text has run out, later pieces are empty instead of calling substr past
                // the end.
                std::string part = at < text.size() ? text.substr(at, width) : std::string();
                at += width;
                if (input.tintBlanked) {
                    // `at` has already moved forward, so at − width is where this piece starts in
                    // the line.
                    tintPiece(out, {line.blanked, at - width, width}, part, style.Font,
                              input.metrics, left, field.Top, tintHeight(field, style.Font));
                }
                // Pieces take the list field's font and tag, lose their trailing blanks and size
                // themselves automatically.
                TextObject t = textLike(style, left, field.Top, textWidth, field.Height,
                                        withoutTrailingBlanks(std::move(part)));
                t.AutoSize = true;
                page.texts.push_back(std::move(t));
            }
        } else {
            // The whole line keeps its trailing blanks and a fixed size, in the line's own field's
            // font.
            if (input.tintBlanked) {
                tintPiece(out, {line.blanked, 0, text.size()}, text, field.Font, input.metrics,
                          field.Left, field.Top, tintHeight(field, field.Font));
            }
            TextObject t = textLike(field, field.Left, field.Top, textWidth, field.Height, text);
            t.AutoSize = false;
            page.texts.push_back(std::move(t));
        }
        // Only the output copy's Field<n> loses its Data; the input form is left unchanged.
        page.findField(fieldName(n))->Data.clear();
    }
    // The scroll position comes from the first searched line's target and the view height.
    out.verticalScroll = scrollPositionFor(out.scrollTarget, input.viewHeight);
    return out;
}

}  // namespace vellumark::render
