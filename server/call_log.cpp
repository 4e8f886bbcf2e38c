#include "server/call_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vellumark::server {
namespace {

// Control characters of a user name sent by a client must not forge log lines.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text.empty() ? "-" : text;
}

}  // namespace

void logCall(const std::string& peer, std::string_view operation, const CallOutcome& outcome,
             std::chrono::steady_clock::time_point started) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1fms\n", ms);
    std::string line;
    line.reserve(96);
    line.append(peer).append(1, ' ').append(operation).append(1, ' ');
    line.append(printable(outcome.user)).append(1, ' ').append(outcome.status).append(1, ' ');
    line += elapsed;
    // One write of the whole line, not through stdio: stderr's lock, held by every worker for
    // its write, was where workers most often waited for each other.
    std::string_view left = line;
    while (!left.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        left.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace vellumark::server
