#pragma once
// The three display settings files: "Printer.Cfg" and "Video.Cfg" (font name, size in points,
// one character whose code is the style set; the style 10, a line feed, reads back as none)
// and "Color.Cfg" (band colour in decimal).
// Texts are Windows-1252, lines end in CR LF and each line counts up to 255 characters.
// Colours are stored as 0x00BBGGRR, so 255 is red and 16777215 white.
// The files are never read or written through a symbolic link, and a FIFO or device in their
// place is an error, not a wait.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::render {

struct FontSetting {
    std::string name = "Courier New";  // Windows-1252
    int pointSize = 8;
    std::uint8_t style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    bool operator==(const FontSetting&) const = default;
};

inline constexpr std::string_view kPrinterFile = "Printer.Cfg";
inline constexpr std::string_view kVideoFile = "Video.Cfg";
inline constexpr std::string_view kColourFile = "Color.Cfg";

// File contents. A size that is not a decimal number above 0 keeps the value in `fallback`;
// a missing style line means no style.
FontSetting parseFontFile(std::string_view bytes, const FontSetting& fallback);
std::string formatFontFile(const FontSetting& font);
std::uint32_t parseColourFile(std::string_view bytes, std::uint32_t fallback);
std::string formatColourFile(std::uint32_t colour);

// Where the files live: `currentDirectory` when "Printer.Cfg" is there, else `userSettings`.
std::filesystem::path settingsDirectory(const std::filesystem::path& currentDirectory,
                                        const std::filesystem::path& userSettings);

struct DisplaySettings {
    FontSetting printer;
    FontSetting video;
    std::uint32_t bandColour = 0xFFFFFF;
};

// Reads each file of `directory` into `settings`; a file of size 0 is deleted and, like a
// missing one, written from the current values (fonts with style code 0). Errors are kIo.
common::Status loadOrCreateDisplaySettings(const std::filesystem::path& directory,
                                           DisplaySettings& settings);

common::Status writeFontFile(const std::filesystem::path& file, const FontSetting& font);
common::Status writeColourFile(const std::filesystem::path& file, std::uint32_t colour);

}  // namespace vellumark::render
