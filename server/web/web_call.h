#pragma once
// One call of the web API as its handlers see it: the request, the answer being made, the
// session it came with and what the log line will say.
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/common/cp1252.h"
#include "server/web/web_api.h"

namespace vellumark::server::web {

inline void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// `body`, JSON already written.
inline void sendJsonText(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json; charset=utf-8");
}

// UTF-8 for the browser from the archive's Windows-1252.
inline std::string text(const std::string& cp1252) {
    return common::cp1252ToUtf8(cp1252);
}

struct WebApi::Call {
    const httplib::Request& req;
    httplib::Response& res;
    CallOutcome outcome{"-", "ok"};
    WebSession session;

    void fail(int status, const std::string& message, const char* why = nullptr) {
        outcome.status = why ? why : std::to_string(status);
        sendJson(res, status, nlohmann::json{{"error", message}});
    }
    void answer(int status, const nlohmann::json& body) { sendJson(res, status, body); }
};

}  // namespace vellumark::server::web
