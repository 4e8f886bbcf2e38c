#pragma once
// The control files read when the frame is created: "COMANDO.DAT" (its presence shows the
// "Info" menu) and "URLREMOTE.DAT" (line 1 the remote service description address, line 2 the
// default remote login as user "/" password), each found beside the program, then in the
// user's configuration folder, then in /etc/vellumark. Either file counts only when it is a
// regular file: a FIFO or a device in its place is ignored without being waited on.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/remote/remote_assistant.h"

namespace vellumark::gui {

struct ControlFiles {
    bool comandoPresent = false;
    // The password is emptied unless the file is readable by its owner alone.
    remote::RemoteAddress remote;
};

ControlFiles readControlFiles(const std::filesystem::path& programDirectory);

// The content of "URLREMOTE.DAT"; `ownerOnly` tells whether its password may be used.
remote::RemoteAddress parseRemoteControl(std::string_view bytes, bool ownerOnly);

}  // namespace vellumark::gui
