// Stored drawings: BMP files of every depth read back to the same pixels, damaged values are
// refused before anything is allocated from their numbers, and PNG export is well formed.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/annotations/bmp_file.h"
#include "core/annotations/png_file.h"
#include "core/annotations/stored_drawing.h"
#include "core/common/byte_reader.h"
#include "core/common/zlib_stream.h"

namespace vellumark::annotations {
namespace {

// Writes the low byte first, the order of every BMP header field; 40 becomes bytes 0x28 0x00.
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
// Four bytes, least significant first, the order readInt32LE reads back in the zlib test below.
void put32(std::string& out, std::uint32_t v) {
    common::appendInt32LE(out, static_cast<std::int32_t>(v));
}

// A BMP with a 40-byte info header; `rows` are the stored rows in file order, already padded.
struct BmpSpec {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: top row first
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    // Each entry is written with put32, so 0xRRGGBB lands as blue, green, red, then a zero byte,
    // the BMP table order.
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    // Written before the palette, straight after the 40-byte header, in the order given: red,
    // green, blue in these tests.
    std::vector<std::uint32_t> masks;    // with compression 3
    // Row stride is a multiple of 4 bytes: three 24-bit pixels take 9 bytes and are padded to 12.
    std::string rows;
};

// Lays out the 14-byte file header, the 40-byte info header, masks, palette and rows, in that
// order; every size field is computed from the spec, and the file-size case below damages one
// afterwards.
std::string makeBmp(const BmpSpec& spec) {
    std::string tail;
    for (std::uint32_t m : spec.masks) put32(tail, m);
    for (std::uint32_t c : spec.palette) put32(tail, c);
    // Pixel data starts after both headers and the tail: a 4-entry palette gives 54 + 16 = 70.
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + 40 + tail.size());
    std::string out = "BM";
    put32(out, static_cast<std::uint32_t>(offset + spec.rows.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(spec.width));
    // A negative height survives the unsigned cast as its two's-complement bit pattern, so -2 is
    // stored as 0xFFFFFFFE and reads back as -2.
    put32(out, static_cast<std::uint32_t>(spec.height));
    put16(out, 1);
    put16(out, spec.bits);
    put32(out, spec.compression);
    // Image size is the length of the rows given, not width times height, so in the truncated case
    // it claims only 100 bytes.
    put32(out, static_cast<std::uint32_t>(spec.rows.size()));
    put32(out, 3780);
    put32(out, 3780);
    // Colours-used count: an empty palette writes 0 here, which the 8-bit past-palette case relies
    // on.
    put32(out, static_cast<std::uint32_t>(spec.palette.size()));
    put32(out, 0);
    return out + tail + spec.rows;
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Reports a failed decode with its message and returns no pixels, so the comparison fails visibly
// instead of reading a result that holds an error.
std::vector<Rgb> pixelsOf(const common::Result<Bitmap>& bitmap) {
    EXPECT_TRUE(bitmap.ok()) << (bitmap.ok() ? "" : bitmap.error().message);
    return bitmap.ok() ? bitmap->pixels : std::vector<Rgb>{};
}

constexpr Rgb kR = 0xFF0000, kG = 0x00FF00, kB = 0x0000FF, kW = 0xFFFFFF, kK = 0x000000;

// One 3 x 2 picture of each depth, stored bottom row first unless the height is negative;
// the expected pixels are top row first.
struct DepthCase {
    const char* name;
    BmpSpec spec;
    std::vector<Rgb> expected;
};

// In the 1-bit case the first stored row is the bottom one: 0xA0 is bits 1 0 1, so red, white,
// red; 0x40 gives white, red, white for the top row, and the top-first list reads W R W R W R. In
// the 24-bit case bytes 0x33 0x22 0x11 are blue, green, red and decode to 0x112233.
std::vector<DepthCase> everyDepth() {
    return {
        {"1-bit",
         {3, 2, 1, 0, {kW, kR}, {}, bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0})},
         {kW, kR, kW, kR, kW, kR}},
        {"4-bit",
         {3, 2, 4, 0, {kK, kR, kG, kB}, {}, bytes({0x12, 0x30, 0, 0, 0x32, 0x10, 0, 0})},
         {kB, kG, kR, kR, kG, kB}},
        {"8-bit top-down",
         {3, -2, 8, 0, {kK, kR, kG, kB}, {}, bytes({1, 2, 3, 0, 3, 3, 0, 0})},
         {kR, kG, kB, kB, kB, kK}},
        {"16-bit 5-5-5",
         {3,
          2,
          16,
          0,
          {},
          {},
          bytes({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0})},
         {kW, kK, kK, kR, kG, kB}},
        {"16-bit 5-6-5 masks",
         {3,
          2,
          16,
          3,
          {},
          {0xF800, 0x07E0, 0x001F},
          bytes({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0})},
         {kW, kK, kK, kR, kG, kB}},
        {"24-bit",
         {3, 2, 24, 0, {}, {}, bytes({0,    0,    0xFF, 0,    0xFF, 0,    0xFF, 0, 0, 0, 0, 0,
                                      0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0,    0, 0, 0, 0, 0})},
         {0x112233, kW, kK, kR, kG, kB}},
        {"32-bit",
         {3, 2, 32, 0, {}, {}, bytes({0,    0,    0xFF, 0, 0,    0xFF, 0,    0, 0xFF, 0, 0, 0,
                                      0x33, 0x22, 0x11, 0, 0xFF, 0xFF, 0xFF, 0, 0,    0, 0, 0})},
         {0x112233, kW, kK, kR, kG, kB}},
    };
}

// Decodes each depth's file; the 8-bit case stored with height -2 must still report height 2.
TEST(DrawingCodec, EveryDepthReadsToTheSamePixels) {
    for (const DepthCase& c : everyDepth()) {
        SCOPED_TRACE(c.name);
        auto decoded = decodeBmp(makeBmp(c.spec));
        EXPECT_EQ(pixelsOf(decoded), c.expected);
        if (decoded) {
            EXPECT_EQ(decoded->width, 3);
            EXPECT_EQ(decoded->height, 2);
            EXPECT_EQ(decoded->format.bitsPerPixel, c.spec.bits);
        }
    }
}

// After one pixel changes, each picture goes through compressDrawing and decodeStoredDrawing and
// must come back in the format it was loaded with, not a fixed depth.
TEST(DrawingCodec, ADrawingLoadedAndDrawnOnIsSavedAtItsOwnDepth) {
    for (const DepthCase& c : everyDepth()) {
        SCOPED_TRACE(c.name);
        auto loaded = decodeBmp(makeBmp(c.spec));
        ASSERT_TRUE(loaded.ok());
        // Drawn on with a colour the picture can hold.
        Bitmap drawing = *loaded;
        // expected[5] is the bottom-right colour, already in the picture and so in any colour
        // table; at(0, 0) is the first pixel of the top-first list, hence expected[0] changes.
        drawing.at(0, 0) = c.expected[5];
        std::vector<Rgb> expected = c.expected;
        expected[0] = c.expected[5];

        auto saved = decodeStoredDrawing(compressDrawing(drawing).value());
        ASSERT_TRUE(saved.ok()) << saved.error().message;
        EXPECT_EQ(saved->format, loaded->format);  // depth, colour table and masks
        EXPECT_EQ(saved->pixels, expected);
    }
    // A colour the table lacks is added while it has room (4 of 16 entries used); in a full
    // table (2 of 2) it is saved as its nearest entry, as a drawing on such a picture shows it.
    auto fourColours = decodeBmp(makeBmp(everyDepth()[1].spec));
    ASSERT_TRUE(fourColours.ok());
    fourColours->at(0, 0) = 0x123456;
    auto added = decodeStoredDrawing(compressDrawing(*fourColours).value());
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(added->format.bitsPerPixel, 4);
    // The new colour is appended after the four entries, so existing indices, and with them all
    // other pixels, keep their colours.
    EXPECT_EQ(added->format.palette, (std::vector<Rgb>{kK, kR, kG, kB, 0x123456}));
    EXPECT_EQ(added->pixels, fourColours->pixels);
    auto twoColours = decodeBmp(makeBmp(everyDepth()[0].spec));
    ASSERT_TRUE(twoColours.ok());
    // Reddish 0xE01010 is nearer red than white, and pale 0xF0F0E0 nearer white, as the checks
    // below expect.
    twoColours->at(0, 0) = 0xE01010;
    twoColours->at(1, 0) = 0xF0F0E0;
    auto nearest = decodeStoredDrawing(compressDrawing(*twoColours).value());
    ASSERT_TRUE(nearest.ok());
    EXPECT_EQ(nearest->format.bitsPerPixel, 1);
    EXPECT_EQ(nearest->at(0, 0), kR);
    EXPECT_EQ(nearest->at(1, 0), kW);
    // A fresh overlay is saved at 24 bits.
    EXPECT_EQ(decodeStoredDrawing(compressDrawing(Bitmap::white(4, 4)).value())->format,
              PixelFormat{});
}

TEST(DrawingCodec, MasksThatShareBitsOrAreNotOneRunAreRefused) {
    // 0xFC00 and 0x07E0 both hold bit 10; 0x05E0 is bits 5 to 8 and 10, with bit 9 missing, so it
    // is not one run.
    for (const std::vector<std::uint32_t>& masks : std::vector<std::vector<std::uint32_t>>{
             {0xFC00, 0x07E0, 0x001F}, {0xF800, 0x05E0, 0x001F}}) {
        // 1 x 1 at 16 bits: two pixel bytes padded to a 4-byte row.
        BmpSpec spec{1, 1, 16, 3, {}, masks, bytes({0, 0, 0, 0})};
        auto decoded = decodeBmp(makeBmp(spec));
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().message, "máscaras de cor do BMP inválidas");
    }
}

