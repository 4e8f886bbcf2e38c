#pragma once
// The HTTP(S) side of the service: the WSDL at its fixed path, the SOAP endpoint it names,
// size caps, SOAP faults with HTTP 500 for every bad request, one log line per call on
// stderr (address, operation, user, status, milliseconds; never a password or page text).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

#include "server/report_service.h"
#include "server/wsdl.h"

namespace vellumark::server {

class GuardedServer;

// Further routes on the same listener (the web viewer's), added after the SOAP ones.
using ExtraRoutes = std::function<void(httplib::Server& server, bool tls)>;

struct ListenOptions {
    std::string host = "127.0.0.1";
    int port = 8080;                    // 0 picks a free port
    std::filesystem::path certificate;  // both set: HTTPS
    std::filesystem::path key;
    int threads = 8;
    int requestSeconds = 30;  // the most a whole request (headers and body) may take to arrive
};

class HttpFront {
  public:
    HttpFront(ReportService& service, const ListenOptions& options, const ExtraRoutes& extra = {});
    ~HttpFront();

    // Binds the address; the port bound, or an error (bad certificate, address in use).
    common::Result<int> bind();
    // Serves until stop(); call after bind().
    void run();
    // Safe from any thread.
    void stop();
    // What the front writes back for the bytes a client sent on one connection (no socket).
    std::string answer(std::string_view received);

  private:
    void route();
    std::string endpointFor(const std::string& hostHeader) const;

    ReportService& service_;
    ListenOptions options_;
    std::unique_ptr<GuardedServer> http_;
    std::optional<common::Error> tlsError_;
    bool tls_ = false;
    int port_ = 0;
};

}  // namespace vellumark::server
