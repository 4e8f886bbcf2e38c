/*
 * Converts BMP files to Bitmaps and back. decodeBmp checks the magic bytes and the declared size,
 * and lets readLayout parse and validate the header. It then checks that the pixel offset and all
 * rows fit in the file, reads the colour table with readPalette, and converts each row to Rgb,
 * using Channel for the bit-field depths. encodeBmp goes the other way: savedDepth picks the
 * depth, colourTable builds the table for 8 bits or less, PaletteIndex maps each pixel to an
 * entry, and Channel::bitsFor packs 16-bit pixels. The depth, table and 16-bit masks that decoding
 * records are what encoding reuses.
 */
#include "core/annotations/bmp_file.h"

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/common/byte_reader.h"

namespace vellumark::annotations {

namespace {

// These are the sizes of the file header, the info header (whose first field, at offset 14, is its
// own length) and the older core header.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kCoreHeaderBytes = 12;
// These are the info header's compression codes: plain rows, and rows whose colours are given by
// masks after the header.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

common::Error damaged(const std::string& reason) {
    return common::makeError(common::ErrorCode::kFormat, reason);
}

// Little-endian, like every BMP field. The offset test comes first so that size - offset cannot
// wrap when the offset is past the end.
std::optional<std::uint16_t> readUint16(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// Reuses the signed reader and keeps its bits, so the bytes FF FF FF FF read as 4294967295, not
// -1.
std::optional<std::uint32_t> readUint32(std::string_view bytes, std::size_t offset) {
    auto value = common::readInt32LE(bytes, offset);
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

void appendUint16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void appendUint32(std::string& out, std::uint32_t value) {
    common::appendInt32LE(out, static_cast<std::int32_t>(value));
}

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    // A zero mask leaves shift and maximum at 0, so the channel reads every pixel as 0 and bitsFor
    // yields 0.
    explicit Channel(std::uint32_t m) : mask(m) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        maximum = mask >> shift;
    }
    // The 5-bit green of 5-5-5 has mask 0x03E0, shift 5 and maximum 31. A pixel 0x0200 holds 16
    // there and reads as 16 * 255 / 31 = 131.
    std::uint32_t operator()(std::uint32_t pixel) const {
        if (maximum == 0) return 0;
        return ((pixel & mask) >> shift) * 255u / maximum;
    }
    // The smallest channel value that reads back as `level` (0..255).
    std::uint32_t bitsFor(std::uint32_t level) const {
        // Rounds level * maximum / 255 up, the inverse of the read's rounding down. With maximum
        // 31, level 131 gives (4061 + 254) / 255 = 16, which reads back as 131. A level between
        // two steps, such as 128, also gives 16 and comes back as 131.
        const std::uint64_t value = (std::uint64_t{level} * maximum + 254) / 255;
        return static_cast<std::uint32_t>(value << shift) & mask;
    }
};

// Each mask's bits in one run, and no bit in two masks, as the format requires: a pixel then
// reads to one colour and that colour writes back to the same pixel.
bool validMasks(const std::array<std::uint32_t, 3>& masks) {
    for (std::uint32_t mask : masks) {
        // A zero mask is allowed; that channel reads as 0.
        if (mask == 0) continue;
        // Shifting the mask down to bit 0 and adding 1 gives a power of two only for one unbroken
        // run: 0x03E0 gives 0x1F + 1 = 0x20, while 0x0500 gives 5 + 1 = 6. The 64-bit sum keeps
        // 0xFFFFFFFF + 1 from wrapping.
        const std::uint64_t run = (std::uint64_t{mask} >> std::countr_zero(mask)) + 1;
        if ((run & (run - 1)) != 0) return false;
    }
    return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
}

// Holds what readLayout gathers and decodeBmp needs to find and convert the rows. The colour table
// starts right after `headerBytes`.
struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive here
    bool topDown = false;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = kBiRgb;
    std::size_t headerBytes = 0;
    // Core headers store table entries as 3 bytes, info headers as 4.
    std::size_t paletteEntryBytes = 4;
    // Zero means a full table of 2^bitsPerPixel entries.
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue
};

// Picks the header kind by its declared length: 12 is the core header, and 40 up to 124 covers the
// info header and its longer versions, whose first fields are laid out alike.
common::Result<Layout> readLayout(std::string_view file) {
    Layout layout;
    auto headerBytes = readUint32(file, kFileHeaderBytes);
    if (!headerBytes) return damaged("cabeçalho BMP incompleto");
    layout.headerBytes = *headerBytes;
    // Core fields are unsigned 16-bit, so a core picture is always bottom first and its sizes are
    // never negative.
    if (layout.headerBytes == kCoreHeaderBytes) {
        auto width = readUint16(file, 18), height = readUint16(file, 20);
        auto bits = readUint16(file, 24);
        if (!width || !height || !bits) return damaged("cabeçalho BMP incompleto");
        layout.width = *width;
        layout.height = *height;
        layout.bitsPerPixel = *bits;
        layout.paletteEntryBytes = 3;
    } else if (layout.headerBytes >= kInfoHeaderBytes && layout.headerBytes <= 124) {
        auto width = common::readInt32LE(file, 18), height = common::readInt32LE(file, 22);
        auto bits = readUint16(file, 28);
        auto compression = readUint32(file, 30), used = readUint32(file, 46);
        if (!width || !height || !bits || !compression || !used)
            return damaged("cabeçalho BMP incompleto");
        layout.width = *width;
        layout.height = *height;
        // A negative height marks rows stored top first. It is made positive so every later size
        // computation uses one sign; a negative width is left as is and refused below.
        if (layout.height < 0) {
            layout.topDown = true;
            layout.height = -layout.height;
        }
        layout.bitsPerPixel = *bits;
        layout.compression = *compression;
        layout.coloursUsed = *used;
    } else {
        return damaged("cabeçalho BMP desconhecido");
    }
    // Any other depth, such as 0 or 2, is refused before any size is computed from it.
    switch (layout.bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return damaged("profundidade de cor de BMP não suportada: " +
                           std::to_string(layout.bitsPerPixel) + " bits");
    }
    // Masks apply only at 16 and 32 bits. At other depths the bit-field code falls to the next
    // test and is refused as unsupported compression.
    if (layout.compression == kBiBitfields &&
        (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32)) {
        // The masks follow a 40-byte header and lie inside the longer ones, at the same place.
        for (std::size_t i = 0; i < 3; ++i) {
            auto mask = readUint32(file, kFileHeaderBytes + kInfoHeaderBytes + 4 * i);
            if (!mask) return damaged("cabeçalho BMP incompleto");
            layout.masks[i] = *mask;
        }
    } else if (layout.compression != kBiRgb) {
        return damaged("compressão de BMP não suportada");
    } else if (layout.bitsPerPixel == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F};
    } else {
        layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    if (!validMasks(layout.masks)) return damaged("máscaras de cor do BMP inválidas");
    // Checks the width too, so a negative info-header width is refused.
    if (layout.width <= 0 || layout.height <= 0) return damaged("BMP sem pixels");
    if (static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height) >
        kMaxDrawingPixels) {
        return damaged("BMP grande demais");
    }
    return layout;
}

