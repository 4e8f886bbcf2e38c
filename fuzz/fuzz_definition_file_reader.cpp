// The definition file as the access check and the store read it: from a file, through the
// regular-file and size checks, so a cut or oversized file gives the system's message.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/common/private_directory.h"
#include "core/store/report_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark;
    static const common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    const auto dataFile = folder.path() / "R.DAT";
    const auto file = store::definitionFilePath(dataFile);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto definition = store::readReportDefinitionFile(file);
    if (definition.ok() && definition->indexFields.size() > store::kMaxIndexFields)
        __builtin_trap();
    return 0;
}
