/*
 * Checks the display settings files in two ways: string-level parsing and formatting of the font
 * and colour files, and folder-level loading, which creates missing or empty files from the
 * current values, picks the settings folder and refuses links and FIFOs. The folder tests each run
 * in a new private directory. The two helpers below write and read files byte for byte, so "\r\n"
 * pairs and NUL bytes are compared exactly.
 */
#include "core/render/display_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/common/private_directory.h"

namespace vellumark::render {
namespace {

// Reads the file in binary mode so no line-ending translation hides a stray "\r" or NUL byte from
// the comparisons.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is flushed and closed at the end of this statement, so the bytes are on
// disk before the code under test opens the file.
void writeAll(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(DisplaySettingsFilesTest, FontFileReadsNameSizeAndStyleCharacter) {
    struct Case {
        std::string bytes;
        FontSetting expected;
    };
    const FontSetting fallback{"Courier New", 8, 0};
    // Traced from the table: without a third line the style is 0; a size that is not a number
    // ("doze") or is negative (-4) keeps the fallback 8; an empty name keeps "Courier New"; a
    // 300-character name is cut to 255; empty input gives the whole fallback; bare "\n" endings
    // are accepted.
    for (const Case& c : std::vector<Case>{
             {"Arial\r\n12\r\n\x03\r\n", {"Arial", 12, 3}},
             {"Arial\r\n12\r\n", {"Arial", 12, 0}},
             {"Arial\n10\n\x01", {"Arial", 10, 1}},
             {"Arial\r\ndoze\r\n\x01\r\n", {"Arial", 8, 1}},  // not a number: size kept
             {"Arial\r\n-4\r\n\r\n", {"Arial", 8, 0}},
             {"", fallback},
             {"\r\n9\r\n", {"Courier New", 9, 0}},
             {std::string(300, 'x') + "\r\n8\r\n", {std::string(255, 'x'), 8, 0}},
         }) {
        // Streaming the input into the failure message shows which case failed.
        EXPECT_EQ(parseFontFile(c.bytes, fallback), c.expected) << c.bytes;
    }
}

TEST(DisplaySettingsFilesTest, FontAndColourFilesAreWrittenAsTheSystemReadsThem) {
    // The style is written as one raw byte, so style 0 becomes a NUL; the explicit length 19 keeps
    // that NUL, which a plain literal would end at (11 name + 2 + 1 size + 2 + 1 NUL + 2).
    EXPECT_EQ(formatFontFile({"Courier New", 8, 0}), std::string("Courier New\r\n8\r\n\0\r\n", 19));
    EXPECT_EQ(formatFontFile({"Arial", 11, 5}), "Arial\r\n11\r\n\x05\r\n");
    EXPECT_EQ(formatColourFile(16777215), "16777215\r\n");
    EXPECT_EQ(parseColourFile("255\r\n", 0), 255u);
    EXPECT_EQ(parseColourFile("azul\r\n", 16777215), 16777215u);
    // 99999999 is larger than 16777215, and the parser keeps the fallback 7 instead of returning
    // it.
    EXPECT_EQ(parseColourFile("99999999\r\n", 7), 7u);
}

// Each test gets its own folder from PrivateDirectory::create(), so files written by one test
// never reach another.
class DisplaySettingsDirectoryTest : public ::testing::Test {
  protected:
    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    std::filesystem::path dir() const { return folder.path(); }
};

// The default DisplaySettings gives Courier New at size 8 for both fonts and colour 16777215; all
// three files are written from those values.
TEST_F(DisplaySettingsDirectoryTest, MissingFilesAreCreatedFromTheCurrentValues) {
    DisplaySettings settings;
    settings.video.style = 3;  // created files carry no style
    ASSERT_TRUE(loadOrCreateDisplaySettings(dir(), settings));
    EXPECT_EQ(readAll(dir() / "Printer.Cfg"), std::string("Courier New\r\n8\r\n\0\r\n", 19));
    EXPECT_EQ(readAll(dir() / "Video.Cfg"), std::string("Courier New\r\n8\r\n\0\r\n", 19));
    EXPECT_EQ(readAll(dir() / "Color.Cfg"), "16777215\r\n");
}

// An empty Printer.Cfg is handled like a missing one: the printer font keeps its default and the
// file is rewritten. The non-empty video and colour files are parsed into the settings.
TEST_F(DisplaySettingsDirectoryTest, ExistingFilesAreReadAndEmptyOnesRewritten) {
    writeAll(dir() / "Printer.Cfg", "");
    writeAll(dir() / "Video.Cfg", "Liberation Mono\r\n10\r\n\x02\r\n");
    writeAll(dir() / "Color.Cfg", "15790320\r\n");
    DisplaySettings settings;
    ASSERT_TRUE(loadOrCreateDisplaySettings(dir(), settings));
    EXPECT_EQ(settings.video, (FontSetting{"Liberation Mono", 10, 2}));
    EXPECT_EQ(settings.printer, FontSetting{});
    EXPECT_EQ(settings.bandColour, 15790320u);
    EXPECT_EQ(readAll(dir() / "Printer.Cfg"), std::string("Courier New\r\n8\r\n\0\r\n", 19));
}

TEST_F(DisplaySettingsDirectoryTest, CurrentDirectoryServesOnlyWhenItHoldsPrinterCfg) {
    const std::filesystem::path user = dir() / "user";
    EXPECT_EQ(settingsDirectory(dir(), user), user);
    writeAll(dir() / "Printer.Cfg", "x");
    // The content of Printer.Cfg is not checked; the file only has to exist for the current folder
    // to be chosen.
    EXPECT_EQ(settingsDirectory(dir(), user), dir());
}

TEST_F(DisplaySettingsDirectoryTest, LinksAndSpecialFilesAreRefusedWithoutBlocking) {
    const std::filesystem::path user = dir() / "user";
    const std::filesystem::path elsewhere = dir() / "elsewhere.txt";
    writeAll(elsewhere, "Liberation Mono\r\n10\r\n\x02\r\n");
    // A link named Printer.Cfg does not make the current folder the settings folder.
    std::filesystem::create_symlink(elsewhere, dir() / "Printer.Cfg");
    EXPECT_EQ(settingsDirectory(dir(), user), user);
    // Neither read nor written through: the file it points at stays as it was.
    DisplaySettings settings;
    auto status = loadOrCreateDisplaySettings(dir(), settings);
    // The status converts to false on failure and then carries an error code and a message.
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, common::ErrorCode::kIo);
    EXPECT_EQ(settings.printer, FontSetting{});
    EXPECT_FALSE(writeFontFile(dir() / "Printer.Cfg", FontSetting{}));
    EXPECT_EQ(readAll(elsewhere), "Liberation Mono\r\n10\r\n\x02\r\n");
    // A FIFO in place of a settings file is refused at once.
    std::filesystem::remove(dir() / "Printer.Cfg");
    // mkfifo returns 0 on success; the pipe has no writer, so any plain blocking open of it would
    // hang the test.
    ASSERT_EQ(::mkfifo((dir() / "Video.Cfg").c_str(), 0600), 0);
    status = loadOrCreateDisplaySettings(dir(), settings);
    ASSERT_FALSE(status);
    // The error message names the refused file, so the user can see which one to replace.
    EXPECT_NE(status.error().message.find("Video.Cfg"), std::string::npos);
    EXPECT_FALSE(writeFontFile(dir() / "Video.Cfg", FontSetting{}));
}

TEST_F(DisplaySettingsDirectoryTest, UnwritableDirectoryIsAnIoError) {
    DisplaySettings settings;
    // The target sits two levels below a folder that does not exist, so the missing files cannot
    // be created and the load reports kIo.
    auto status = loadOrCreateDisplaySettings(dir() / "missing" / "deeper", settings);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, common::ErrorCode::kIo);
}

}  // namespace
}  // namespace vellumark::render