// Only depths of 8 bits or less have a table; deeper pictures get an empty one. Entries are stored
// blue, green, red, so byte(2), byte(1) and byte(0) rebuild 0xRRGGBB.
common::Result<std::vector<Rgb>> readPalette(std::string_view file, const Layout& layout) {
    std::vector<Rgb> palette;
    if (layout.bitsPerPixel > 8) return palette;
    std::uint64_t entries = std::uint64_t{1} << layout.bitsPerPixel;
    // A declared count is capped at the depth's maximum: at 8 bits, 16 used reads 16 entries,
    // while 300 used reads 256.
    if (layout.coloursUsed != 0 && layout.coloursUsed < entries) entries = layout.coloursUsed;
    std::uint64_t start = kFileHeaderBytes + layout.headerBytes;
    // The whole table must lie inside the file before any entry is read.
    if (start + entries * layout.paletteEntryBytes > file.size()) {
        return damaged("tabela de cores do BMP além do fim do arquivo");
    }
    palette.reserve(static_cast<std::size_t>(entries));
    for (std::uint64_t i = 0; i < entries; ++i) {
        std::size_t at = static_cast<std::size_t>(start + i * layout.paletteEntryBytes);
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(file[at + k]); };
        palette.push_back(static_cast<Rgb>(byte(2)) << 16 | static_cast<Rgb>(byte(1)) << 8 |
                          byte(0));
    }
    return palette;
}

