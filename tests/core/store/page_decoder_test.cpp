/*
 * Checks page decoding. Decripta fills PaginaNormal and PaginaAcertada from stored bytes. It
 * expands blank-run bytes only when the compression flag is set, and it turns carriage-control
 * first characters into spacing unless orig is set. Past kMaxDecodedPageBytes it fails and leaves
 * both outputs empty. decodePageText must give exactly PaginaAcertada for every flag combination
 * while reusing its out and scratch buffers. Text written by appendWithBlankRuns must read the
 * same under the decoder and under screenExpand, whose rule differs only for 0x80.
 */
#include "core/store/page_decoder.h"

#include <gtest/gtest.h>

#include "core/store/blank_runs.h"

namespace vellumark::store {
namespace {

// Builds a fresh DecodedPage on each call and drops Decripta's success result, so tests that need
// that result call Decripta directly.
DecodedPage decode(std::string_view bytes, bool blanks, bool cc, bool orig) {
    DecodedPage page;
    Decripta(bytes, blanks, cc, orig, page);
    return page;
}

// The screen's reading of blank runs: 0x80 takes its count from the next byte (0 = 256).
std::string screenExpand(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        // A 0x80 that is the last byte has no count after it, so it falls through to the final
        // branch and is copied unchanged.
        if (b == 0x80 && i + 1 < bytes.size()) {
            auto n = static_cast<unsigned char>(bytes[++i]);
            out.append(n == 0 ? 256 : n, ' ');
        } else if (b > 0x80) {
            // Bytes 0x81 to 0xFF stand for 1 to 127 blanks; for example, 0x85 gives 5.
            out.append(b - 0x80, ' ');
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

// The decoder reads a lone 0x80 as 128 blanks, unlike screenExpand. With the flag off, every byte
// passes through untouched, run bytes included.
TEST(Decripta, BlankRunsFollowTheCompressionFlag) {
    struct Case {
        std::string bytes;
        bool blanks;
        std::string expected;
    } cases[] = {
        {"\x85"
         "A",
         true, "     A"},
        {"\x80", true, std::string(128, ' ')},
        {"\xFF"
         "x\x81",
         true, std::string(127, ' ') + "x "},
        {"\x85"
         "A\x80",
         false,
         "\x85"
         "A\x80"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        DecodedPage page = decode(c.bytes, c.blanks, false, false);
        // Without carriage control, both outputs are the same text.
        EXPECT_EQ(page.PaginaAcertada, c.expected);
        EXPECT_EQ(page.PaginaNormal, c.expected);
    }
}

// Traced from the expected text: each control character becomes a space, and '1' adds no line. '0'
// puts one empty line before its line, '-' leaves one empty line between its line and the next,
// and PaginaNormal keeps the page as stored.
TEST(Decripta, CarriageControlBecomesBlankLines) {
    std::string page = "1AAA\r\n0BBB\r\n-CCC\r\n DDD\r\n";
    DecodedPage decoded = decode(page, true, true, false);
    EXPECT_EQ(decoded.PaginaNormal, page);
    EXPECT_EQ(decoded.PaginaAcertada, " AAA\r\n\r\n BBB\r\n CCC\r\n\r\n DDD\r\n");
}

TEST(Decripta, CarriageControlEdgeCases) {
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {" AAA\r\n-BBB\r\n", " AAA\r\n BBB\r\n"},              // "-" on the last line adds nothing
        {" AAA\r\n\r\n0BBB\r\n", " AAA\r\n\r\n\r\n BBB\r\n"},  // an empty line has no control
        {"+AAA\r\n9BBB\r\n", " AAA\r\n BBB\r\n"},              // other characters change no count
        {"", " "},
        {"1", " "},
        {"\x82"
         "X\r\n0\x81Y\r\n",
         "  X\r\n\r\n  Y\r\n"},  // runs expand before conversion
    };
    // An empty page and a page holding only "1" both come out as a single space. In the last case,
    // 0x82 expands to two blanks first, so the first blank is read as the control character and "
    // X" is kept; "0" followed by 0x81 and Y becomes an empty line plus "  Y".
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.bytes, true, true, false).PaginaAcertada, c.expected) << c.bytes;
    }
}

// With orig set, the control characters stay even when carriage control is on, so both outputs
// equal the stored page.
TEST(Decripta, OrigKeepsTheControlCharacters) {
    std::string page = "1AAA\r\n0BBB\r\n";
    DecodedPage decoded = decode(page, true, true, true);
    EXPECT_EQ(decoded.PaginaAcertada, page);
    EXPECT_EQ(decoded.PaginaNormal, page);
}

TEST(Decripta, PageTextAloneEqualsTheDecodedPage) {
    const std::string pages[] = {"",
                                 "1A\x83"
                                 "B\r\n-C\r\n0D\r\n",
                                 "A\x80"
                                 "B\xFF\r\n\r\n",
                                 "\r\n0\r\n"};
    std::string out, scratch;
    for (const std::string& page : pages) {
        // Bit 0 of flags is blanks, bit 1 is cc and bit 2 is orig. out and scratch are shared
        // across all pages and flags, so leftovers from a longer earlier result would show up as a
        // mismatch.
        for (int flags = 0; flags < 8; ++flags) {
            const bool blanks = flags & 1, cc = flags & 2, orig = flags & 4;
            ASSERT_TRUE(decodePageText(page, blanks, cc, orig, out, scratch));
            EXPECT_EQ(out, decode(page, blanks, cc, orig).PaginaAcertada) << page << flags;
        }
    }
}

TEST(Decripta, RunsExpandWhereverTheyFallInTheText) {
    // Plain text is copied in whole words: a run byte at every offset of a stretch longer
    // than two words, alone and beside another, of every width class.
    const std::string plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    for (const std::string runs : {"\x81", "\xFF", "\x80", "\x83\x81", "\x90\x80"}) {
        std::string blanks;
        for (char run : runs) {
            const auto b = static_cast<unsigned char>(run);
            // Expected blanks follow the decoder's rule; for example, 0x90 followed by 0x80 gives
            // 16 + 128 = 144 blanks.
            blanks.append(b == 0x80 ? 128 : b - 0x80, ' ');
        }
        // at runs from 0 to 40 inclusive, so the run also lands before the first and after the
        // last plain character.
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string bytes = plain.substr(0, at) + runs + plain.substr(at);
            const std::string expected = plain.substr(0, at) + blanks + plain.substr(at);
            std::string out, scratch;
            ASSERT_TRUE(decodePageText(bytes, true, false, false, out, scratch));
            EXPECT_EQ(out, expected) << at;
        }
    }
}

