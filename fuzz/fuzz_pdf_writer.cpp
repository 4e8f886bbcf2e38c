// Page models reach the PDF writer from forms and report pages, both outside input: any
// model must give a document whose cross-reference table points at its objects.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "core/export/pdf_converter.h"
#include "core/export/pdf_image.h"
#include "core/render/font_metrics.h"
#include "core/render/form_file.h"
#include "core/render/page_model.h"

namespace {

using namespace vellumark;

// Bounds a logo's area at 4096 pixels; the logo case cuts the height so that the clamped width
// times the height stays within it.
constexpr int kMaxLogoPixels = 64 * 64;

// Hands out the fuzz bytes as values; zeros once they run out.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Mostly small coordinates, sometimes any 32-bit value.
    int number() {
        std::uint8_t kind = byte();
        // Kinds below 0xF0 (240 of 256 values) give a signed 16-bit value from two bytes, low byte
        // first: 0x10 then 0xFF make 0xFF10, that is -240. Any other kind takes four bytes, high
        // byte first, so any int, negatives included.
        if (kind < 0xF0) return static_cast<std::int16_t>(byte() | byte() << 8);
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | byte();
        return static_cast<int>(value);
    }
    std::string text(std::size_t limit) {
        // The length is 0 to `limit`, but the text ends early when the input runs out, so it may
        // be shorter.
        std::size_t length = byte() % (limit + 1);
        std::string out;
        while (out.size() < length && !empty()) out += static_cast<char>(byte());
        return out;
    }
    template <typename Enum>
    Enum choice(int count) {
        // Gives the values 0 to count - 1, taken from the byte's remainder.
        return static_cast<Enum>(byte() % count);
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

render::FontSpec font(Bytes& in) {
    // A pick whose remainder by 8 is 0 to 3 takes one of these names, the empty one included; 4 to
    // 7 reads a name of up to 16 bytes from the input.
    static constexpr const char* kNames[] = {"Courier New", "Arial", "Times New Roman", ""};
    std::uint8_t pick = in.byte();
    render::FontSpec spec = render::makeFont(pick % 8 < 4 ? kNames[pick % 8] : in.text(16),
                                             static_cast<std::int8_t>(in.byte()), in.byte() & 15);
    spec.colour = in.number();
    return spec;
}

render::Image image(Bytes& in) {
    render::Image picture;
    // Each side is 0 to 16, and rgba gets 4 bytes per pixel (zeros after the input ends), so at
    // most 1024 bytes; a side of 0 leaves it empty.
    picture.width = in.byte() % 17;
    picture.height = in.byte() % 17;
    for (int i = 0; i < picture.width * picture.height * 4; ++i) {
        picture.rgba += static_cast<char>(in.byte());
    }
    return picture;
}

void addObject(Bytes& in, render::Page& page) {
    switch (in.byte() % 5) {
        case 0: {
            render::Frame& f = page.frames.emplace_back();
            f.Left = in.number(), f.Top = in.number(), f.Width = in.number();
            f.Height = in.number(), f.Corner = in.number(), f.PenWidth = in.number();
            f.FrameType = in.choice<render::FrameShape>(3);
            f.PenStyle = in.choice<render::PenPattern>(6);
            f.BrushStyle = in.choice<render::BrushFill>(2);
            f.PenColor = in.number(), f.BrushColor = in.number();
            break;
        }
        case 1: {
            render::Line& l = page.lines.emplace_back();
            l.X1 = in.number(), l.Y1 = in.number(), l.X2 = in.number(), l.Y2 = in.number();
            l.PenWidth = in.number(), l.PenStyle = in.choice<render::PenPattern>(6);
            l.PenColor = in.number();
            break;
        }
        case 2: {
            render::Logo& logo = page.logos.emplace_back();
            // Logos come from forms, whose reader keeps their sides within kMaxPictureSide.
            logo.Left = in.number(), logo.Top = in.number();
            // In C++ a remainder keeps the sign of the dividend, so a negative number gives a
            // negative side, down to -kMaxPictureSide: these are the out-of-range sides.
            logo.Width = in.number() % (render::kMaxPictureSide + 1);
            logo.Height = in.number() % (render::kMaxPictureSide + 1);
            // A logo is rasterised at its side lengths and deflated: a 4096 x 4096 one took
            // seconds. Its area is kept small, while a side may still be at the limit (with
            // the other one short) or out of range.
            const int width = std::clamp(logo.Width, 1, exporting::kMaxLogoSide);
            // Only the clamped copy of the width is used here, so logo.Width itself stays as read.
            // For a width of 64 the quotient is 64, so any height that clamps above 64 is cut to
            // 64. When the width passes 4096 the quotient is 0, and std::max keeps the height at
            // 1.
            if (std::clamp(logo.Height, 1, exporting::kMaxLogoSide) > kMaxLogoPixels / width) {
                logo.Height = std::max(1, kMaxLogoPixels / width);
            }
            // The picture's own 0-16 sides do not depend on the logo's Width and Height.
            if (in.byte() & 1) logo.Picture = image(in);
            break;
        }
        case 3: {
            render::TextObject& t = page.texts.emplace_back();
            t.Left = in.number(), t.Top = in.number(), t.Width = in.number();
            t.Height = in.number(), t.AutoSize = in.byte() & 1, t.Visible = in.byte() & 1;
            t.Tag = in.number(), t.Angle = in.number();
            t.Font = font(in);
            t.Text = in.text(200);
            break;
        }
        default: {
            render::Field& f = page.fields.emplace_back();
            f.Left = in.number(), f.Top = in.number(), f.Width = in.number();
            f.Height = in.number(), f.Tag = in.number(), f.Visible = in.byte() & 1;
            f.AutoSize = in.byte() & 1, f.Format = in.choice<render::FieldFormat>(2);
            f.Alignment = in.choice<render::FieldAlignment>(4);
            f.Font = font(in);
            f.Name = in.text(8), f.Hint = in.text(4), f.Expression = in.text(40);
            f.Data = in.text(200);
            break;
        }
    }
}

render::Page page(Bytes& in) {
    render::Page p;
    p.PaperSize = in.choice<render::PaperKind>(6);
    p.Orientation = in.choice<render::PageOrientation>(2);
    p.customWidth = in.number(), p.customHeight = in.number();
    // At most 63 objects, and none once the input is used up, so short input gives empty pages.
    for (int objects = in.byte() % 64; objects > 0 && !in.empty(); --objects) addObject(in, p);
    return p;
}

bool startsAt(const std::string& pdf, std::size_t at, std::string_view text) {
    // The bounds test comes first because substr throws std::out_of_range for a position past the
    // end; a position equal to the size gives an empty view.
    return at <= pdf.size() && std::string_view(pdf).substr(at).starts_with(text);
}

// Every object the cross-reference table lists starts where it says.
bool crossReferenceHolds(const std::string& pdf) {
    std::size_t start = pdf.rfind("startxref\r\n");
    // The last "startxref\r\n" is used, and the offset after its 11 characters is read as decimal.
    if (!startsAt(pdf, 0, "%PDF-1.2\r\n") || start == std::string::npos) return false;
    // With no digits strtoull gives 0, and the check below then fails, because offset 0 holds
    // "%PDF", not "xref".
    std::size_t xref = std::strtoull(pdf.c_str() + start + 11, nullptr, 10);
    if (!startsAt(pdf, xref, "xref\r\n0 ")) return false;
    char* end = nullptr;
    // "xref\r\n0 " is 8 characters long, so the count starts right after it; `end` is left just
    // past its digits.
    std::size_t count = std::strtoull(pdf.c_str() + xref + 8, &end, 10);
    // Past "N\r\n" and the entry of the free object 0.
    std::size_t entry = static_cast<std::size_t>(end - pdf.c_str()) + 2 + 20;
    for (std::size_t object = 1; object < count; ++object, entry += 20) {
        if (entry + 20 > pdf.size()) return false;
        // The offset is the first 10 characters of an entry; the size test above keeps those 20
        // bytes inside the document.
        std::size_t offset = std::strtoull(pdf.substr(entry, 10).c_str(), nullptr, 10);
        if (!startsAt(pdf, offset, std::to_string(object) + " 0 obj")) return false;
    }
    // The trailer must follow the last entry directly, so a count that is too small or too large
    // fails here.
    return startsAt(pdf, entry, "trailer\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    // The low two bits set 1 to 4 pages, bit 2 picks conversion of the whole engine over adding
    // pages one by one, and the high four bits set the page limit (0 to 15).
    std::uint8_t mode = in.byte();
    render::Engine engine;
    for (int pages = 1 + mode % 4; pages > 0; --pages) engine.addPage(page(in));

    render::FixedPitchFontMetrics metrics;
    // A fixed time zone and a fixed clock keep the output the same from run to run.
    exporting::TDF6toPDFConverter writer(metrics, exporting::TimeZoneInfo{true, true, -90}, [] {
        return exporting::DateTime{2024, 2, 29, 23, 59, 59};
    });
    writer.Title = in.text(40);
    writer.setMaxPages(mode >> 4);
    if (mode & 4) {
        writer.ConvertToPDF(engine);
    } else {
        for (int i = 0; i < engine.pageCount(); ++i) writer.AddDFPage(engine.page(i));
    }
    std::ostringstream out;
    // Only a document that SaveToStream reports as saved is checked; a refused save passes.
    if (writer.SaveToStream(out) && !crossReferenceHolds(out.str())) __builtin_trap();
    return 0;
}