// The depth a picture is saved with: its own, or 24 for one that names no BMP depth.
std::uint16_t savedDepth(std::uint16_t bits) {
    // 24 itself falls to the default branch and comes back unchanged.
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 32:
            return bits;
        default:
            return 24;
    }
}

// The picture's own colour table, so a loaded drawing is saved with the table it came with,
// and the colours it lacks while it has room.
std::vector<Rgb> colourTable(const Bitmap& bitmap, std::uint16_t bits) {
    // At 4 bits the table holds at most 16 entries. The loaded table comes first, cut to that
    // size, so its indices stay the same. Pixel colours are then added in row order, top row
    // first, each once, until the table is full. Colours left out are mapped to their nearest
    // entry by PaletteIndex.
    const std::size_t entries = std::size_t{1} << bits;
    std::vector<Rgb> table = bitmap.format.palette;
    if (table.size() > entries) table.resize(entries);
    std::unordered_set<Rgb> known(table.begin(), table.end());
    Rgb last = 0xFFFFFFFF;  // no colour: the top byte is unused
    for (Rgb c : bitmap.pixels) {
        if (table.size() == entries) break;
        // Skipping a repeat of the previous pixel avoids a hash lookup for every pixel of a long
        // run.
        if (c == last) continue;
        last = c;
        if (known.insert(c).second) table.push_back(c);
    }
    return table;
}

// Each colour's entry in a colour table: its own, else the nearest one.
class PaletteIndex {
  public:
    // Holds a reference, so the table must outlive the index; encodeBmp keeps both in the same
    // scope.
    explicit PaletteIndex(const std::vector<Rgb>& palette) : palette_(palette) {}
    unsigned operator()(Rgb colour) {
        // Runs of one colour (white, mostly) ask once.
        if (colour == last_) return lastIndex_;
        last_ = colour;
        lastIndex_ = lookUp(colour);
        return lastIndex_;
    }

  private:
    // Both exact and nearest matches are remembered in found_, so each distinct colour searches
    // the table once. On a tie the lower index wins, since only a strictly smaller distance
    // replaces the best.
    unsigned lookUp(Rgb colour) {
        if (auto known = found_.find(colour); known != found_.end()) return known->second;
        unsigned best = 0;
        std::uint32_t bestDistance = UINT32_MAX;
        for (unsigned i = 0; i < palette_.size(); ++i) {
            const std::uint32_t d = distance(colour, palette_[i]);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        found_.emplace(colour, best);
        return best;
    }
    // Squared distance over the three 8-bit channels, at most 3 * 255 * 255 = 195075. Comparing
    // needs no square root.
    static std::uint32_t distance(Rgb a, Rgb b) {
        std::uint32_t sum = 0;
        for (int shift : {0, 8, 16}) {
            const int d =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            sum += static_cast<std::uint32_t>(d * d);
        }
        return sum;
    }
    const std::vector<Rgb>& palette_;
    std::unordered_map<Rgb, unsigned> found_;
    Rgb last_ = 0xFFFFFFFF;  // no colour: the top byte is unused
    unsigned lastIndex_ = 0;
};

}  // namespace