TEST(Decripta, APageExpandingPastTheBudgetFails) {
    // A little over the budget once every run byte stands for 127 blanks.
    const std::string runs(kMaxDecodedPageBytes / 127 + 1, '\xFF');
    DecodedPage page;
    // A stale value proves that a failed decode clears earlier content instead of leaving it.
    page.PaginaNormal = "old";
    EXPECT_FALSE(Decripta(runs, true, false, false, page));
    EXPECT_TRUE(page.PaginaNormal.empty());
    EXPECT_TRUE(page.PaginaAcertada.empty());
    std::string out, scratch;
    // The failure holds with carriage control on as well, and out is left empty.
    EXPECT_FALSE(decodePageText(runs, true, true, false, out, scratch));
    EXPECT_TRUE(out.empty());
    // Just at the budget still decodes.
    const std::string fits(kMaxDecodedPageBytes / 128, '\x80');
    EXPECT_TRUE(decodePageText(fits, true, false, false, out, scratch));
    // kMaxDecodedPageBytes / 128 bytes of 0x80 give at most kMaxDecodedPageBytes blanks, and out
    // holds only this page after the earlier failed call.
    EXPECT_EQ(out.size(), fits.size() * 128);
    EXPECT_EQ(decodedPageBudgetMessage(7),
              "Página 7 grande demais: o texto decodificado passa de 64 MB.");
}

// Blank counts sit around 127/128 and 255/256, where a single run byte no longer covers the run.
// The stored text must hold no 0x80, since the decoder takes it as 128 blanks while the screen
// takes the count from the next byte; only without it do the two readings agree.
TEST(BlankRuns, WrittenRunsReadTheSameUnderBothRules) {
    for (std::size_t blanks : {0u, 1u, 2u, 126u, 127u, 128u, 129u, 254u, 255u, 256u, 300u, 1000u}) {
        std::string line = "A" + std::string(blanks, ' ') + "B" + std::string(blanks, ' ');
        std::string stored;
        appendWithBlankRuns(line, stored);
        EXPECT_EQ(stored.find('\x80'), std::string::npos) << blanks;
        EXPECT_EQ(decode(stored, true, false, false).PaginaAcertada, line) << blanks;
        EXPECT_EQ(screenExpand(stored), line) << blanks;
        // From two blanks on, runs take fewer bytes than the blanks they replace.
        if (blanks >= 2) {
            EXPECT_LT(stored.size(), line.size());
        }
    }
}

// foldToAscii rewrites the line in place and returns how many bytes it changed, here 4. Afterwards
// no byte at or above 0x80 remains for a compressed page's decoder to read as blanks.
TEST(BlankRuns, HighBytesAreFoldedForCompressedPages) {
    std::string line = "A\xC7\xE3O \xA0\x80";  // "AÇãO", no-break space, euro sign
    EXPECT_EQ(foldToAscii(line), 4u);
    EXPECT_EQ(line, "ACaO  ?");
}

}  // namespace
}  // namespace vellumark::store
