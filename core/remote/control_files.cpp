#include "core/remote/control_files.h"

#include <optional>

#include "core/common/paths.h"
#include "core/render/regular_file.h"

namespace vellumark::remote {
namespace {

std::string_view nextLine(std::string_view& bytes) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.substr(0, 255);
}

constexpr std::size_t kMaxControlFileBytes = 4096;

// The permissions are those of the very file read, so a file swapped after the check cannot
// lend its password the owner-only rule.
std::optional<render::RegularFile> readControlFile(const std::filesystem::path& programDirectory,
                                                   std::string_view name) {
    auto found = common::findConfigurationFile(programDirectory, name);
    if (!found) return std::nullopt;
    auto read = render::readRegularFile(*found, kMaxControlFileBytes, render::Links::kRefuse);
    if (!read || !*read) return std::nullopt;
    return std::move(**read);
}

bool readableByOwnerOnly(unsigned permissions) {
    return (permissions & 0044u) == 0;
}

}  // namespace

RemoteControl parseRemoteControl(std::string_view bytes, bool ownerOnly) {
    RemoteControl remote;
    remote.serviceAddress = nextLine(bytes);
    std::string_view login = nextLine(bytes);
    std::size_t slash = login.find('/');
    remote.user = login.substr(0, slash);
    // A password in a file others can read is not used.
    if (slash != std::string_view::npos && ownerOnly) remote.password = login.substr(slash + 1);
    return remote;
}

ControlFiles readControlFiles(const std::filesystem::path& programDirectory) {
    ControlFiles files;
    files.comandoPresent = readControlFile(programDirectory, "COMANDO.DAT").has_value();
    if (auto url = readControlFile(programDirectory, "URLREMOTE.DAT")) {
        files.remote = parseRemoteControl(url->bytes, readableByOwnerOnly(url->permissions));
    }
    return files;
}

}  // namespace vellumark::remote