common::Result<std::string> encodeBmp(const Bitmap& bitmap) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(bitmap.width > 0 ? bitmap.width : 0) *
                                 static_cast<std::uint64_t>(bitmap.height > 0 ? bitmap.height : 0);
    // Negative sizes count as 0 and fail the empty test. The pixel vector must hold exactly width
    // * height entries.
    if (pixels == 0 || pixels > kMaxDrawingPixels || bitmap.pixels.size() != pixels) {
        return common::makeError(common::ErrorCode::kInvalidArgument,
                                 "desenho vazio ou grande demais");
    }
    const std::uint16_t bits = savedDepth(bitmap.format.bitsPerPixel);
    // Depths of 8 bits or less need a colour table; deeper ones write colours directly.
    const std::vector<Rgb> palette = bits <= 8 ? colourTable(bitmap, bits) : std::vector<Rgb>{};
    // 16 bits keep their masks, written after the header unless they are the default 5-5-5.
    constexpr std::array<std::uint32_t, 3> k555{0x7C00, 0x03E0, 0x001F};
    // Masks the format rules out fall back to 5-5-5, so an invalid set is never written.
    const std::array<std::uint32_t, 3> masks =
        validMasks(bitmap.format.masks) ? bitmap.format.masks : k555;
    // Only 16 bits uses masks when writing. 32 bits is always written uncompressed, as blue,
    // green, red and a zero byte.
    const bool bitFields = bits == 16 && masks != k555;
    const std::size_t width = static_cast<std::size_t>(bitmap.width);
    // Each row is padded to a multiple of 4 bytes: 10 pixels at 24 bits take (240 + 31) / 32 * 4 =
    // 32 bytes, and 10 at 1 bit take 4.
    const std::size_t stride = (width * bits + 31) / 32 * 4;
    const std::size_t imageBytes = stride * static_cast<std::size_t>(bitmap.height);
    // Pixel data starts after both headers, 4 bytes per table entry and the 12 bytes of masks: 8
    // bits with a full table gives 14 + 40 + 1024 = 1078.
    const std::size_t offset =
        kFileHeaderBytes + kInfoHeaderBytes + 4 * palette.size() + (bitFields ? 12 : 0);
    std::string out;
    out.reserve(offset + imageBytes);
    out += "BM";
    appendUint32(out, static_cast<std::uint32_t>(offset + imageBytes));
    appendUint32(out, 0);  // two reserved 16-bit zeros
    appendUint32(out, static_cast<std::uint32_t>(offset));
    appendUint32(out, kInfoHeaderBytes);
    common::appendInt32LE(out, bitmap.width);
    common::appendInt32LE(out, bitmap.height);  // positive: bottom row first
    appendUint16(out, 1);                       // planes
    appendUint16(out, bits);
    appendUint32(out, bitFields ? kBiBitfields : kBiRgb);
    appendUint32(out, static_cast<std::uint32_t>(imageBytes));
    appendUint32(out, 3780);  // 96 pixels per inch
    appendUint32(out, 3780);
    // Writes the number of table entries, so a reader does not assume 2^bits. The zero after it
    // marks every colour as important.
    appendUint32(out, static_cast<std::uint32_t>(palette.size()));
    appendUint32(out, 0);
    if (bitFields) {
        for (std::uint32_t mask : masks) appendUint32(out, mask);
    }
    for (Rgb colour : palette) appendUint32(out, colour & 0xFFFFFF);  // blue, green, red, 0
    // Filled in place: a full page is millions of bytes, too many for one push_back each.
    out.resize(offset + imageBytes, '\0');
    // The resize zero-fills the rows, which the |= packing below and the spare byte of 32-bit
    // pixels rely on.
    auto* row = reinterpret_cast<unsigned char*>(out.data() + offset);
    PaletteIndex index(palette);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    // y runs from the bottom row up while `row` moves forward through the file, giving the
    // bottom-first order the positive height declares.
    for (std::int32_t y = bitmap.height - 1; y >= 0; --y, row += stride) {
        const Rgb* source = bitmap.pixels.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            const Rgb c = source[x];
            switch (bits) {
                case 1:
                case 4:
                case 8: {
                    const std::size_t bit = x * bits;
                    // The leftmost pixel takes the highest bits of its byte: at 4 bits, pixel 0
                    // shifts by 8 - 4 - 0 = 4 and pixel 1 by 8 - 4 - 4 = 0.
                    row[bit / 8] |= static_cast<unsigned char>(index(c) << (8 - bits - bit % 8));
                    break;
                }
                case 16: {
                    // Each 8-bit channel is scaled down to its mask's width, and the 16-bit value
                    // is stored low byte first.
                    const std::uint32_t value = red.bitsFor((c >> 16) & 0xFF) |
                                                green.bitsFor((c >> 8) & 0xFF) |
                                                blue.bitsFor(c & 0xFF);
                    row[2 * x] = static_cast<unsigned char>(value & 0xFF);
                    row[2 * x + 1] = static_cast<unsigned char>(value >> 8);
                    break;
                }
                default: {  // 24 and 32: blue, green, red (and an unused byte)
                    unsigned char* p = row + x * (bits / 8);
                    p[0] = static_cast<unsigned char>(c & 0xFF);
                    p[1] = static_cast<unsigned char>((c >> 8) & 0xFF);
                    p[2] = static_cast<unsigned char>((c >> 16) & 0xFF);
                }
            }
        }
    }
    return out;
}

