#pragma once
// The control files read when the viewer starts: "COMANDO.DAT" (its presence shows the "Info"
// menu) and "URLREMOTE.DAT" (line 1 the remote service description address, line 2 the
// default remote login as user "/" password), each found beside the program, then in the
// user's configuration folder, then in /etc/vellumark. Either file counts only when it is a
// regular file reached without a symbolic link: a FIFO, a device or a link in its place is
// ignored without being waited on.
#include <filesystem>
#include <string>
#include <string_view>

namespace vellumark::remote {

struct RemoteControl {
    std::string serviceAddress;
    std::string user;
    std::string password;  // empty unless the file is readable by its owner alone
};

struct ControlFiles {
    bool comandoPresent = false;
    RemoteControl remote;
};

// `programDirectory` may be empty when unknown.
ControlFiles readControlFiles(const std::filesystem::path& programDirectory);

// The content of "URLREMOTE.DAT"; `ownerOnly` tells whether its password may be used. Lines
// end in LF or CR LF; each is cut at 255 bytes.
RemoteControl parseRemoteControl(std::string_view bytes, bool ownerOnly);

}  // namespace vellumark::remote
