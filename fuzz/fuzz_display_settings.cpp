#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/render/display_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace vellumark::render;
    // What we read must survive our own writing; a style whose code is a line feed cannot.
    FontSetting font = parseFontFile(bytes, FontSetting{});
    FontSetting again = parseFontFile(formatFontFile(font), FontSetting{});
    if (again.name != font.name || again.pointSize != font.pointSize) __builtin_trap();
    if (font.style != '\n' && again.style != font.style) __builtin_trap();
    std::uint32_t colour = parseColourFile(bytes, 0xFFFFFF);
    if (parseColourFile(formatColourFile(colour), 0) != colour) __builtin_trap();
    return 0;
}
