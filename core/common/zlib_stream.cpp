/*
 * Inflates zlib streams under an output cap, and deflates them. inflateZlib feeds zlib in 64 KB
 * output chunks. PageInflater first tries libdeflate's one-shot decoder, sized from the previous
 * page. It falls back to inflateZlib when there is no decoder, when the room reaches the cap, or
 * when the data is bad. That fallback also yields the error text, and `out` ends cleared on every
 * failure.
 */
#include "core/common/zlib_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace vellumark::common {
namespace {

// Pairs every return after inflateInit with inflateEnd, so zlib's internal state is freed on error
// paths too.
class InflateGuard {
  public:
    explicit InflateGuard(z_stream& stream) : stream_(stream) {}
    ~InflateGuard() { inflateEnd(&stream_); }
    InflateGuard(const InflateGuard&) = delete;
    InflateGuard& operator=(const InflateGuard&) = delete;

  private:
    z_stream& stream_;
};

}  // namespace

Status inflateZlib(std::string_view compressed, std::string& out, std::size_t maxOutput) {
    out.clear();
    z_stream stream{};
    // The zero-initialised stream has null zalloc, zfree and opaque, which selects zlib's default
    // allocator.
    if (inflateInit(&stream) != Z_OK) return makeError(ErrorCode::kFormat, "init error");
    InflateGuard guard(stream);

    std::size_t offered = 0;
    std::array<unsigned char, std::size_t{64} * 1024> chunk{};
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Input is refilled only once zlib has used all of it. avail_in is a uInt, so huge input
        // goes in UINT_MAX slices.
        if (stream.avail_in == 0 && offered < compressed.size()) {
            std::size_t take = std::min<std::size_t>(compressed.size() - offered, UINT_MAX);
            // zlib's interface is not const-correct; it never writes through next_in.
            stream.next_in =
                reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + offered));
            stream.avail_in = static_cast<uInt>(take);
            offered += take;
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        std::size_t produced = chunk.size() - stream.avail_out;
        // The cap is checked before appending, so `out` never exceeds maxOutput. With a cap of
        // 100000, two full 65536-byte chunks reach 131072 and fail.
        if (out.size() + produced > maxOutput) {
            out.clear();
            return makeError(ErrorCode::kFormat, "inflated size over the cap");
        }
        out.append(reinterpret_cast<const char*>(chunk.data()), produced);
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR with every input byte already given means the stream ended early. With input
        // left, the loop just refills.
        if (rc == Z_BUF_ERROR && stream.avail_in == 0 && offered == compressed.size()) {
            out.clear();
            return makeError(ErrorCode::kFormat, "buffer error");  // truncated stream
        }
        // Z_DATA_ERROR and the like end the call with zlib's own text.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            std::string text = zError(rc);
            out.clear();
            return makeError(ErrorCode::kFormat, text);
        }
    }
    return Ok{};
}

// A null handle, from a failed allocation, makes inflate go straight to inflateZlib.
struct PageInflater::Decompressor {
    Decompressor() : handle(libdeflate_alloc_decompressor()) {}
    ~Decompressor() { libdeflate_free_decompressor(handle); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    libdeflate_decompressor* handle;
};

PageInflater::PageInflater() : decompressor_(std::make_unique<Decompressor>()) {}
PageInflater::PageInflater(PageInflater&&) noexcept = default;
PageInflater& PageInflater::operator=(PageInflater&&) noexcept = default;
PageInflater::~PageInflater() = default;

Status PageInflater::inflate(std::string_view compressed, std::string& out, std::size_t maxOutput) {
    if (decompressor_->handle != nullptr) {
        // The inflated size is not stored: start from a little over the last page's size
        // (and at least a few times the stream), and double the room while the stream does
        // not fit. A room near the page's size matters: growing `out` fills it with zeros.
        std::size_t room = std::min(maxOutput, std::max(sizeHint_, compressed.size() * 4));
        for (;;) {
            out.resize(room);
            std::size_t consumed = 0;
            std::size_t produced = 0;
            const libdeflate_result rc = libdeflate_zlib_decompress_ex(
                decompressor_->handle, compressed.data(), compressed.size(), out.data(), room,
                &consumed, &produced);
            if (rc == LIBDEFLATE_SUCCESS) {
                out.resize(produced);
                // The next hint is about an eighth above this page plus 64 bytes.
                sizeHint_ = produced + produced / 8 + 64;
                return Ok{};
            }
            // Bad data or a room already at the cap stops retrying; inflateZlib then reports the
            // cause.
            if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || room >= maxOutput) break;
            // Doubling is clamped without overflow: a cap of 100000 and a room of 60000 give
            // 100000.
            room = room > maxOutput / 2 ? maxOutput : room * 2;
        }
    }
    return inflateZlib(compressed, out, maxOutput);
}

std::string deflateZlib(std::string_view data, int level) {
    // compressBound is the worst case, so compress2 fits. It then sets `bound` to the real
    // compressed length used by resize.
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    std::string out(bound, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &bound,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), level);
    out.resize(bound);
    return out;
}

}  // namespace vellumark::common
