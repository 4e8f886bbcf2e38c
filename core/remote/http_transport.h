#pragma once
// HTTP(S) for the service client, over libcurl in the HTTP module (loaded on the first call):
// certificates are always verified (a CA file may be named; there is no switch to turn
// checking off), redirects are not followed, only http and https are spoken, bodies are capped
// and every call has a timeout. A transport keeps its connection open between calls when the
// server allows it; a copy starts with none of its own, so copies handed to other threads never
// share one.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/common/result.h"
#include "core/remote/http_request.h"

namespace vellumark::remote {

struct TransportSettings {
    std::filesystem::path caFile;  // empty: the system's CA store
    std::chrono::seconds connectTimeout{10};
    std::chrono::seconds timeout{60};
};

class HttpTransport {
  public:
    explicit HttpTransport(TransportSettings settings) : settings_(std::move(settings)) {}
    HttpTransport(const HttpTransport& other) : settings_(other.settings_) {}
    HttpTransport& operator=(const HttpTransport& other);
    HttpTransport(HttpTransport&&) noexcept = default;
    HttpTransport& operator=(HttpTransport&&) noexcept = default;
    ~HttpTransport() = default;

    // A reply of any HTTP status; an error only when no reply came (kUnavailable, with
    // libcurl's reason, or the loader's when the HTTP module cannot be loaded) or the body
    // passed `maxBytes`.
    common::Result<HttpReply> get(const std::string& url, std::size_t maxBytes) const;
    common::Result<HttpReply> postSoap(const std::string& url, const std::string& soapAction,
                                       const std::string& body, std::size_t maxBytes) const;

  private:
    common::Result<HttpReply> perform(const std::string& url, const std::string* soapAction,
                                      const std::string* body, std::size_t maxBytes) const;
    // The module's entry and handle, kept between calls (looking the entry up loads the module
    // again); a call made while another thread's call holds them goes out on its own.
    struct KeptHandle {
        std::mutex inUse;
        PerformHttpRequest* send = nullptr;
        HttpHandle handle;
    };
    TransportSettings settings_;
    std::unique_ptr<KeptHandle> kept_ = std::make_unique<KeptHandle>();
};

}  // namespace vellumark::remote