TEST(DrawingCodec, StoredDrawingIsAZlibStreamThatZlibItselfInflates) {
    Bitmap drawing = Bitmap::white(5, 3);  // 15-byte rows: padding on every row
    drawing.at(0, 0) = kR;
    drawing.at(4, 0) = kG;
    drawing.at(2, 1) = 0x123456;
    drawing.at(4, 2) = kB;
    auto stored = compressDrawing(drawing);
    ASSERT_TRUE(stored.ok());
    // RFC 1950 header: deflate with a 32 KiB window, check bits valid, no preset dictionary.
    ASSERT_GE(stored->size(), 2u);
    const auto cmf = static_cast<unsigned char>((*stored)[0]);
    const auto flg = static_cast<unsigned char>((*stored)[1]);
    EXPECT_EQ(cmf, 0x78);
    EXPECT_EQ((cmf * 256 + flg) % 31, 0);
    EXPECT_EQ(flg & 0x20, 0);
    // zlib's own one-shot reader, as any reader of the table would use.
    std::string viaZlib(14 + 40 + 16 * 3, '\0');
    uLongf viaZlibSize = viaZlib.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(viaZlib.data()), &viaZlibSize,
                         reinterpret_cast<const Bytef*>(stored->data()), stored->size()),
              Z_OK);
    EXPECT_EQ(viaZlibSize, viaZlib.size());
    std::string bmp;
    // The project's own inflate must give the very bytes zlib gave.
    ASSERT_TRUE(common::inflateZlib(*stored, bmp).ok());
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Offset 2 is the file-size field, which must equal the inflated length.
    EXPECT_EQ(common::readInt32LE(bmp, 2), static_cast<std::int32_t>(bmp.size()));
    EXPECT_EQ(common::readInt32LE(bmp, 22), 3);  // positive height: bottom row first
    EXPECT_EQ(bmp.size(), 14u + 40u + 16u * 3u);
    EXPECT_EQ(bmp, viaZlib);

    auto back = decodeStoredDrawing(*stored);
    EXPECT_EQ(pixelsOf(back), drawing.pixels);
    EXPECT_EQ(back->transparentColour(), kW);
}

