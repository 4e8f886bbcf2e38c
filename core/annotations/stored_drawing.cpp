#include "core/annotations/stored_drawing.h"

#include "core/annotations/bmp_file.h"
#include "core/common/zlib_stream.h"

namespace vellumark::annotations {

common::Result<std::string> compressDrawing(const Bitmap& bitmap) {
    auto bmp = encodeBmp(bitmap);
    if (!bmp) return bmp.error();
    if (bmp->size() > kMaxInflatedDrawingBytes) {
        return common::makeError(common::ErrorCode::kInvalidArgument, "desenho grande demais");
    }
    return common::deflateZlib(*bmp, 9);
}

common::Result<Bitmap> decodeStoredDrawing(std::string_view stored) {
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
