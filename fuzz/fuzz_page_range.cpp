// The page-range reader over any index and data: every page comes back once, in order, and
// equal to a single read of it (bytes or the same message), whether read on threads or not.
// Input: one layout byte (bit 0: 64-bit index, bit 1: a .IAPX with a definition file, bit 2:
// blank compression, bit 3: read on threads), two bytes of index length, the index, the data.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "core/common/private_directory.h"
#include "core/store/definition_file_writer.h"
#include "core/store/page_range_reader.h"
#include "core/store/report_document.h"

namespace {

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark;
    static const common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    static store::StoreSession session = store::StoreSession::create(folder.path()).value();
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

    auto document = store::ReportDocument::open(dat, session);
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
