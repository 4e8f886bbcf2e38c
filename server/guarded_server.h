#pragma once
// The HTTP server the front listens with: each connection read through a ConnectionStream
// (a deadline for each request to arrive, TLS from this program's own context), and a worker
// pool whose busy workers are watched, so that connections sending slowly on purpose are cut
// once others wait for a worker.
#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>

#include "server/arrival_watch.h"
#include "server/connection_stream.h"
#include "server/tls_context.h"

namespace vellumark::server {

class GuardedServer : public httplib::Server {
  public:
    // `tls` null: plain HTTP. `requestTime` bounds the arrival of each whole request.
    GuardedServer(TlsContext tls, int threads, std::chrono::seconds requestTime);

    // Stops listening and cuts every connection, so that no worker waits out a slow client.
    void stopServing();

    // Serves the bytes a client sent on one connection as a worker does, without a socket,
    // and returns what was written back (the fuzz target's way in).
    std::string serveBytes(std::string_view received);

  private:
    bool process_and_close_socket(socket_t sock) override;
    bool serve(socket_t sock);

    TlsContext tls_;
    std::chrono::seconds requestTime_;
    ArrivalWatch watch_;
};

}  // namespace vellumark::server
