#include "server/guarded_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace vellumark::server {
namespace {

// A request that has been arriving this long may be cut while other connections wait for a
// worker; a real client sends a whole request in far less.
constexpr auto kCutAfter = std::chrono::seconds(1);
// A kept-alive connection idle this long gives its worker up to connections waiting for one.
// Clients under load send their next request sooner; a person reading a page does not.
constexpr auto kIdleCutAfter = std::chrono::milliseconds(50);

struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// A connection whose bytes are all there from the start.
class ReceivedBytes : public httplib::Stream {
  public:
    explicit ReceivedBytes(std::string_view received) : received_(received) {}
    bool unread() const { return !received_.empty(); }
    std::string& written() { return written_; }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, received_.size());
        std::copy_n(received_.data(), n, ptr);
        received_.remove_prefix(n);
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        written_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 1;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 2;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

  private:
    std::string_view received_;
    std::string written_;
};

}  // namespace

GuardedServer::GuardedServer(TlsContext tls, int threads, std::chrono::seconds requestTime)
    : tls_(std::move(tls)), requestTime_(requestTime), watch_(kCutAfter, kIdleCutAfter) {
    const auto workers = static_cast<std::size_t>(std::max(1, threads));
    // The library takes ownership of the queue it is handed.
    new_task_queue = [this, workers] { return new WatchedPool(workers, watch_); };
}

void GuardedServer::stopServing() {
    stop();
    watch_.cutAll();
}

std::string GuardedServer::serveBytes(std::string_view received) {
    ReceivedBytes stream(received);
    for (std::size_t left = keep_alive_max_count_; left > 0 && stream.unread(); --left) {
        bool closed = false;
        if (!process_request(stream, left == 1, closed, nullptr) || closed) break;
    }
    return std::move(stream.written());
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    const bool served = serve(sock);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

bool GuardedServer::serve(socket_t sock) {
    ArrivalWatch::Connection watched = watch_.enter(sock);
    // Plain reads and writes are told not to wait, each one; OpenSSL reads the descriptor
    // itself, so for TLS the descriptor stops waiting.
    if (tls_) {
        const int flags = ::fcntl(sock, F_GETFL);
        if (flags < 0 || ::fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    }
    const StreamTimeouts timeouts{
        requestTime_,
        std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_),
        std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_)};
    std::unique_ptr<SSL, SslFree> ssl;
    if (tls_) {
        ssl.reset(SSL_new(tls_.get()));
        if (!ssl || SSL_set_fd(ssl.get(), sock) != 1) return false;
    }
    ConnectionStream stream(sock, ssl.get(), watched, timeouts);
    if (ssl && !stream.handshake()) return false;
    bool served = false;
    std::chrono::steady_clock::duration idle = requestTime_;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET;
         --left) {
        if (!stream.awaitRequest(idle)) break;
        bool closed = false;
        // A refused request's answer (400, 413, ...) goes out too.
        const bool answered = process_request(stream, left == 1, closed, nullptr);
        served = stream.flush() && answered;
        if (!served || closed) break;
        idle = std::chrono::seconds(keep_alive_timeout_sec_);
    }
    if (ssl && served) SSL_shutdown(ssl.get());
    return served;
}

}  // namespace vellumark::server
