// The page index and the data file come from outside: any index entries over any data must
// give pages or messages, never a bad read. Input: one layout byte (bit 0: 64-bit index,
// bit 1: a .IAPX with a definition file), two bytes of index length, the index, the data.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "core/common/private_directory.h"
#include "core/common/zlib_stream.h"
#include "core/store/definition_file_writer.h"
#include "core/store/local_file_set.h"
#include "core/store/page_decoder.h"

namespace {

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark;
    static const common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    if (size < 3) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool wide = (data[0] & 1) != 0;
    const bool iapx = wide && (data[0] & 2) != 0;
    std::size_t indexLength = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);

    const auto dat = folder.path() / "R.DAT";
    for (const char* old : {"R.IAP", "R.IAPS", "R.IAPX"})
        std::filesystem::remove(folder.path() / old);
    writeFile(dat, bytes.substr(3 + indexLength));
    writeFile(folder.path() / (iapx   ? "R.IAPX"
                               : wide ? "R.IAPS"
                                      : "R.IAP"),
              bytes.substr(3, indexLength));
    if (iapx) {
        store::ReportDefinition definition;
        definition.hasHeaderRecord = true;
        definition.lineFormat = 1;
        definition.blankCompression = (data[0] & 4) != 0;
        writeFile(folder.path() / "RDfn.Dfn", store::encodeReportDefinition(definition));
    }

    auto set = store::LocalFileSet::open(dat);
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
