/*
 * Turns a drawing into its stored form and back. compressDrawing encodes the bitmap as a BMP,
 * checks it against the inflate cap, then deflates it with libdeflate into a zlib stream.
 * decodeStoredDrawing inflates with the same cap and decodes the BMP.
 */
#include "core/annotations/stored_drawing.h"

#include <libdeflate.h>

#include <memory>

#include "core/annotations/bmp_file.h"
#include "core/common/zlib_stream.h"

namespace vellumark::annotations {

namespace {

// Level 9 as stored drawings always were; libdeflate deflates a mostly white page several
// times faster than zlib at that level, and any zlib reader inflates the stream.
constexpr int kDrawingCompressionLevel = 9;

// Lets unique_ptr free the compressor on every return path.
struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

common::Result<std::string> deflateDrawing(std::string_view bmp) {
    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kDrawingCompressionLevel));
    if (!compressor) {
        return common::makeError(common::ErrorCode::kUnavailable, "memória insuficiente");
    }
    // The bound is the largest output libdeflate can produce for this input, so the buffer never
    // needs to grow.
    std::string out(libdeflate_zlib_compress_bound(compressor.get(), bmp.size()), '\0');
    const std::size_t written =
        libdeflate_zlib_compress(compressor.get(), bmp.data(), bmp.size(), out.data(), out.size());
    // libdeflate returns 0 when the output did not fit the buffer.
    if (written == 0) {
        return common::makeError(common::ErrorCode::kUnavailable, "falha ao comprimir o desenho");
    }
    out.resize(written);
    return out;
}

}  // namespace

common::Result<std::string> compressDrawing(const Bitmap& bitmap) {
    auto bmp = encodeBmp(bitmap);
    if (!bmp) return bmp.error();
    if (bmp->size() > kMaxInflatedDrawingBytes) {
        return common::makeError(common::ErrorCode::kInvalidArgument, "desenho grande demais");
    }
    return deflateDrawing(*bmp);
}

common::Result<Bitmap> decodeStoredDrawing(std::string_view stored) {
    // An empty value is refused before inflating, with its own reason.
    if (stored.empty()) {
        return common::makeError(common::ErrorCode::kFormat, "anotação gráfica vazia");
    }
    std::string bmp;
    if (auto inflated = common::inflateZlib(stored, bmp, kMaxInflatedDrawingBytes); !inflated) {
        return inflated.error();
    }
    return decodeBmp(bmp);
}

}  // namespace vellumark::annotations
