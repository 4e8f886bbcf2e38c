#pragma once
// One client connection as the HTTP library reads and writes it, over a plain or TLS socket
// (never blocking: the socket's reads and writes do not wait, and are waited on with poll). Each
// request has a deadline for all of it to arrive: request line, headers and body, and for the
// first, the TLS handshake. A client that sends a byte now and then cannot stretch it. What is
// written is held until the request is answered (or the next read, or 64 KB), so an answer leaves
// in one send, not one for its headers and another for its body.
#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <optional>
#include <string>

#include "server/arrival_watch.h"

namespace vellumark::server {

struct StreamTimeouts {
    std::chrono::steady_clock::duration request;  // all of one request
    std::chrono::steady_clock::duration gap;      // between two reads of a request
    std::chrono::steady_clock::duration write;    // between two writes of an answer
};

struct SocketAddress {
    std::string ip;
    int port = 0;
};

class ConnectionStream : public httplib::Stream {
  public:
    using Clock = std::chrono::steady_clock;

    // `ssl` (may be null) is set up on `fd` and stays the caller's.
    ConnectionStream(int fd, SSL* ssl, ArrivalWatch::Connection& watched,
                     const StreamTimeouts& timeouts)
        : fd_(fd), ssl_(ssl), watched_(watched), timeouts_(timeouts) {}

    // The TLS handshake, within the first request's time.
    bool handshake();
    // Starts the next request's time; true once its first byte is there, false when none
    // comes within `idle` (or the request's time).
    bool awaitRequest(Clock::duration idle);

    // Sends what is held; false when the connection failed or timed out.
    bool flush();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

  private:
    // Waits up to `limit` for `events`; reads (`bounded`) also stop at the request's deadline.
    bool waitFor(short events, Clock::duration limit, bool bounded) const;
    // Bytes from the socket into the buffer; 0 at the end, -1 on a failure or past the time.
    ssize_t fill();
    // Part of `size` bytes sent (waiting for room as long as the write time allows); -1 on a
    // failure.
    ssize_t send(const char* ptr, std::size_t size);

    int fd_;
    SSL* ssl_;
    ArrivalWatch::Connection& watched_;
    StreamTimeouts timeouts_;
    Clock::time_point deadline_ = Clock::now();
    std::string buffer_;
    std::size_t position_ = 0;
    std::string held_;      // written, not yet sent
    bool awaited_ = false;  // a request was awaited before: the connection is kept alive
    mutable std::optional<SocketAddress> remote_;  // asked of the kernel at the first request
    mutable std::optional<SocketAddress> local_;
};

}  // namespace vellumark::server
