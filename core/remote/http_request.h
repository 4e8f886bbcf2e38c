#pragma once
// What HttpTransport asks of the HTTP module, which holds libcurl and is loaded on the first
// call: one request, sent as it says, and its reply or the reason none came.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "core/common/result.h"

namespace vellumark::remote {

struct HttpReply {
    long status = 0;
    std::string body;
};

struct HttpRequest {
    std::string url;
    // Both set: a SOAP POST of `body` with this action; both null: a GET.
    const std::string* soapAction = nullptr;
    const std::string* body = nullptr;
    std::size_t maxBytes = 0;
    std::string caCertificates;  // PEM; empty: the system's CA store
    std::chrono::seconds connectTimeout{0};
    std::chrono::seconds timeout{0};
};

// The module's one entry, looked up by the name below in the module file: sets `reply`.
using PerformHttpRequest = void(const HttpRequest& request,
                                std::optional<common::Result<HttpReply>>& reply);
inline constexpr const char* kPerformHttpRequestEntry = "vellumark_perform_http_request";
inline constexpr const char* kHttpModule = "vellumark-http.so";

}  // namespace vellumark::remote
