#pragma once
// The page model every page leaves the program through (screen, printer, PDF): an engine
// holding pages, each page with ordered lists of frames, lines, logos, texts and fields.
// Coordinates and sizes are pixels at kPixelsPerInch, top-down from the page's top-left
// corner. Texts are Windows-1252 bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/render/colour.h"

namespace vellumark::render {

inline constexpr int kPixelsPerInch = 96;

enum class PaperKind { dfLetter, dfLegal, dfA3, dfA4, dfA5, dfCustomPaper };
enum class PageOrientation { dfPortrait, dfLandscape };
enum class FrameShape { dfSquare, dfRound, dfEllipse };
enum class PenPattern { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum class BrushFill { bsSolid, bsClear };
enum class FieldFormat { dfText, dfMemo };
enum class FieldAlignment { dfLeft, dfRight, dfCenter, dfJustify };

// Font style bits, as the display settings files store them.
enum FontStyleBits : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct FontSpec {
    std::string name = "Courier New";
    int style = 0;     // FontStyleBits
    int size = 8;      // points
    int height = -11;  // pixels; negative for a character height, as the form pack keeps it
    Colour colour = kBlack;
    int charset = 0;
};

// Character height in pixels of a font of `points` at kPixelsPerInch, rounded.
int pixelHeightOfPoints(int points);
// A font of the given name, size and style with its height derived from the size.
FontSpec makeFont(std::string name, int points, int style = 0);

struct Frame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    FrameShape FrameType = FrameShape::dfSquare;
    int Corner = 0;  // rounding of dfRound corners, pixels
    Colour PenColor = kBlack;
    int PenWidth = 1;
    PenPattern PenStyle = PenPattern::psSolid;
    Colour BrushColor = kWhite;
    BrushFill BrushStyle = BrushFill::bsSolid;
};

struct Line {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    Colour PenColor = kBlack;
    int PenWidth = 1;
    PenPattern PenStyle = PenPattern::psSolid;
};

// Pixels are 8-bit red, green, blue, alpha, rows top-down; size is width * height * 4.
struct Image {
    int width = 0;
    int height = 0;
    std::string rgba;
};

struct Logo {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::optional<Image> Picture;  // drawn stretched over the logo's rectangle
};

struct TextObject {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool AutoSize = false;
    std::string Text;
    FontSpec Font;
    int Tag = 0;  // added to the font size when written to PDF
    int Angle = 0;
    bool Visible = true;
};

struct Field {
    std::string Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Hint;        // its first character selects the field by carriage control
    std::string Expression;  // width list "10,25,8," or "=" + field number
    int Tag = 0;
    FontSpec Font;
    bool Visible = true;
    std::string Data;
    FieldFormat Format = FieldFormat::dfText;
    FieldAlignment Alignment = FieldAlignment::dfLeft;
    bool AutoSize = false;
};

struct Page {
    PaperKind PaperSize = PaperKind::dfA4;
    PageOrientation Orientation = PageOrientation::dfPortrait;
    int customWidth = 0;   // pixels, for dfCustomPaper
    int customHeight = 0;  // pixels, for dfCustomPaper
    std::vector<Frame> frames;
    std::vector<Line> lines;
    std::vector<Logo> logos;
    std::vector<TextObject> texts;
    std::vector<Field> fields;

    // Null when the page has no field of that name (names compare exactly).
    const Field* findField(const std::string& name) const;
    Field* findField(const std::string& name);
    int widthPixels() const;
    int heightPixels() const;
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Size of a paper in pixels; dfCustomPaper gives Legal, as the PDF writer lays it out.
PixelSize paperPixelSize(PaperKind paper, PageOrientation orientation);

class Engine {
  public:
    Page& addPage() { return pages_.emplace_back(); }
    Page& addPage(Page page) { return pages_.emplace_back(std::move(page)); }
    void clear() { pages_.clear(); }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    Page& page(int index) { return pages_.at(static_cast<std::size_t>(index)); }
    const Page& page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }

  private:
    std::vector<Page> pages_;
};

}  // namespace vellumark::render
