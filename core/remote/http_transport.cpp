/*
 * Sends GET requests and SOAP POST requests through a function entry that is loaded from the HTTP
 * module. Both get and postSoap go through perform. perform builds the request from the settings
 * and the CA file, then borrows the kept entry and handle if no other call holds them. A call that
 * finds them taken uses a fresh local slot instead, which loads the entry again, so two calls at
 * once never share a handle.
 */
#include "core/remote/http_transport.h"

#include "core/common/input_file.h"
#include "core/common/module_loader.h"

namespace vellumark::remote {
namespace {

// Far above any bundle of CA certificates.
constexpr std::size_t kMaxCaFileBytes = std::size_t{16} * 1024 * 1024;

}  // namespace

// Copy assignment takes the other object's settings but gives this transport a new, empty
// KeptHandle. The two objects never share an entry or a handle, and a std::mutex cannot be copied
// anyway.
HttpTransport& HttpTransport::operator=(const HttpTransport& other) {
    if (this != &other) {
        settings_ = other.settings_;
        kept_ = std::make_unique<KeptHandle>();
    }
    return *this;
}

common::Result<HttpReply> HttpTransport::get(const std::string& url, std::size_t maxBytes) const {
    // Null action and body pointers are what set this call apart from postSoap inside perform.
    return perform(url, nullptr, nullptr, maxBytes);
}

common::Result<HttpReply> HttpTransport::postSoap(const std::string& url,
                                                  const std::string& soapAction,
                                                  const std::string& body,
                                                  std::size_t maxBytes) const {
    return perform(url, &soapAction, &body, maxBytes);
}

common::Result<HttpReply> HttpTransport::perform(const std::string& url,
                                                 const std::string* soapAction,
                                                 const std::string* body,
                                                 std::size_t maxBytes) const {
    HttpRequest request{
        url, soapAction, body, maxBytes, {}, settings_.connectTimeout, settings_.timeout};
    // Read here as a regular file: a FIFO named by mistake must not hang the program.
    if (!settings_.caFile.empty()) {
        // The CA file is read again on each call, so the next request sees any change to it. If it
        // cannot be read, the call fails before anything is sent.
        auto read = common::readInputFile(settings_.caFile, kMaxCaFileBytes);
        if (!read) {
            return common::makeError(
                common::ErrorCode::kInvalidArgument,
                "Arquivo de certificados da CA não pode ser lido: " + settings_.caFile.string() +
                    " (" + read.error().message + ")");
        }
        request.caCertificates = std::move(*read);
    }
    std::unique_lock<std::mutex> inUse;
    // kept_ is null only in a transport that has been moved from. try_to_lock means a second
    // caller does not wait for the kept slot.
    if (kept_) inUse = std::unique_lock(kept_->inUse, std::try_to_lock);
    KeptHandle own;
    // Two threads calling at once: the first locks and uses kept_, the second fails try_lock and
    // uses `own`. Its entry and handle are gone when perform returns.
    KeptHandle& slot = inUse.owns_lock() ? *kept_ : own;
    // A kept slot looks the entry up once; a local slot looks it up on every call.
    if (slot.send == nullptr) {
        auto send =
            common::moduleFunction<PerformHttpRequest>(kHttpModule, kPerformHttpRequestEntry);
        if (!send) return send.error();
        slot.send = *send;
    }
    std::optional<common::Result<HttpReply>> reply;
    // `reply` is dereferenced without a check, so the entry has to set it on every path.
    slot.send(request, slot.handle, reply);
    return std::move(*reply);
}

}  // namespace vellumark::remote
