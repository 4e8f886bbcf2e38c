#include "server/call_log.h"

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
    std::fprintf(stderr, "%s %.*s %s %s %.1fms\n", peer.c_str(), static_cast<int>(operation.size()),
                 operation.data(), printable(outcome.user).c_str(), outcome.status.c_str(), ms);
}

}  // namespace vellumark::server
