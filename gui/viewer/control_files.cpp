/*
 * Reads the control files that common::findConfigurationFile locates from the program directory.
 * For COMANDO.DAT only its presence is recorded. URLREMOTE.DAT gives the service address on its
 * first line and "user/password" on its second, and the password is kept only when group and
 * others cannot read the file.
 */
#include "gui/viewer/control_files.h"

#include <fstream>
#include <iterator>

#include "core/common/paths.h"

namespace vellumark::gui {
namespace {

// Takes one line off the front of bytes, drops a trailing CR and cuts the line to 255 characters.
// A last line without a newline consumes the rest, and empty input gives an empty line.
std::string_view nextLine(std::string_view& bytes) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.substr(0, 255);
}

bool readableByOwnerOnly(const std::filesystem::path& file) {
    std::error_code error;
    auto permissions = std::filesystem::status(file, error).permissions();
    using std::filesystem::perms;
    // A failed status counts as readable by others, so the password is then dropped.
    return !error && (permissions & (perms::group_read | perms::others_read)) == perms::none;
}

}  // namespace

RemoteControl parseRemoteControl(std::string_view bytes, bool ownerOnly) {
    RemoteControl remote;
    remote.serviceAddress = nextLine(bytes);
    std::string_view login = nextLine(bytes);
    // With no slash the whole line is the user and no password is set; "u/p/q" gives user "u" and
    // password "p/q".
    std::size_t slash = login.find('/');
    remote.user = login.substr(0, slash);
    // A password in a file others can read is not used.
    if (slash != std::string_view::npos && ownerOnly) remote.password = login.substr(slash + 1);
    return remote;
}

ControlFiles readControlFiles(const std::filesystem::path& programDirectory) {
    ControlFiles files;
    files.comandoPresent =
        common::findConfigurationFile(programDirectory, "COMANDO.DAT").has_value();
    if (auto url = common::findConfigurationFile(programDirectory, "URLREMOTE.DAT")) {
        std::ifstream in(*url, std::ios::binary);
        std::string bytes;
        // At most 4096 bytes are read, and gcount trims the buffer to what arrived, so a short or
        // unreadable file yields fewer or empty lines.
        bytes.resize(4096);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        files.remote = parseRemoteControl(bytes, readableByOwnerOnly(*url));
    }
    return files;
}

}  // namespace vellumark::gui
