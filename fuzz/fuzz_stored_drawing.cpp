// Stored drawings come from a shared database any program may write: any bytes must give a
// picture or a refusal, never a bad read or an allocation taken from a damaged header.
// Input: one selector byte (even: a stored value, zlib then BMP; odd: a BMP file as is), then
// the bytes. A picture that decodes must survive writing and reading back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/annotations/bmp_file.h"
#include "core/annotations/stored_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::annotations;
    if (size < 1) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto picture = (data[0] & 1) == 0 ? decodeStoredDrawing(bytes) : decodeBmp(bytes);
    if (!picture) return 0;
    auto stored = compressDrawing(*picture);
    if (!stored) std::abort();  // whatever was read can be stored
    auto back = decodeStoredDrawing(*stored);
    if (!back || back->pixels != picture->pixels || back->width != picture->width) std::abort();
    return 0;
}