TEST(DrawingCodec, DamagedValuesAreRefusedBeforeAllocating) {
    // Every header gets 16 zero bytes of rows whatever its declared size, so only the damaged
    // value differs between cases.
    auto header = [](std::int32_t width, std::int32_t height, std::uint16_t bits) {
        return makeBmp({width, height, bits, 0, {}, {}, std::string(16, '\0')});
    };
    // 100 x 100 at 24 bits needs 300-byte rows, 30 000 bytes in all, but only 100 follow.
    std::string truncated = makeBmp({100, 100, 24, 0, {}, {}, std::string(100, '\0')});
    std::string bigFileSize = header(1, 1, 24);
    // Byte 2 is the low byte of the size field: the true 70 (0x46) becomes 127 (0x7F).
    bigFileSize[2] = '\x7F';  // the file header claims more bytes than there are
    // No colours-used count at 8 bits means 256 table entries, which are not there.
    std::string pastPalette = makeBmp({2, 1, 8, 0, {}, {}, std::string(4, '\0')});
    // The large cases would need 100 000 rows of 300 000 bytes at 24 bits, or of 12 500 bytes at 1
    // bit, far beyond the 16 bytes given.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"signature only", "BM"},
        {"garbage", std::string(200, '\x5A')},
        {"zero by zero", header(0, 0, 24)},
        {"100 000 by 100 000", header(100000, 100000, 24)},
        {"100 000 by 100 000 at 1 bit", header(100000, 100000, 1)},
        {"rows past the end", truncated},
        {"file size over the length", bigFileSize},
        {"2-bit", header(1, 1, 2)},
        {"run-length compressed", makeBmp({1, 1, 8, 1, {kW}, {}, std::string(4, '\0')})},
        {"colour table past the end", pastPalette},
        {"negative width", header(-4, 2, 24)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        auto decoded = decodeBmp(file);
        ASSERT_FALSE(decoded.ok());
        // Every damaged input is classed as a format error and carries a message, not just a
        // refusal.
        EXPECT_EQ(decoded.error().code, common::ErrorCode::kFormat);
        EXPECT_FALSE(decoded.error().message.empty());
    }
}

