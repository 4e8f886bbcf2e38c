#include "core/remote/control_files.h"

#include <optional>

#include "core/common/paths.h"
#include "core/common/small_file.h"

namespace vellumark::remote {
namespace {

constexpr std::size_t kMaxControlFileBytes = 4096;

// The permissions are those of the very file read, so a file swapped after the check cannot
// lend its password the owner-only rule.
struct ControlFile {
    std::filesystem::path path;
    common::SmallFile content;
};

std::optional<ControlFile> readControlFile(const std::filesystem::path& programDirectory,
                                           std::string_view name) {
    auto found = common::findConfigurationFile(programDirectory, name);
    if (!found) return std::nullopt;
    auto read = common::readSmallFile(*found, kMaxControlFileBytes, common::Links::kRefuse);
    if (!read || !*read) return std::nullopt;
    return ControlFile{*found, std::move(**read)};
}

bool readableByOwnerOnly(unsigned permissions) {
    return (permissions & 0044u) == 0;
}

}  // namespace

RemoteAddress parseRemoteControl(std::string_view bytes, bool ownerOnly) {
    RemoteAddress address = parseRemoteAddressFile(bytes);
    // A password in a file others can read is not used.
    if (address.password && !ownerOnly) address.password->clear();
    return address;
}

ControlFiles readControlFiles(const std::filesystem::path& programDirectory) {
    ControlFiles files;
    files.comandoPresent = readControlFile(programDirectory, "COMANDO.DAT").has_value();
    if (auto url = readControlFile(programDirectory, "URLREMOTE.DAT")) {
        files.remote =
            parseRemoteControl(url->content.bytes, readableByOwnerOnly(url->content.permissions));
        if (!files.remote.caFile.empty())
            files.remote.caFile = url->path.parent_path() / files.remote.caFile;
    }
    return files;
}

}  // namespace vellumark::remote
