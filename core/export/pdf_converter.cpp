/*
 * Converts rendered form pages into a PDF 1.2 document held in memory. The header writes seven
 * Type 1 font objects, which each page's resources name as objects 1 to 7; each page then adds a
 * deflated content stream, one image object per logo and a page object, in that order. Page
 * objects name their parent through a four-digit placeholder, because the Pages object is numbered
 * only after every page; finish patches those places and adds the Pages tree, catalog, info,
 * cross-reference table and trailer. The save methods call finish and write the bytes; after that,
 * pages are ignored until Clear.
 */
#include "core/export/pdf_converter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/common/version.h"
#include "core/common/zlib_stream.h"
#include "core/export/pdf_image.h"

namespace vellumark::exporting {
namespace {

using render::BrushFill;
using render::FrameShape;
using render::PenPattern;

// Reserved where each page names its parent; finish overwrites it in place with the Pages object's
// number, zero-padded to the same width.
constexpr std::string_view kParentPlaceholder = "0000";

// Written in this order, one object each, which makes them objects 1 to 7 when numbering starts at
// 1 as after Clear; every page's /Font dictionary refers to them by those numbers.
constexpr const char* kFontLines[7] = {
    "/Type /Font /Subtype /Type1 /Name /F1 /BaseFont /Courier\r\n",
    "/Type /Font /Subtype /Type1 /Name /F2 /BaseFont /Helvetica\r\n",
    "/Type /Font /Subtype /Type1 /Name /F3 /BaseFont /Times-Roman\r\n",
    "/Type /Font /Subtype /Type1 /Name /F4 /BaseFont /Symbol\r\n",
    "/Type /Font /Subtype /Type1 /Name /F11 /BaseFont /Courier-Bold\r\n",
    "/Type /Font /Subtype /Type1 /Name /F21 /BaseFont /Helvetica-Bold\r\n",
    "/Type /Font /Subtype /Type1 /Name /F31 /BaseFont /Times-Bold\r\n",
};

std::string str(long long value) {
    return std::to_string(value);
}

// Operands separated by single spaces, then the operator and CR LF.
std::string pathLine(std::initializer_list<int> operands, std::string_view op) {
    std::string out;
    for (int v : operands) out += str(v) + " ";
    return out + std::string(op) + "\r\n";
}

// Only solid and dash-dot pens set a pattern; any other style keeps the dash the stream already
// has.
std::string dashFor(PenPattern style, int phase) {
    if (style == PenPattern::psSolid) return "[] " + str(phase) + " d\r\n";
    if (style == PenPattern::psDashDot) return "[24 8] " + str(phase) + " d\r\n";
    return "";
}

// Lines of a memo, split the way a string list reads text: at CR LF, CR or LF, with no
// empty line after a final break.
std::vector<std::string> memoLines(const std::string& data) {
    // Splits "a\r\nb\n" into "a" and "b", and "a\n\nb" into "a", "" and "b"; a CR LF counts as one
    // break.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(data.substr(start));
            break;
        }
        lines.push_back(data.substr(start, end - start));
        start = end + 1;
        if (data[end] == '\r' && start < data.size() && data[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

TDF6toPDFConverter::TDF6toPDFConverter(const render::FontMetrics& metrics, TimeZoneInfo zone,
                                       Clock clock)
    : Creator(common::kProductAndVersion),
      Producer(common::kProductAndVersion),
      metrics_(metrics),
      gmtBiasStr_(zoneSuffix(zone)),
      clock_(std::move(clock)) {
    // US Letter in points, used until the first page sets its own geometry.
    pageWidth_ = 612;
    pageHeight_ = 792;
    pageTop_ = 791;
}

void TDF6toPDFConverter::setComments(std::vector<std::string> lines) {
    // Comments go into the header, so they are taken only before a conversion starts.
    if (!converting_) comments_ = std::move(lines);
}

void TDF6toPDFConverter::Clear() {
    converting_ = false;
    done_ = false;
    pageNum_ = 0;
    maxPages_ = 0;
    currObjNum_ = 1;
    imageCount_ = 0;
    logoBytes_ = 0;
    // Points per pixel until setGeometry sets it from the pixels per inch.
    scaleFactor_ = 0.75;
    engineGiven_ = false;
    pageGiven_ = false;
    pdf_.clear();
    comments_.clear();
    objectPosList_.clear();
    pageStartList_.clear();
    pageImgCounts_.clear();
    parentPlaceholders_.clear();
}

void TDF6toPDFConverter::ConvertToPDF(const render::Engine& engine) {
    // After finish nothing more is added; only Clear resets done_.
    if (done_) return;
    converting_ = true;
    engineGiven_ = true;
    pageGiven_ = false;
    // The limit AddDFPage checks; nothing else in this code sets maxPages_ above 0.
    maxPages_ = engine.pageCount();
    // The header goes out even without pages, so that the save gives a valid empty document.
    if (pdf_.empty()) writeHeader();
    for (int i = 0; i < engine.pageCount(); ++i) {
        pageNum_ = i;
        setGeometry(engine.page(i));
        writePage(engine.page(i));
    }
}

void TDF6toPDFConverter::AddDFPage(const render::Page& page) {
    if (done_) return;
    converting_ = true;
    // After Clear maxPages_ is 0, so single pages are taken only once ConvertToPDF has set a
    // limit; a page that would pass it is dropped without notice.
    if (pageNum_ + 1 > maxPages_) return;
    ++pageNum_;
    pageGiven_ = true;
    engineGiven_ = false;
    setGeometry(page);
    // The header follows setGeometry here; later pages find pdf_ non-empty and skip it.
    if (pdf_.empty()) writeHeader();
    writePage(page);
}

void TDF6toPDFConverter::writeHeader() {
    pdf_ += "%PDF-1.2\r\n";
    for (const std::string& line : comments_) pdf_ += "%" + line + "\r\n";
    pdf_ += "\r\n";
    for (const char* fontLine : kFontLines) {
        writeObject(str(currObjNum_) + " 0 obj\r\n<<\r\n" + fontLine +
                    "/Encoding /WinAnsiEncoding >>\r\nendobj\r\n\r\n");
    }
}

void TDF6toPDFConverter::setGeometry(const render::Page& page) {
    pixelsPerInch_ = render::kPixelsPerInch;
    render::PixelSize size = render::paperPixelSize(page.PaperSize, page.Orientation);
    pageWidth_ = size.width;
    pageHeight_ = size.height;
    pageTop_ = pageHeight_ - 1;
    // 72 points to the inch over the pixels per inch.
    scaleFactor_ = 72.0 / pixelsPerInch_;
}

void TDF6toPDFConverter::writeObject(const std::string& text) {
    objectPosList_.push_back(pdf_.size());
    pdf_ += text;
    ++currObjNum_;
}

void TDF6toPDFConverter::writePage(const render::Page& page) {
    // cn is the content stream's number; the logos follow as cn + 1 to cn + n and the page object
    // as cn + n + 1, the number finish lists under /Kids.
    const int cn = currObjNum_;
    pageStartList_.push_back(cn);

    std::string content = "q\r\n";
    const std::string scale = FormatPDFReal(scaleFactor_);
    // Scales the whole stream from pixels to points; at a factor of 0.75 a frame 1 000 pixels wide
    // is drawn 750 points wide.
    content += scale + " 0 0 " + scale + " 0 0 cm\r\n";
    for (const render::Frame& frame : page.frames) content += frameOps(frame);
    const render::Line* previous = nullptr;
    for (const render::Line& line : page.lines) {
        content += lineOps(line, previous);
        previous = &line;
    }
    // Strokes the path left open by the last line, since lineOps strokes only when a pen setting
    // changes.
    content += "S\r\n";
    for (std::size_t i = 0; i < page.logos.size(); ++i) {
        // These numbers match the ones the loop below assigns, as it raises imageCount_ once per
        // logo in the same order.
        content += logoOps(page.logos[i], imageCount_ + static_cast<int>(i) + 1);
    }
    for (const render::TextObject& text : page.texts) content += textOps(text);
    for (const render::Field& field : page.fields) content += fieldOps(field);
    content += "Q\r\n";

    // Deflated at level 9; /Length gives the compressed size, as /FlateDecode needs.
    const std::string compressed = common::deflateZlib(content, 9);
    writeObject(str(cn) + " 0 obj\r\n<< /Length " + str(static_cast<long long>(compressed.size())) +
                " /Filter /FlateDecode >>\r\nstream\r\n" + compressed +
                "\r\nendstream\r\nendobj\r\n\r\n");

    const int n = static_cast<int>(page.logos.size());
    pageImgCounts_.push_back(n);
    std::string xobjects;
    for (const render::Logo& logo : page.logos) {
        ++imageCount_;
        xobjects += "/Im" + str(imageCount_) + " " + str(currObjNum_) + " 0 R ";
        writeImage(logo, imageCount_);
    }

    std::string object = str(currObjNum_) + " 0 obj\r\n<<\r\n/Type /Page\r\n/Parent ";
    // The placeholder's offset in pdf_: the object will start at pdf_.size() and the placeholder
    // follows the text built so far.
    parentPlaceholders_.push_back(pdf_.size() + object.size());
    object += std::string(kParentPlaceholder) + " 0 R\r\n/Resources <<\r\n";
    // /ImageC and /XObject appear only on pages that have logos.
    if (n == 0) {
        object += "  /ProcSet [/PDF /Text]\r\n";
    } else {
        object += "  /ProcSet [/PDF /Text /ImageC]\r\n  /XObject << " + xobjects + ">>\r\n";
    }
    object +=
        "  /Font << /F1 1 0 R /F2 2 0 R /F3 3 0 R /F4 4 0 R "
        "/F11 5 0 R /F21 6 0 R /F31 7 0 R >>\r\n>>\r\n";
    // The page size in points, truncated: a width of 1 000 pixels at 0.75 gives 750.
    object += "/MediaBox [ 0 0 " + str(static_cast<long long>(pageWidth_ * scaleFactor_)) + " " +
              str(static_cast<long long>(pageHeight_ * scaleFactor_)) + " ]\r\n";
    object += "/Contents " + str(cn) + " 0 R\r\n>>\r\nendobj\r\n\r\n";
    writeObject(object);
}

void TDF6toPDFConverter::writeImage(const render::Logo& logo, int imageNumber) {
    // Past the document's budget a logo stays white: no page model makes the writer rasterise
    // without end.
    const std::size_t bytes = logoSampleBytes(logo);
    // Written as a subtraction so the sum is never formed; logoBytes_ grows only while it stays
    // within kMaxDocumentLogoBytes, so the difference stays in range.
    const bool withinBudget = bytes <= kMaxDocumentLogoBytes - logoBytes_;
    if (withinBudget) logoBytes_ += bytes;
    // A logo past the budget becomes a single white pixel, still an image object, so the page's
    // /XObject entry and the object numbering stay as planned.
    const RgbImage image = withinBudget ? rasteriseLogo(logo) : RgbImage{1, 1, "\xFF\xFF\xFF"};
    const std::string compressed = common::deflateZlib(image.samples, 9);
    writeObject(
        str(currObjNum_) + " 0 obj\r\n<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/Name /Im" +
        str(imageNumber) + "\r\n/Width " + str(image.width) + "\r\n/Height " + str(image.height) +
        "\r\n/BitsPerComponent 8\r\n/ColorSpace /DeviceRGB\r\n/Filter /FlateDecode\r\n"
        "/Length " +
        str(static_cast<long long>(compressed.size())) + "\r\n>>\r\nstream\r\n" + compressed +
        "\r\nendstream\r\nendobj\r\n\r\n");
}

std::string TDF6toPDFConverter::frameOps(const render::Frame& f) const {
    std::string out = PDFColorOp(f.PenColor, "RG");
    if (f.BrushStyle == BrushFill::bsSolid) out += PDFColorOp(f.BrushColor, "rg");
    out += str(f.PenWidth) + " w\r\n";
    if (f.PenStyle == PenPattern::psSolid)
        out += "[] 0 d\r\n";
    else if (f.PenStyle == PenPattern::psDashDot)
        out += "[24 8] 0 d\r\n";

    const bool clear = f.BrushStyle == BrushFill::bsClear;
    // Coordinates far outside any page are held at a bound so the sums below cannot overflow.
    static constexpr int kBound = 1'000'000;
    auto bounded = [](int v) { return std::clamp(v, -kBound, kBound); };
    const int top = bounded(pageTop_), frameTop = bounded(f.Top);
    const int L = bounded(f.Left), W = bounded(f.Width), H = bounded(f.Height);
    // PDF's y grows upwards: with pageTop_ 791, a frame at Top 100 and Height 50 gives Y 691 for
    // its upper edge and B 641 for its lower one.
    const int Y = top - frameTop, B = top - (frameTop + H), R = L + W;
    switch (f.FrameType) {
        case FrameShape::dfSquare:
            out += pathLine({L, B, W, H}, "re");
            // A clear frame is only stroked; B fills and strokes.
            out += clear ? "S\r\n" : "B\r\n";
            break;
        case FrameShape::dfRound: {
            // Each corner is one v curve spanning half the Corner size, drawn from the left side
            // just below the top round to the left again; s and b close the path before painting.
            const int k = bounded(f.Corner) / 2;
            out += pathLine({L, Y - k}, "m");
            out += pathLine({L, Y, L + k, Y}, "v");
            out += pathLine({R - k, Y}, "l");
            out += pathLine({R, Y, R, Y - k}, "v");
            out += pathLine({R, B + k}, "l");
            out += pathLine({R, B, R - k, B}, "v");
            out += pathLine({L + k, B}, "l");
            out += pathLine({L, B, L, B + k}, "v");
            out += clear ? "s\r\n" : "b\r\n";
            break;
        }
        case FrameShape::dfEllipse: {
            // X and M are the centre; the four v curves run from the middle of one side to the
            // next with the box's corners as control points.
            const int X = L + W / 2, M = Y - H / 2;
            out += pathLine({L, M}, "m");
            out += pathLine({L, Y, X, Y}, "v");
            out += pathLine({R, Y, R, M}, "v");
            out += pathLine({R, B, X, B}, "v");
            out += pathLine({L, B, L, M}, "v");
            out += clear ? "s\r\n" : "b\r\n";
            break;
        }
    }
    return out;
}

std::string TDF6toPDFConverter::lineOps(const render::Line& line,
                                        const render::Line* previous) const {
    std::string out;
    // Consecutive lines with the same pen share one path. A change strokes the path so far with s
    // and then sets only what changed; the first line sets all three.
    const bool colour = !previous || previous->PenColor != line.PenColor;
    const bool width = !previous || previous->PenWidth != line.PenWidth;
    const bool style = !previous || previous->PenStyle != line.PenStyle;
    if (previous && (colour || width || style)) out += "s\r\n";
    if (colour) out += PDFColorOp(line.PenColor, "RG");
    if (width) out += str(line.PenWidth) + " w\r\n";
    // The dash phase is X1 % 32: a line starting at x 40 begins 8 units into its pattern.
    if (style) out += dashFor(line.PenStyle, line.X1 % 32);
    // Wide sums: line ends come from saved forms and may lie anywhere.
    const long long top = pageTop_;
    out += str(line.X1) + " " + str(top - line.Y1) + " m\r\n";
    out += str(line.X2) + " " + str(top - line.Y2) + " l\r\n";
    return out;
}

std::string TDF6toPDFConverter::logoOps(const render::Logo& logo, int imageNumber) const {
    // The image's unit square is scaled to the logo's size and moved so its lower edge sits at
    // pageTop_ - Top - Height.
    return "q\r\n" + str(logo.Width) + " 0 0 " + str(logo.Height) + " " + str(logo.Left) + " " +
           str(static_cast<long long>(pageTop_) - logo.Top - logo.Height) + " cm\r\n/Im" +
           str(imageNumber) + " Do\r\nQ\r\n";
}

std::string TDF6toPDFConverter::textOps(const render::TextObject& text) const {
    // Texts are always written unrotated.
    return "BT\r\n" + PDFColorOp(text.Font.colour, "rg") +
           SelectPDFFont(text.Font.name, text.Font.style) + " " +
           str(static_cast<long long>(text.Font.size) + text.Tag) + " Tf\r\n1 0 0 1 " +
           str(text.Left) + " " +
           str(static_cast<long long>(pageTop_) + text.Font.height - text.Top) + " Tm\r\n" +
           PDFString(text.Text) + " Tj\r\nET\r\n";
}

std::string TDF6toPDFConverter::fieldOps(const render::Field& field) const {
    if (field.Data.empty() || !field.Visible) return "";
    // The inverse of the page's pixel-to-point scale: the text matrix undoes it, so font sizes
    // stay in points while positions stay in pixels.
    const std::string s = FormatPDFReal(pixelsPerInch_ / 72.0);
    const render::FontSpec& font = field.Font;
    std::string out = "q\r\n";
    // Clips to the field's box, two pixels wider when AutoSize is set; W* with n sets the clip
    // without painting.
    out += str(field.Left) + " " +
           str(static_cast<long long>(pageTop_) - field.Top - field.Height - 1) + " " +
           str(field.AutoSize ? field.Width + 2LL : field.Width) + " " + str(field.Height) +
           " re\r\nW*\r\nn\r\n";
    out += "BT\r\n" + PDFColorOp(font.colour, "rg") + SelectPDFFont(font.name, font.style) + " " +
           str(font.size) + " Tf\r\n";
    if (field.Format == render::FieldFormat::dfMemo) {
        const std::vector<std::string> lines = memoLines(field.Data);
        const std::string matrix = s + " 0 0 " + s + " " + str(field.Left) + " ";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Line i, counted from 0, is placed at pageTop_ + font.height * (i + 1) - Top - 1.
            const long long y =
                static_cast<long long>(pageTop_) +
                static_cast<long long>(font.height) * static_cast<long long>(i + 1) - field.Top - 1;
            out += matrix;
            out += str(y) + " Tm\r\n" + PDFString(lines[i]) + " Tj\r\n";
        }
    } else {
        long long offset = 0;
        if (field.Alignment == render::FieldAlignment::dfRight) {
            // Leaves 6 pixels at the right: a field 200 wide with text 150 wide starts 44 in; text
            // at least as wide as the field starts at the left edge.
            offset = std::max(0LL, static_cast<long long>(field.Width) -
                                       metrics_.textWidth(font, field.Data) - 6);
        }
        out += s + " 0 0 " + s + " " + str(field.Left + offset) + " " +
               str(static_cast<long long>(pageTop_) + font.height - field.Top) + " Tm\r\n" +
               PDFString(field.Data) + " Tj\r\n";
    }
    return out + "ET\r\nQ\r\n";
}

bool TDF6toPDFConverter::readyToFinish() const {
    // Saving needs a conversion in progress with an engine or a page given; otherwise both saves
    // return false without writing.
    return converting_ && (engineGiven_ || pageGiven_);
}

void TDF6toPDFConverter::widenParentPlaceholders(std::size_t digits) {
    // Rebuild the stream with every placeholder widened and shift the recorded offset of each
    // object by the widening that lies before it. Documents under 10 000 objects never get here.
    const std::size_t extra = digits - kParentPlaceholder.size();
    std::string widened;
    widened.reserve(pdf_.size() + extra * parentPlaceholders_.size());
    std::vector<std::size_t> places;
    std::size_t copied = 0;
    for (std::size_t place : parentPlaceholders_) {
        // Copies the stretch before each placeholder, records where the widened one starts and
        // puts digits zeros in its place.
        widened.append(pdf_, copied, place - copied);
        places.push_back(widened.size());
        widened.append(digits, '0');
        copied = place + kParentPlaceholder.size();
    }
    widened.append(pdf_, copied);
    for (std::size_t& offset : objectPosList_) {
        // An object moves by extra for each placeholder before its start; a page object starts
        // before its own placeholder, so only later objects move. With 5 digits, the third page
        // object moves 2 bytes.
        auto before =
            std::upper_bound(parentPlaceholders_.begin(), parentPlaceholders_.end(), offset) -
            parentPlaceholders_.begin();
        offset += extra * static_cast<std::size_t>(before);
    }
    parentPlaceholders_ = std::move(places);
    pdf_ = std::move(widened);
}

void TDF6toPDFConverter::finish() {
    // The Pages object takes the next number; the catalog and info follow as P + 1 and P + 2.
    const int P = currObjNum_;
    char number[32];
    const std::string parent = str(P);
    const std::size_t digits = std::max(parent.size(), kParentPlaceholder.size());
    // Zero-padded to the placeholder's width: P 42 gives "0042"; P 12345 first widens every
    // placeholder to five bytes.
    std::snprintf(number, sizeof number, "%0*d", static_cast<int>(digits), P);
    if (digits > kParentPlaceholder.size()) widenParentPlaceholders(digits);
    for (std::size_t place : parentPlaceholders_) pdf_.replace(place, digits, number, digits);

    std::string tree = str(P) + " 0 obj\r\n<<\r\n/Type /Pages\r\n/Count " +
                       str(static_cast<long long>(pageStartList_.size())) + "\r\n/Kids [ ";
    for (std::size_t i = 0; i < pageStartList_.size(); ++i) {
        tree += str(pageStartList_[i] + pageImgCounts_[i] + 1) + " 0 R ";
    }
    writeObject(tree + "]\r\n>>\r\nendobj\r\n\r\n");
    writeObject(str(P + 1) + " 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages " + str(P) +
                " 0 R\r\n>>\r\nendobj\r\n\r\n");

    std::string info = str(P + 2) + " 0 obj\r\n<<\r\n";
    if (!Author.empty()) info += "/Author " + PDFString(Author) + "\r\n";
    info += "/CreationDate " + PDFDateString(CreationDate ? *CreationDate : clock_(), gmtBiasStr_) +
            "\r\n";
    if (!Creator.empty()) info += "/Creator " + PDFString(Creator) + "\r\n";
    if (!Producer.empty()) info += "/Producer " + PDFString(Producer) + "\r\n";
    if (!Title.empty()) info += "/Title " + PDFString(Title) + "\r\n";
    if (!Subject.empty()) info += "/Subject " + PDFString(Subject) + "\r\n";
    writeObject(info + ">>\r\nendobj\r\n\r\n");

    const std::size_t xref = pdf_.size();
    const std::size_t n = objectPosList_.size();
    // Object 0 heads the free list; the entries that follow are the object offsets in writing
    // order, which match object numbers because each writeObject raises currObjNum_ by one.
    pdf_ += "xref\r\n0 " + str(static_cast<long long>(n) + 1) + "\r\n0000000000 65535 f\r\n";
    char entry[32];
    for (std::size_t offset : objectPosList_) {
        // %.10zu pads the offset to 10 digits, so each entry is 20 bytes with its CR LF.
        std::snprintf(entry, sizeof entry, "%.10zu 00000 n\r\n", offset);
        pdf_ += entry;
    }
    pdf_ += "trailer\r\n<<\r\n/Size " + str(static_cast<long long>(n) + 1) + "\r\n/Root " +
            str(P + 1) + " 0 R\r\n/Info " + str(P + 2) + " 0 R\r\n>>\r\n";
    pdf_ += "startxref\r\n" + str(static_cast<long long>(xref)) + "\r\n%%EOF";
    converting_ = false;
    done_ = true;
}

bool TDF6toPDFConverter::SaveToStream(std::ostream& stream) {
    if (!readyToFinish()) return false;
    finish();
    stream.write(pdf_.data(), static_cast<std::streamsize>(pdf_.size()));
    return true;
}

common::Result<bool> TDF6toPDFConverter::SaveToFile(const std::filesystem::path& location) {
    if (!readyToFinish()) return false;
    // Opened before finish, so a failed open leaves the document unfinished and a later save can
    // still try.
    std::ofstream file(location, std::ios::binary | std::ios::trunc);
    if (!file) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Não foi possível criar o arquivo " + location.string());
    }
    finish();
    file.write(pdf_.data(), static_cast<std::streamsize>(pdf_.size()));
    file.close();
    // Closing flushes the stream and sets its failbit on failure, so this also catches write
    // errors.
    if (!file) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Erro ao gravar o arquivo " + location.string());
    }
    return true;
}

}  // namespace vellumark::exporting
