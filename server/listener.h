#pragma once
// Binding an HTTP server for many clients at once.
#include <string>

namespace httplib {
class Server;
}

namespace vellumark::server {

// Binds `http` to `host`:`port` (0 picks a free port) with a listen backlog that takes a burst
// of connecting clients, and replies sent without waiting for delayed ACKs. The port bound, or
// -1.
int bindListener(httplib::Server& http, const std::string& host, int port);

}  // namespace vellumark::server
