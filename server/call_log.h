#pragma once
// One log line per call on stderr: address, operation, user, status, milliseconds. Never a
// password, a session id or page text.
#include <chrono>
#include <string>
#include <string_view>

#include "server/report_service.h"

namespace vellumark::server {

void logCall(const std::string& peer, std::string_view operation, const CallOutcome& outcome,
             std::chrono::steady_clock::time_point started);

}  // namespace vellumark::server
