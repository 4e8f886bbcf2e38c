/*
 * Tests low-level helpers: little-endian integer writing and reading, length-prefixed short
 * strings, zlib inflation with its error messages and size cap, the reusable PageInflater,
 * hex-packed text and PrivateDirectory. The readers return empty optionals rather than reading
 * past the buffer. PageInflater is checked against inflateZlib on the same inputs, page after
 * page, so both must agree on bytes and messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/common/byte_reader.h"
#include "core/common/packed_text.h"
#include "core/common/private_directory.h"
#include "core/common/zlib_stream.h"

namespace vellumark::common {
namespace {

TEST(ByteReaderTest, ReadsLittleEndianAndRefusesShortBuffers) {
    std::string bytes;
    // Bytes 0-3 hold the int32 and 4-11 the int64; 3,000,000,000 is beyond the int32 range.
    appendInt32LE(bytes, -2);
    appendInt64LE(bytes, 3'000'000'000LL);
    EXPECT_EQ(readInt32LE(bytes, 0), -2);
    EXPECT_EQ(readInt64LE(bytes, 4), 3'000'000'000LL);
    // Offset 5 leaves 7 bytes, one short of an int64.
    EXPECT_FALSE(readInt64LE(bytes, 5).has_value());
    EXPECT_FALSE(readInt32LE(bytes, 100).has_value());
}

// The first byte is the length; the result is clamped to the field size minus the length byte and
// to the bytes present: 3 in a 7-byte field gives ABC, 255 with 2 bytes gives AB, 5 in a 3-byte
// field gives 2 characters.
TEST(ByteReaderTest, ShortStringIsClampedToItsFieldAndTheBuffer) {
    std::string field =
        "\x03"
        "ABCDEF";
    EXPECT_EQ(readShortString(field, 0, 7), "ABC");
    EXPECT_EQ(readShortString("\xFF"
                              "AB",
                              0, 24),
              "AB");  // claims 255, holds 2
    EXPECT_EQ(readShortString("\x05"
                              "ABCDEF",
                              0, 3),
              "AB");  // field room is 2 characters
    EXPECT_EQ(readShortString("", 0, 24), "");
}

// "buffer error" and "data error" are zlib's own messages for a truncated stream and a bad header;
// the truncated case leaves the output empty.
TEST(ZlibStreamTest, RoundTripAndDamagedStreams) {
    std::string text(10000, 'x');
    std::string packed = deflateZlib(text);
    std::string out;
    ASSERT_TRUE(inflateZlib(packed, out));
    EXPECT_EQ(out, text);

    Status truncated = inflateZlib(packed.substr(0, packed.size() / 2), out);
    ASSERT_FALSE(truncated);
    EXPECT_EQ(truncated.error().message, "buffer error");
    EXPECT_TRUE(out.empty());

    std::string damaged = packed;
    damaged[0] = 'Z';
    Status bad = inflateZlib(damaged, out);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "data error");
}

// A megabyte of 'a' passes the 1000-byte cap, so inflation fails and nothing is kept.
TEST(ZlibStreamTest, InflatedSizeIsCapped) {
    std::string packed = deflateZlib(std::string(1 << 20, 'a'));
    std::string out;
    EXPECT_FALSE(inflateZlib(packed, out, 1000));
    EXPECT_TRUE(out.empty());
}

// The whole-page inflater gives what inflateZlib gives, bytes or message, page after page.
TEST(ZlibStreamTest, PageInflaterAgreesWithZlib) {
    // Builds at least 3,000,000 bytes of numbers, text that does not collapse to a tiny stream.
    std::string big;
    for (int i = 0; big.size() < 3'000'000; ++i) big += std::to_string(i * 7919LL) + " ";
    const std::string small = deflateZlib("linha\r\n");
    std::string damaged = deflateZlib(big);
    // Flipping bits mid-stream damages the compressed body rather than the header.
    damaged[damaged.size() / 2] ^= 0x55;
    const std::string inputs[] = {
        small,
        deflateZlib(big),                  // past the room the last page left
        small + "lixo depois do fim",      // bytes after the stream are ignored
        deflateZlib(big).substr(0, 1000),  // truncated
        damaged,                           // damaged
        "Z" + small.substr(1),             // bad header
        "",                                // nothing
        small,
    };
    // One inflater serves all inputs, so state left by a page, a failure included, must not change
    // the next; the repeated small input checks recovery.
    PageInflater inflater;
    for (const std::string& input : inputs) {
        // got starts non-empty to show the inflater replaces the output.
        std::string expected, got = "old";
        Status reference = inflateZlib(input, expected);
        Status fast = inflater.inflate(input, got);
        ASSERT_EQ(fast.ok(), reference.ok()) << input.size();
        if (!fast.ok()) {
            EXPECT_EQ(fast.error().message, reference.error().message);
        }
        EXPECT_EQ(got, expected);
    }
    std::string out;
    // The cap reports its own message, not zlib's.
    Status capped = inflater.inflate(deflateZlib(big), out, 1000);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error().message, "inflated size over the cap");
    EXPECT_TRUE(out.empty());
}

// decodeHexBytes stops at the first bad pair ("zz") and drops an odd final digit ("414" gives
// "A"); decodeCompressedHex leaves the output unchanged when it fails.
TEST(PackedTextTest, HexDecodingStopsAtTheFirstBadPairAndFailureKeepsOutput) {
    EXPECT_EQ(decodeHexBytes("41a2zz41"), "\x41\xA2");
    EXPECT_EQ(decodeHexBytes("414"), "A");
    std::string packed = encodeHexBytes(deflateZlib("linha 1\r\n"));
    std::string out = "old";
    EXPECT_TRUE(decodeCompressedHex(packed, out));
    EXPECT_EQ(out, "linha 1\r\n");
    out = "old";
    EXPECT_FALSE(decodeCompressedHex("00zz", out));
    EXPECT_EQ(out, "old");
}

// The directory is owner-only and is removed with its files when it leaves scope;
// createFileExclusively refuses an existing name and a symbolic link.
TEST(PrivateDirectoryTest, IsOwnerOnlyAndRemovedWithItsFiles) {
    std::filesystem::path where;
    {
        auto dir = PrivateDirectory::create();
        ASSERT_TRUE(dir);
        where = dir->path();
        auto perms = std::filesystem::status(where).permissions();
        EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
        ASSERT_TRUE(createFileExclusively(where / "1.777"));
        EXPECT_FALSE(createFileExclusively(where / "1.777"));  // never reuses a file
        std::filesystem::create_symlink("/etc/passwd", where / "2.777");
        EXPECT_FALSE(createFileExclusively(where / "2.777"));  // nor follows a link
    }
    EXPECT_FALSE(std::filesystem::exists(where));
}

}  // namespace
}  // namespace vellumark::common
