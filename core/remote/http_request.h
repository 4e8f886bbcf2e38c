#pragma once
// What HttpTransport asks of the HTTP module, which holds libcurl and is loaded on the first
// call: one request, sent as it says, and its reply or the reason none came.
#include <chrono>
#include <cstddef>
#include <memory>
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

// The module's connection state (a libcurl handle, with the connections it keeps alive), freed
// by the module's own function. One caller at a time: never used by two threads at once.
struct HttpHandleFree {
    void (*free)(void*) = nullptr;
    void operator()(void* handle) const { free(handle); }
};
using HttpHandle = std::unique_ptr<void, HttpHandleFree>;

// The module's one entry, looked up by the name below in the module file: sets `reply`. The
// request goes out on `handle`'s kept connection when the server left it open; an empty
// `handle` is given one, to pass back with the next request.
using PerformHttpRequest = void(const HttpRequest& request, HttpHandle& handle,
                                std::optional<common::Result<HttpReply>>& reply);
inline constexpr const char* kPerformHttpRequestEntry = "vellumark_perform_http_request";
inline constexpr const char* kHttpModule = "vellumark-http.so";

}  // namespace vellumark::remote