common::Result<Bitmap> decodeBmp(std::string_view file) {
    if (file.size() < kFileHeaderBytes || file.substr(0, 2) != "BM") {
        return damaged("não é um arquivo BMP");
    }
    auto fileSize = readUint32(file, 2), offset = readUint32(file, 10);
    if (!fileSize || !offset) return damaged("cabeçalho BMP incompleto");
    // A declared size larger than the data is refused; a smaller one is accepted.
    if (*fileSize > file.size()) return damaged("BMP menor que o tamanho declarado");
    auto layout = readLayout(file);
    if (!layout) return layout.error();
    const Layout& l = *layout;
    // Uses the same 4-byte row padding as encodeBmp, in 64 bits from the checked width.
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(l.width) * l.bitsPerPixel + 31) / 32 * 4;
    // The pixel data must start after the headers, and all `height` rows must end inside the file.
    // After that, rows are read without further bounds checks.
    if (*offset < kFileHeaderBytes + l.headerBytes ||
        *offset + stride * static_cast<std::uint64_t>(l.height) > file.size()) {
        return damaged("tamanho do BMP não confere com o arquivo");
    }
    auto palette = readPalette(file, l);
    if (!palette) return palette.error();

    Bitmap bitmap;
    bitmap.width = static_cast<std::int32_t>(l.width);
    bitmap.height = static_cast<std::int32_t>(l.height);
    bitmap.format.bitsPerPixel = l.bitsPerPixel;
    bitmap.format.palette = *palette;
    // Only 16 bits keeps its masks. A 32-bit bit-field picture becomes Rgb and is saved as plain
    // 32 bits.
    if (l.bitsPerPixel == 16) bitmap.format.masks = l.masks;
    // The product is at most kMaxDrawingPixels, as readLayout checked.
    bitmap.pixels.resize(static_cast<std::size_t>(l.width * l.height));
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
    for (std::int64_t row = 0; row < l.height; ++row) {
        const unsigned char* bytes =
            reinterpret_cast<const unsigned char*>(file.data()) + *offset + row * stride;
        // In a bottom-first file, file row 0 is the last bitmap row; top-first files keep their
        // order.
        const std::int32_t y = static_cast<std::int32_t>(l.topDown ? row : l.height - 1 - row);
        for (std::int32_t x = 0; x < bitmap.width; ++x) {
            Rgb colour = 0;
            switch (l.bitsPerPixel) {
                case 1:
                case 4:
                case 8: {
                    const std::size_t bit = static_cast<std::size_t>(x) * l.bitsPerPixel;
                    // Uses the same bit order as encodeBmp: the leftmost pixel sits in the highest
                    // bits.
                    const unsigned shift = 8 - l.bitsPerPixel - bit % 8;
                    const unsigned index = (bytes[bit / 8] >> shift) & ((1u << l.bitsPerPixel) - 1);
                    // An index past a short colour table is drawn black.
                    colour = index < palette->size() ? (*palette)[index] : 0;
                    break;
                }
                case 16:
                case 32: {
                    std::uint32_t value = 0;
                    const std::size_t bytesPerPixel = l.bitsPerPixel / 8;
                    // Pixels are read little-endian, then each channel is scaled to 0..255 through
                    // its mask. The default 32-bit masks ignore the top byte.
                    for (std::size_t k = 0; k < bytesPerPixel; ++k)
                        value |= static_cast<std::uint32_t>(bytes[x * bytesPerPixel + k])
                                 << (8 * k);
                    colour = red(value) << 16 | green(value) << 8 | blue(value);
                    break;
                }
                default: {  // 24
                    // 24-bit pixels are stored blue, green, red.
                    const unsigned char* p = bytes + static_cast<std::size_t>(x) * 3;
                    colour = static_cast<Rgb>(p[2]) << 16 | static_cast<Rgb>(p[1]) << 8 | p[0];
                }
            }
            bitmap.at(x, y) = colour;
        }
    }
    return bitmap;
}

}  // namespace vellumark::annotations
