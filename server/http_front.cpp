/*
 * Connects a ReportService to an HTTP server. The constructor builds a GuardedServer, with a TLS
 * context only when both certificate and key are set, then fixes timeouts and the body cap and
 * registers routes before any extra ones. GET returns the WSDL with an endpoint derived from the
 * Host header. POST parses a SOAP call, matches its SOAPAction, passes it to the service, and logs
 * it once. A TLS setup error is held until `bind` returns it; `bind` must precede `run` and
 * records the port `endpointFor` falls back on.
 */
#include "server/http_front.h"

#include <httplib.h>

#include <cctype>
#include <chrono>

#include "core/remote/service_contract.h"
#include "core/remote/soap_envelope.h"
#include "server/call_log.h"
#include "server/guarded_server.h"
#include "server/listener.h"

namespace vellumark::server {
namespace {

constexpr const char* kXmlType = "text/xml; charset=utf-8";

void sendFault(httplib::Response& res, std::string_view code, const std::string& text) {
    res.status = 500;
    res.set_content(remote::buildFault(code, text), kXmlType);
}

// Accepts only 1 to 255 letters, digits and the characters of host names, IPv4 and bracketed IPv6
// with a port, so a Host header cannot put other text into the WSDL's endpoint.
bool validHostHeader(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    for (char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string_view(".-:[]").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

HttpFront::HttpFront(ReportService& service, const ListenOptions& options, const ExtraRoutes& extra)
    : service_(service), options_(options) {
    // One path alone means plain HTTP, with no error.
    tls_ = !options.certificate.empty() && !options.key.empty();
    TlsContext context;
    if (tls_) {
        auto made = makeServerTlsContext(options.certificate, options.key);
        if (made) {
            context = std::move(*made);
        } else {
            // The object is still built; `bind` returns this error before any socket is bound.
            tlsError_ = made.error();
        }
    }
    http_ = std::make_unique<GuardedServer>(std::move(context), options.threads,
                                            std::chrono::seconds(options.requestSeconds));
    http_->set_read_timeout(std::chrono::seconds(15));
    http_->set_write_timeout(std::chrono::seconds(30));
    http_->set_payload_max_length(remote::kMaxRequestBytes);
    route();
    if (extra) extra(*http_, tls_);
}

HttpFront::~HttpFront() = default;

std::string HttpFront::endpointFor(const std::string& hostHeader) const {
    // Without a usable Host header, the configured address and the bound port are used, with an
    // IPv6 address bracketed: host "::1" on port 8080 gives "[::1]:8080". Before `bind`, `port_`
    // is 0.
    std::string host = validHostHeader(hostHeader) ? hostHeader
                                                   : (options_.host.find(':') != std::string::npos
                                                          ? "[" + options_.host + "]"
                                                          : options_.host) +
                                                         ":" + std::to_string(port_);
    return (tls_ ? "https://" : "http://") + host + std::string(remote::kSoapPath);
}

void HttpFront::route() {
    // A declared body over the cap is answered before it is read.
    http_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // A malformed Content-Length parses as 0 here and passes on; the payload cap set in the
        // constructor still applies.
        if (req.method == "POST" && req.has_header("Content-Length")) {
            auto length =
                std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
            if (length > remote::kMaxRequestBytes) {
                sendFault(res, "Client",
                          "Mensagem SOAP maior que o limite de " +
                              std::to_string(remote::kMaxRequestBytes) + " bytes");
                // Closing keeps the unread oversized body from being parsed as a next request.
                res.set_header("Connection", "close");
                logCall(req.remote_addr, "-", CallOutcome{"-", "fault"},
                        std::chrono::steady_clock::now());
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    http_->Get(std::string(remote::kWsdlPath),
               [this](const httplib::Request& req, httplib::Response& res) {
                   res.set_content(buildWsdl(endpointFor(req.get_header_value("Host"))), kXmlType);
               });

    http_->Post(std::string(remote::kSoapPath), [this](const httplib::Request& req,
                                                       httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        CallOutcome outcome{"-", "fault"};
        auto call = remote::parseRequest(req.body);
        if (!call) {
            sendFault(res, "Client", call.error().message);
            logCall(req.remote_addr, "-", outcome, started);
            return;
        }
        const remote::Operation& op = *call->operation;
        // A call whose SOAPAction names another operation is refused before the service sees it,
        // and is logged under the parsed operation's name.
        if (!remote::soapActionMatches(req.get_header_value("SOAPAction"), op)) {
            sendFault(res, "Client",
                      "SOAPAction não corresponde à operação " + std::string(op.name));
            logCall(req.remote_addr, op.name, outcome, started);
            return;
        }
        auto answer = service_.handle(*call, req.remote_addr, outcome);
        if (!answer) {
            // Refusals by the service are reported as Client faults; any other error is reported
            // as a Server fault.
            sendFault(res, answer.error().code == common::ErrorCode::kRefused ? "Client" : "Server",
                      answer.error().message);
            // The service may have set the status while handling the call; only "ok" becomes
            // "fault", and any other status reaches the log unchanged.
            outcome.status = outcome.status == "ok" ? "fault" : outcome.status;
        } else {
            // Moved, not copied: a page's envelope is the largest thing the server sends.
            res.body = remote::buildResponse(op, *answer);
            res.set_header("Content-Type", kXmlType);
        }
        logCall(req.remote_addr, op.name, outcome, started);
    });

    http_->set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, const std::exception_ptr&) {
            // Paths under /api/ get a JSON error instead of a SOAP fault.
            if (req.path.starts_with("/api/")) {
                res.status = 500;
                res.set_content(R"({"error":"Erro interno do servidor"})", "application/json");
                return;
            }
            sendFault(res, "Server", "Erro interno do servidor");
        });
}

common::Result<int> HttpFront::bind() {
    if (tlsError_) return *tlsError_;
    // `bindListener` returns -1 on failure. A configured port of 0 yields the free port chosen.
    int port = bindListener(*http_, options_.host, options_.port);
    if (port < 0) {
        return common::makeError(
            common::ErrorCode::kUnavailable,
            "Endereço em uso ou inválido: " + options_.host + ":" + std::to_string(options_.port));
    }
    port_ = port;
    return port;
}

void HttpFront::run() {
    // Blocks the calling thread until `stop()`.
    http_->listen_after_bind();
}

std::string HttpFront::answer(std::string_view received) {
    return http_->serveBytes(received);
}

void HttpFront::stop() {
    http_->stopServing();
}

}  // namespace vellumark::server
