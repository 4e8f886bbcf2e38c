#pragma once
// The control files read when the viewer starts: "COMANDO.DAT" (its presence shows the "Info"
// menu) and "URLREMOTE.DAT" (line 1 the remote service description address, line 2 the
// default remote login as user "/" password, line 3 the CA file of an https server, taken
// relative to the file's folder), each found beside the program, then in the
// user's configuration folder, then in /etc/vellumark. Either file counts only when it is a
// regular file reached without a symbolic link: a FIFO, a device or a link in its place is
// ignored without being waited on.
#include <filesystem>
#include <string_view>

#include "core/remote/remote_assistant.h"

namespace vellumark::remote {

struct ControlFiles {
    bool comandoPresent = false;
    // The password is emptied unless the file is readable by its owner alone.
    RemoteAddress remote;
};

// `programDirectory` may be empty when unknown.
ControlFiles readControlFiles(const std::filesystem::path& programDirectory);

// The content of "URLREMOTE.DAT"; `ownerOnly` tells whether its password may be used.
RemoteAddress parseRemoteControl(std::string_view bytes, bool ownerOnly);

}  // namespace vellumark::remote
