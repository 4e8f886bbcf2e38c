/*
 * ConnectionStream serves the HTTP library one connection on a non-blocking socket, plain or TLS.
 * awaitRequest starts each request's deadline and tells the watch whether the connection is idle
 * or receiving a request. fill pulls up to one buffer of bytes, and read hands them out from
 * position_. write collects answer bytes in held_, and flush passes them through send. waitFor is
 * the only place that blocks; while it waits to read, the watch sees the connection as cuttable.
 */
#include "server/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace vellumark::server {
namespace {

// Each fill reads at most this much, so one read call never returns more than 16 KB.
constexpr std::size_t kBufferBytes = std::size_t{16} * 1024;
// Writes are held up to this much; a larger piece is sent as it comes.
constexpr std::size_t kHeldBytes = std::size_t{64} * 1024;

// For a family other than IPv4 or IPv6, ip comes back empty and port is left as it was (0 in a
// fresh cache).
void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// A connection's address as `ask` (getpeername or getsockname) gives it, asked once.
void cachedAddress(int fd, std::optional<SocketAddress>& cache,
                   int (*ask)(int, sockaddr*, socklen_t*), std::string& ip, int& port) {
    // The cache is filled before asking, so a failed getpeername/getsockname is remembered as an
    // empty address and port 0 and is never asked again.
    if (!cache) {
        cache.emplace();
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (ask(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            addressOf(address, cache->ip, cache->port);
        }
    }
    ip = cache->ip;
    port = cache->port;
}

}  // namespace

bool ConnectionStream::waitFor(short events, Clock::duration limit, bool bounded) const {
    Clock::time_point until = Clock::now() + limit;
    // Example: with a 5 s gap and the deadline 2 s away, a bounded wait lasts at most 2 s; writes
    // pass false and ignore the deadline.
    if (bounded) until = std::min(until, deadline_);
    const bool reading = (events & POLLIN) != 0;
    if (reading) watched_.waitsForBytes(true);
    int ready = 0;
    for (;;) {
        // Rounding up keeps 0.3 ms left as a 1 ms poll rather than an immediate give-up.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd_, events, 0};
        ready = ::poll(
            &p, 1, static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max())));
        // An interrupted poll retries with the time that is left; 0 means the time ran out.
        if (ready >= 0 || errno != EINTR) break;
    }
    if (reading) watched_.waitsForBytes(false);
    // Any reported event counts, including hang-up or error, so the following read or write is the
    // one that finds the failure.
    return ready > 0;
}

bool ConnectionStream::handshake() {
    // The handshake's waits are bounded by this deadline; awaitRequest sets a fresh one for the
    // request itself.
    deadline_ = Clock::now() + timeouts_.request;
    for (;;) {
        const int done = SSL_accept(ssl_);
        if (done == 1) return true;
        const int why = SSL_get_error(ssl_, done);
        if (why == SSL_ERROR_WANT_READ) {
            if (!waitFor(POLLIN, timeouts_.gap, true)) return false;
        } else if (why == SSL_ERROR_WANT_WRITE) {
            if (!waitFor(POLLOUT, timeouts_.gap, true)) return false;
        } else {
            return false;
        }
    }
}

bool ConnectionStream::awaitRequest(Clock::duration idle) {
    // The previous answer must leave before waiting, or a client waiting for it would never send
    // its next request.
    if (!flush()) return false;
    deadline_ = Clock::now() + timeouts_.request;
    watched_.requestStarts();
    // Bytes left over from the last read, or already decrypted by TLS, mean the next request has
    // begun: no wait, and the connection is not marked idle.
    if (position_ < buffer_.size() || (ssl_ != nullptr && SSL_pending(ssl_) > 0)) return true;
    // Until a byte of its next request comes, a kept-alive connection is idle.
    const bool kept = awaited_;
    awaited_ = true;
    if (kept) watched_.idleStarts();
    // A new connection's request is usually there already: one read finds it without a poll
    // before it (system calls are dear here; a call had about twenty).
    if (ssl_ == nullptr && !kept) {
        buffer_.resize(kBufferBytes);
        position_ = 0;
        const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        const int why = errno;
        // On failure the buffer is emptied, so position_ 0 and size 0 say nothing is buffered.
        buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (n > 0) return true;
        // 0 is the client closing; would-block and EINTR fall through to the poll below.
        if (n == 0 || (why != EAGAIN && why != EWOULDBLOCK && why != EINTR)) return false;
    }
    // The idle wait is still capped by the request deadline set above.
    if (!waitFor(POLLIN, idle, true)) return false;
    // From its first byte the watch times the request, not the idle wait before it.
    if (kept) watched_.requestStarts();
    // A TLS record may carry no data (a close): only a byte read tells.
    return ssl_ == nullptr || fill() > 0;
}

