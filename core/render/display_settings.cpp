/*
 * Reads and writes the display settings files: two font files (name, point size and style byte on
 * CR LF lines) and a colour file holding one decimal number. `splitLines` and `parseDecimal` feed
 * the parsers, which keep the given fallback for each value they cannot read. `loadOrCreate`
 * either parses an existing file into the settings or writes the current settings when the file is
 * missing or empty. `loadOrCreateDisplaySettings` handles the printer, video and colour files in
 * that order.
 */
#include "core/render/display_settings.h"

#include "core/common/small_file.h"

#include <charconv>
#include <system_error>
#include <vector>

namespace vellumark::render {
namespace {

// Applies both to every line read and to the font name written.
constexpr std::size_t kMaxLine = 255;

// Lines split at CR LF (a lone LF ends a line too), each cut to 255 characters.
std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A CR is removed before the cut, so "Arial\r\n12\r\n" yields "Arial" and "12", with no
        // empty third line. A CR without an LF stays in the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line.substr(0, kMaxLine));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// Surrounding spaces and one '+' are dropped, then `from_chars` must consume the whole rest: " +12
// " gives 12, while "12x" and "" give nothing.
template <typename Number>
std::optional<Number> parseDecimal(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Settings files are never followed through a symbolic link, and a FIFO or device in their
// place is refused instead of blocking the program.
common::Status writeWholeFile(const std::filesystem::path& file, const std::string& bytes) {
    if (!common::writeSmallFile(file, bytes, common::Links::kRefuse)) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Não foi possível gravar " + file.string());
    }
    return common::Ok{};
}

// Reads `file` through `parse`, or writes it from `format` when missing or of size 0.
template <typename Parse, typename Format>
common::Status loadOrCreate(const std::filesystem::path& file, Parse parse, Format format) {
    // Settings files are a few lines; anything larger than this is not one of ours.
    constexpr std::size_t kLimit = std::size_t{64} * 1024;
    auto read = common::readSmallFile(file, kLimit, common::Links::kRefuse);
    if (!read)
        return common::makeError(common::ErrorCode::kIo, "Não foi possível ler " + file.string());
    // The parsers return nothing and cannot fail, so a malformed file keeps the fallback values
    // and is never rewritten.
    if (*read && !(*read)->bytes.empty()) {
        parse((*read)->bytes);
        return common::Ok{};
    }
    // A missing or empty file is created from the settings as they currently stand.
    return writeWholeFile(file, format());
}

}  // namespace

FontSetting parseFontFile(std::string_view bytes, const FontSetting& fallback) {
    std::vector<std::string_view> lines = splitLines(bytes);
    FontSetting font = fallback;
    if (!lines.empty() && !lines[0].empty()) font.name = std::string(lines[0]);
    if (lines.size() > 1) {
        std::optional<int> size = parseDecimal<int>(lines[1]);
        // Sizes outside 1 to 1000, or unreadable ones, keep the fallback's size.
        if (size && *size > 0 && *size <= 1000) font.pointSize = *size;
    }
    // The style is the low four bits of the third line's first byte: "3" gives 3. A missing third
    // line gives 0, not the fallback's style.
    font.style = lines.size() > 2 && !lines[2].empty()
                     ? static_cast<std::uint8_t>(static_cast<unsigned char>(lines[2][0]) & 0x0F)
                     : 0;
    return font;
}

std::string formatFontFile(const FontSetting& font) {
    std::string bytes = font.name.substr(0, kMaxLine);
    bytes += "\r\n" + std::to_string(font.pointSize) + "\r\n";
    // The style is written as a raw byte, so style 3 is stored as byte 0x03, which parses back as
    // 3.
    bytes += static_cast<char>(font.style);
    bytes += "\r\n";
    return bytes;
}

std::uint32_t parseColourFile(std::string_view bytes, std::uint32_t fallback) {
    std::vector<std::string_view> lines = splitLines(bytes);
    if (lines.empty()) return fallback;
    // The value is parsed as 64-bit so large numbers are range-checked rather than overflowing.
    // "16777216" is above 0xFFFFFF and yields the fallback.
    std::optional<std::int64_t> value = parseDecimal<std::int64_t>(lines[0]);
    if (!value || *value < 0 || *value > 0xFFFFFF) return fallback;
    return static_cast<std::uint32_t>(*value);
}

std::string formatColourFile(std::uint32_t colour) {
    return std::to_string(colour) + "\r\n";
}

std::filesystem::path settingsDirectory(const std::filesystem::path& currentDirectory,
                                        const std::filesystem::path& userSettings) {
    // A link named "Printer.Cfg" does not make the current folder the settings folder.
    std::error_code error;
    // `symlink_status` does not follow the link. On an error the status is not a regular file, so
    // the user settings folder is chosen.
    if (!currentDirectory.empty() &&
        std::filesystem::is_regular_file(
            std::filesystem::symlink_status(currentDirectory / kPrinterFile, error))) {
        return currentDirectory;
    }
    return userSettings;
}

common::Status loadOrCreateDisplaySettings(const std::filesystem::path& directory,
                                           DisplaySettings& settings) {
    auto fontFile = [](FontSetting& font) {
        // Both closures hold a reference to the setting. Parsing overwrites it, using its current
        // value as the fallback, and a newly created file always gets style 0.
        return std::pair{[&font](std::string_view bytes) { font = parseFontFile(bytes, font); },
                         [&font] {
                             FontSetting created = font;
                             created.style = 0;
                             return formatFontFile(created);
                         }};
    };
    // The first failure returns at once, leaving the later files unread and unwritten.
    auto [parsePrinter, formatPrinter] = fontFile(settings.printer);
    if (auto status = loadOrCreate(directory / kPrinterFile, parsePrinter, formatPrinter);
        !status) {
        return status;
    }
    auto [parseVideo, formatVideo] = fontFile(settings.video);
    if (auto status = loadOrCreate(directory / kVideoFile, parseVideo, formatVideo); !status) {
        return status;
    }
    return loadOrCreate(
        directory / kColourFile,
        [&settings](std::string_view bytes) {
            settings.bandColour = parseColourFile(bytes, settings.bandColour);
        },
        [&settings] { return formatColourFile(settings.bandColour); });
}

common::Status writeFontFile(const std::filesystem::path& file, const FontSetting& font) {
    // The file is written even if it exists, replacing its contents.
    return writeWholeFile(file, formatFontFile(font));
}

common::Status writeColourFile(const std::filesystem::path& file, std::uint32_t colour) {
    return writeWholeFile(file, formatColourFile(colour));
}

}  // namespace vellumark::render