TEST(DrawingCodec, DamagedStoredValuesAreRefused) {
    // The truncated case keeps 20 bytes of a longer stream; the cap case inflates to one zero byte
    // more than kMaxInflatedDrawingBytes yet is small compressed; the last is a well-formed header
    // with no rows behind its size.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty blob", ""},
        {"not zlib", "this is not a zlib stream"},
        {"truncated stream", common::deflateZlib(std::string(5000, 'x')).substr(0, 20)},
        {"inflates past the cap",
         common::deflateZlib(std::string(kMaxInflatedDrawingBytes + 1, '\0'))},
        {"zlib of garbage", common::deflateZlib("BM garbage that is no bitmap")},
        {"zlib of a huge header",
         common::deflateZlib(makeBmp({100000, 100000, 32, 0, {}, {}, ""}))},
    };
    for (const auto& [name, stored] : cases) {
        SCOPED_TRACE(name);
        auto decoded = decodeStoredDrawing(stored);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().code, common::ErrorCode::kFormat);
    }
}

// compressDrawing refuses an empty picture, one over the pixel cap, and one with fewer pixels than
// width times height; at 1 732 x 1 732 the rows are 5 196 bytes, 8 999 472 bytes of pixels.
TEST(DrawingCodec, PicturesThatCouldNotBeReadBackAreNotStored) {
    EXPECT_FALSE(compressDrawing(Bitmap::white(0, 0)).ok());
    EXPECT_FALSE(compressDrawing(Bitmap::white(3001, 3000)).ok());  // over the pixel cap
    Bitmap wrongSize = Bitmap::white(4, 4);
    wrongSize.pixels.pop_back();
    EXPECT_FALSE(compressDrawing(wrongSize).ok());
    // The largest overlay the cap allows: 24-bit rows of 1 732 pixels, 1 732 rows.
    EXPECT_TRUE(compressDrawing(Bitmap::white(1732, 1732)).ok());
}

// Reads four bytes high byte first, PNG's order: 00 00 00 0D gives 13.
std::uint32_t be32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

TEST(DrawingCodec, PngExportHoldsThePixelsWithWhiteTransparent) {
    Bitmap drawing = Bitmap::white(3, 2);
    drawing.at(1, 0) = kR;
    drawing.at(2, 1) = 0x0A0B0C;
    const std::string png = encodePng(drawing);
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::vector<std::string> types;
    std::string idat, ihdr, trns;
    // Walks the chunks after the 8-byte signature; each has a 4-byte length, a 4-byte type, its
    // data and a 4-byte CRC, 12 bytes beyond the data.
    for (std::size_t at = 8; at < png.size();) {
        ASSERT_LE(at + 12, png.size());
        const std::uint32_t length = be32(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
        // The CRC covers type and data but not the length.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), 4 + length);
        EXPECT_EQ(be32(png, at + 8 + length), crc) << type;
        types.push_back(type);
        if (type == "IHDR") ihdr = data;
        if (type == "tRNS") trns = data;
        // Image data may be split over several IDAT chunks, so they are joined before inflating.
        if (type == "IDAT") idat += data;
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(be32(ihdr, 0), 3u);
    EXPECT_EQ(be32(ihdr, 4), 2u);
    // Bit depth 8, colour type 2 (RGB), and compression, filter and interlace all 0.
    EXPECT_EQ(ihdr.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
    // For RGB the tRNS chunk holds one 16-bit sample per channel; 0x00FF three times marks white
    // as transparent.
    EXPECT_EQ(trns, std::string("\0\xFF\0\xFF\0\xFF", 6));
    std::string raw;
    ASSERT_TRUE(common::inflateZlib(idat, raw).ok());
    // Each 3-pixel row is a filter byte 0 then 9 RGB bytes, 10 bytes a row: white, red, white,
    // then white, white, 0x0A0B0C.
    EXPECT_EQ(raw, std::string("\0\xFF\xFF\xFF\xFF\0\0\xFF\xFF\xFF"
                               "\0\xFF\xFF\xFF\xFF\xFF\xFF\x0A\x0B\x0C",
                               20));
}

}  // namespace
}  // namespace vellumark::annotations
