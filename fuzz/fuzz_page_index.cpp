// The page index and the data file come from outside: any index entries over any data must
// give pages or messages, never a bad read. Input: one layout byte (bit 0: 64-bit index,
// bit 1: a .IAPX with a definition file), two bytes of index length, the index, the data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/private_directory.h"
#include "core/common/zlib_stream.h"
#include "core/store/local_file_set.h"
#include "core/store/page_decoder.h"
#include "fuzz/file_set_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark;
    static const common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    auto dat = fuzzing::writeFileSet(data, size, folder.path());
    if (!dat) return 0;

    auto set = store::LocalFileSet::open(*dat);
    if (!set) return 0;
    std::string compressed, inflated;
    store::DecodedPage page;
    const std::int32_t last = std::min((*set)->pageCount(), 64);
    for (std::int32_t p = 1; p <= last; ++p) {
        if (!(*set)->readCompressedPage(p, compressed)) continue;
        if (!common::inflateZlib(compressed, inflated)) continue;
        const auto& flags = (*set)->flags();
        store::Decripta(inflated, flags.comprimeBrancos, flags.report133CC, false, page);
    }
    return 0;
}