ssize_t ConnectionStream::fill() {
    // The client may be waiting for what was written ("100 Continue") before it sends more.
    if (!flush()) return -1;
    buffer_.resize(kBufferBytes);
    position_ = 0;
    for (;;) {
        if (Clock::now() >= deadline_) break;
        if (ssl_ != nullptr) {
            const int n = SSL_read(ssl_, buffer_.data(), static_cast<int>(buffer_.size()));
            if (n > 0) {
                buffer_.resize(static_cast<std::size_t>(n));
                return n;
            }
            const int why = SSL_get_error(ssl_, n);
            if (why == SSL_ERROR_WANT_READ) {
                if (!waitFor(POLLIN, timeouts_.gap, true)) break;
            } else if (why == SSL_ERROR_WANT_WRITE) {
                if (!waitFor(POLLOUT, timeouts_.gap, true)) break;
            } else {
                buffer_.clear();
                // A clean TLS close gives 0 (end of stream); any other TLS error gives -1.
                return why == SSL_ERROR_ZERO_RETURN ? 0 : -1;
            }
        } else {
            const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n > 0) {
                buffer_.resize(static_cast<std::size_t>(n));
                return n;
            }
            if (n == 0) {
                buffer_.clear();
                return 0;
            }
            if (errno == EINTR) continue;
            // Only would-block leads to a poll; other errors end the read as a failure.
            if (errno != EAGAIN && errno != EWOULDBLOCK) break;
            if (!waitFor(POLLIN, timeouts_.gap, true)) break;
        }
    }
    // On time-out or failure nothing stays buffered, so read sees an empty buffer.
    buffer_.clear();
    return -1;
}

bool ConnectionStream::is_readable() const {
    // Buffered or TLS-pending bytes answer at once without a poll.
    return position_ < buffer_.size() || (ssl_ != nullptr && SSL_pending(ssl_) > 0) ||
           waitFor(POLLIN, timeouts_.gap, true);
}

bool ConnectionStream::is_writable() const {
    // Unlike reads, waiting for room is not cut short by the request deadline.
    return waitFor(POLLOUT, timeouts_.write, false);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    // The buffer is refilled only once fully consumed; fill's 0 or -1 passes straight to the
    // caller.
    if (position_ >= buffer_.size()) {
        const ssize_t got = fill();
        if (got <= 0) return got;
    }
    // Example: asked for 100 bytes with 84 left in the buffer, 84 are copied.
    const std::size_t n = std::min(size, buffer_.size() - position_);
    std::memcpy(ptr, buffer_.data() + position_, n);
    position_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    // Example: 60 KB held plus 8 KB new flushes the 60 KB, then holds the 8 KB. A piece over 64 KB
    // always triggers this flush first, so held bytes still go out before it.
    if (held_.size() + size > kHeldBytes && !flush()) return -1;
    if (size <= kHeldBytes) {
        held_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    // May send only part; the returned count tells the library how much went.
    return send(ptr, size);
}

bool ConnectionStream::flush() {
    std::size_t sent = 0;
    while (sent < held_.size()) {
        const ssize_t n = send(held_.data() + sent, held_.size() - sent);
        if (n <= 0) {
            // On failure the held bytes are dropped, so a later flush does not resend them.
            held_.clear();
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    held_.clear();
    return true;
}

ssize_t ConnectionStream::send(const char* ptr, std::size_t size) {
    if (size == 0) return 0;
    for (;;) {
        if (ssl_ != nullptr) {
            // SSL_write takes an int, so one call writes at most 1 GiB.
            const int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
            if (n > 0) return n;
            const int why = SSL_get_error(ssl_, n);
            if (why == SSL_ERROR_WANT_WRITE) {
                if (!waitFor(POLLOUT, timeouts_.write, false)) return -1;
            } else if (why == SSL_ERROR_WANT_READ) {
                // A TLS write can need to read first; that wait also uses the write time.
                if (!waitFor(POLLIN, timeouts_.write, false)) return -1;
            } else {
                return -1;
            }
        } else {
            // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; the failure comes
            // back as -1.
            const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
            if (!waitFor(POLLOUT, timeouts_.write, false)) return -1;
        }
    }
}

// The library asks for both addresses at every request; a connection's never change, so
// each is asked of the kernel once.
void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    cachedAddress(fd_, remote_, ::getpeername, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    cachedAddress(fd_, local_, ::getsockname, ip, port);
}

}  // namespace vellumark::server
