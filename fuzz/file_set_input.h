#pragma once
// Lays a fuzz input out as a report file set in `folder`, for the targets that read file sets.
// Input: one layout byte (bit 0: 64-bit index, bit 1: a .IAPX with a definition file, bit 2:
// blank compression; higher bits are the target's), two bytes of index length, the index,
// the data file. Returns the data file, or nothing for an input too short.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "core/store/definition_file_writer.h"

namespace vellumark::fuzzing {

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::optional<std::filesystem::path> writeFileSet(const std::uint8_t* data, std::size_t size,
                                                         const std::filesystem::path& folder) {
    if (size < 3) return std::nullopt;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool wide = (data[0] & 1) != 0;
    const bool iapx = wide && (data[0] & 2) != 0;
    std::size_t indexLength = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);

    const auto dat = folder / "R.DAT";
    for (const char* old : {"R.IAP", "R.IAPS", "R.IAPX"}) std::filesystem::remove(folder / old);
    writeFile(dat, bytes.substr(3 + indexLength));
    writeFile(folder / (iapx ? "R.IAPX" : wide ? "R.IAPS" : "R.IAP"), bytes.substr(3, indexLength));
    if (iapx) {
        store::ReportDefinition definition;
        definition.hasHeaderRecord = true;
        definition.lineFormat = 1;
        definition.blankCompression = (data[0] & 4) != 0;
        writeFile(folder / "RDfn.Dfn", store::encodeReportDefinition(definition));
    }
    return dat;
}

}  // namespace vellumark::fuzzing
