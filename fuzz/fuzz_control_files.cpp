// "COMANDO.DAT" and "URLREMOTE.DAT" lie beside the program or in configuration folders: any
// bytes must give a remote address and login (or none), never a crash. The bytes go through
// the file-reading path too, with its size cap and permission rule.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/common/private_directory.h"
#include "core/remote/control_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)remote::parseRemoteControl(bytes, true);
    (void)remote::parseRemoteControl(bytes, false);

    static const common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    const auto file = folder.path() / "URLREMOTE.DAT";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The first byte picks whether others may read the file.
    std::filesystem::permissions(file,
                                 std::filesystem::perms(size > 0 && data[0] % 2 ? 0600 : 0644));
    auto files = remote::readControlFiles(folder.path());
    // The file is read up to a cap and turned from Windows-1252 into UTF-8, at most three bytes
    // a character, so nothing in it outgrows three times the input.
    if (files.remote.url.size() > 3 * size) __builtin_trap();
    return 0;
}
