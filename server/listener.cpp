#include "server/listener.h"

#include <httplib.h>
#include <sys/socket.h>

namespace vellumark::server {
namespace {

// The library listens with a backlog of 5: a burst of clients connecting at once overflows it,
// and each dropped handshake costs its client a one-second retransmission.
constexpr int kListenBacklog = 1024;

}  // namespace

int bindListener(httplib::Server& http, const std::string& host, int port) {
    // Without it a reply's body waits behind its headers for the client's delayed ACK.
    http.set_tcp_nodelay(true);
    // The listening socket is only seen here, before the library binds it.
    socket_t listening = INVALID_SOCKET;
    http.set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    int bound =
        port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    http.set_socket_options(httplib::default_socket_options);
    // Listening again on a listening socket only sets its backlog.
    if (bound >= 0 && listening != INVALID_SOCKET) ::listen(listening, kListenBacklog);
    return bound;
}

}  // namespace vellumark::server
