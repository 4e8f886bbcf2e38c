// The page-range reader over any index and data: every page comes back once, in order, and
// equal to a single read of it (bytes or the same message), whether read on threads or not.
// Input: one layout byte (bit 0: 64-bit index, bit 1: a .IAPX with a definition file, bit 2:
// blank compression, bit 3: read on threads), two bytes of index length, the index, the data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/private_directory.h"
#include "core/store/page_range_reader.h"
#include "core/store/report_document.h"
#include "fuzz/file_set_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark;
    static const common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    static store::StoreSession session = store::StoreSession::create(folder.path()).value();
    auto dat = fuzzing::writeFileSet(data, size, folder.path());
    if (!dat) return 0;

    auto document = store::ReportDocument::open(*dat, session);
    if (!document) return 0;
    const std::int32_t last = std::min(document->Paginas(), 64);
    if (last < 1) return 0;
    store::PageRangeOptions options;
    options.threads = (data[0] & 8) != 0 ? 2 : 0;
    std::int32_t expected = 1;
    std::string single;
    store::readPageRange(*document, 1, last, options, [&](store::RangePage& page) {
        if (page.page != expected++) __builtin_trap();
        auto read = document->inflatedPage(page.page, single);
        if (read.ok() != page.status.ok()) __builtin_trap();
        if (!read.ok() && read.error().message != page.status.error().message) __builtin_trap();
        if (single != page.bytes) __builtin_trap();
        return true;
    });
    if (expected != last + 1) __builtin_trap();
    return 0;
}
