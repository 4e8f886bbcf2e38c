// HTTP(S) over libcurl, as a module: only programs that call a remote service load libcurl
// and what it brings (TLS, Kerberos, LDAP).
#include <curl/curl.h>

#include <memory>
#include <optional>
#include <type_traits>

#include "core/remote/http_request.h"

namespace vellumark::remote {
namespace {

struct Sink {
    std::string body;
    std::size_t maxBytes = 0;
    bool overflow = false;
};

// This is libcurl's write callback, and a return short of size*count makes libcurl abort the
// transfer. For example, with maxBytes 1000 and 900 bytes already held, a 200-byte chunk sets
// overflow and stops it.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body.size() + n > sink->maxBytes) {
        sink->overflow = true;
        return 0;  // stops the transfer
    }
    sink->body.append(data, n);
    return n;
}

struct CurlFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void freeEasyHandle(void* handle) {
    curl_easy_cleanup(static_cast<CURL*>(handle));
}

// Puts a kept handle's options back to their defaults once its transfer is over: they point
// at this call's buffers. What the reset keeps is the point of keeping the handle: its open
// connections and TLS sessions, so the next call to the same server skips TCP and TLS set-up.
struct ResetAfterUse {
    CURL* curl;
    ~ResetAfterUse() { curl_easy_reset(curl); }
};

common::Result<HttpReply> perform(const HttpRequest& request, HttpHandle& handle) {
    if (!handle) {
        // The handle is made on first use and given this module's own free function, so it is
        // released by the code that allocated it.
        handle = HttpHandle(curl_easy_init(), HttpHandleFree{freeEasyHandle});
        if (!handle) {
            return common::makeError(common::ErrorCode::kUnavailable, "libcurl não iniciou");
        }
    }
    CURL* c = handle.get();
    // It is declared first, so it is destroyed last and resets the handle on every return, after
    // the header list is freed.
    const ResetAfterUse reset{c};
    Sink sink;
    sink.maxBytes = request.maxBytes;
    char reason[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // Only http and https are allowed, and redirects are not followed, so the request reaches only
    // the URL given.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // With NOSIGNAL set, libcurl does not use signals for its timeouts, which matters when it runs
    // off the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caCertificates = request.caCertificates;
    if (!caCertificates.empty()) {
        // CURL_BLOB_COPY makes libcurl copy the PEM, so the local string need not outlive the
        // option.
        curl_blob blob{caCertificates.data(), caCertificates.size(), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, reason);

    std::unique_ptr<curl_slist, CurlFree> headers;
    if (request.body != nullptr && request.soapAction != nullptr) {
        curl_slist* list = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
        list = curl_slist_append(list, ("SOAPAction: \"" + *request.soapAction + "\"").c_str());
        // An empty Expect header stops libcurl from sending "Expect: 100-continue" and waiting for
        // the server before sending the body.
        list = curl_slist_append(list, "Expect:");
        headers.reset(list);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
        // POSTFIELDS does not copy the body, so it is read from the caller's string, which
        // outlives this call.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
    }
    CURLcode code = curl_easy_perform(c);
    // Overflow is checked before the result code because the stopped transfer also returns an
    // error code, and the size limit is the more precise reason.
    if (sink.overflow) {
        return common::makeError(common::ErrorCode::kFormat,
                                 "Resposta do servidor remoto maior que o limite de " +
                                     std::to_string(request.maxBytes) + " bytes");
    }
    if (code != CURLE_OK) {
        std::string why = reason[0] != '\0' ? reason : curl_easy_strerror(code);
        return common::makeError(common::ErrorCode::kUnavailable,
                                 "Falha na comunicação com o servidor remoto: " + why);
    }
    HttpReply reply;
    // Any HTTP status, 500 included, comes back as a reply; only a failed transfer is an error
    // here.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(sink.body);
    return reply;
}

}  // namespace
}  // namespace vellumark::remote

// C linkage and default visibility keep the symbol name plain and exported, so it can be found by
// the name in kPerformHttpRequestEntry.
extern "C" __attribute__((visibility("default"))) void vellumark_perform_http_request(
    const vellumark::remote::HttpRequest& request, vellumark::remote::HttpHandle& handle,
    std::optional<vellumark::common::Result<vellumark::remote::HttpReply>>& reply) {
    reply = vellumark::remote::perform(request, handle);
}

// The build fails if this entry's signature stops matching the PerformHttpRequest type declared
// for it.
static_assert(std::is_same_v<decltype(vellumark_perform_http_request),
                             vellumark::remote::PerformHttpRequest>);
