#pragma once
// One complete zlib stream (RFC 1950) in, its bytes out, with a cap on the inflated size so
// that damaged or hostile input can never claim unbounded memory.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::common {

// Far above any real page (a line-printer page is a few kilobytes; 513 lines of 1 000
// characters is half a megabyte), far below what would hurt the machine.
inline constexpr std::size_t kMaxInflatedPageBytes = std::size_t{64} * 1024 * 1024;

// Inflates `compressed` into `out` (replaced). On failure `out` is empty and the error message
// is zlib's own text ("data error", "buffer error", ...) or "inflated size over the cap".
Status inflateZlib(std::string_view compressed, std::string& out,
                   std::size_t maxOutput = kMaxInflatedPageBytes);

// Inflates whole page streams, keeping its state and room from one page to the next; one per
// thread. The whole-buffer inflater does the work (it is faster than zlib's for a stream
// held whole); a stream it does not take is inflated again by inflateZlib, so every failure
// carries zlib's own text and the same cap holds.
class PageInflater {
  public:
    PageInflater();
    PageInflater(PageInflater&&) noexcept;
    PageInflater& operator=(PageInflater&&) noexcept;
    ~PageInflater();

    // As inflateZlib.
    Status inflate(std::string_view compressed, std::string& out,
                   std::size_t maxOutput = kMaxInflatedPageBytes);

  private:
    struct Decompressor;
    std::unique_ptr<Decompressor> decompressor_;
    std::size_t sizeHint_ = std::size_t{16} * 1024;
};

// Deflates into a zlib stream at `level` (0-9).
std::string deflateZlib(std::string_view data, int level = 9);

}  // namespace vellumark::common
