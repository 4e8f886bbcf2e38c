#include "core/render/line_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vellumark::render {
namespace {

// Columns a byte can add to a line: a blank run at most 256, anything else one.
std::size_t widthAtMost(unsigned char byte, bool blankRuns) {
    if (!blankRuns || byte < 0x80) return 1;
    return byte == 0x80 ? 256 : byte - 0x80u;
}

// Columns all the bytes can add together, at most. Summed in blocks small enough for 16-bit
// sums, which the compiler vectorises eight to a register.
std::size_t columnsAtMost(std::string_view bytes, bool blankRuns) {
    if (!blankRuns) return bytes.size();
    constexpr std::size_t kBlock = 128;
    std::size_t columns = 0;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const std::size_t end = std::min(bytes.size(), at + kBlock);
        std::uint16_t sum = 0;
        for (std::size_t k = at; k < end; ++k) {
            const auto byte = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[k]));
            sum = static_cast<std::uint16_t>(
                sum + (byte < 0x80 ? 1 : (byte == 0x80 ? 256 : byte - 0x80)));
        }
        columns += sum;
    }
    return columns;
}

// Lines written to the page text per line end, at most: the line itself and the two blank
// lines carriage control may add, each padded to the report width, with its line end and mark.
constexpr std::size_t kPageTextPerLineEnd = 3 * (kReportLineWidth + 3);

bool fitsPageText(std::size_t columns, std::size_t lineEnds) {
    return columns + lineEnds * kPageTextPerLineEnd + kPageTextPerLineEnd <= kMaxPageTextBytes;
}

// The widest line, walking the bytes as the layout does: a line end starts a new line, a
// line feed does not, and a run's count byte is never a line end.
std::size_t widestLine(std::string_view bytes, bool blankRuns) {
    std::size_t widest = 0, width = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (byte == '\r') {
            widest = std::max(widest, width);
            width = 0;
        } else if (byte != '\n') {
            width += widthAtMost(byte, blankRuns);
            if (blankRuns && byte == 0x80) ++k;
        }
    }
    return std::max(widest, width);
}

// A line feed after text joins that text and what follows into one display line, so a
// piece could span it without standing whole in the bytes.
bool joinsTextAcrossLineFeed(std::string_view bytes) {
    // Byte-wide flags, so that the compiler vectorises sixteen to a register.
    std::uint8_t joins = 0;
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        const char before = bytes[k - 1];
        joins |=
            static_cast<std::uint8_t>((bytes[k] == '\n') & (before != '\r') & (before != '\n'));
    }
    return joins != 0;
}

}  // namespace

bool mayPassOutputBudget(std::string_view pageBytes, const DisplayLineOptions& options) {
    // A blocker may widen a line.
    if (options.blocker) return true;
    const bool blankRuns = options.comprimeBrancos;
    const std::size_t columns = columnsAtMost(pageBytes, blankRuns);
    // There are no more line ends than bytes; they are counted only when that matters.
    if (!fitsPageText(columns, pageBytes.size()) &&
        !fitsPageText(columns, static_cast<std::size_t>(
                                   std::count(pageBytes.begin(), pageBytes.end(), '\r')))) {
        return true;
    }
    // No line can be wider than all the columns together.
    if (columns <= kMaxDisplayLineWidth) return false;
    return widestLine(pageBytes, blankRuns) > kMaxDisplayLineWidth;
}

bool mayShowPiece(std::string_view pageBytes, const DisplayLineOptions& options,
                  std::string_view piece, const ByteFold* fold, std::string& scratch) {
    if (options.blocker || piece.empty()) return true;
    // A blank-free piece of a display line is a run of plain bytes of the page, taken as they
    // are: runs, padding and carriage control only add blanks.
    std::string_view bytes = pageBytes;
    if (fold != nullptr) {
        scratch.resize(pageBytes.size());
        std::transform(pageBytes.begin(), pageBytes.end(), scratch.begin(),
                       [fold](char c) { return (*fold)[static_cast<unsigned char>(c)]; });
        bytes = scratch;
    }
    if (memmem(bytes.data(), bytes.size(), piece.data(), piece.size()) != nullptr) return true;
    return joinsTextAcrossLineFeed(pageBytes);
}

}  // namespace vellumark::render
