#pragma once
// SOAP 1.1 envelopes of the report service, RPC style: the Body holds one element named for
// the operation (the response: operation + "Response") in the interface's namespace, with one
// child per parameter, unqualified. Values are UTF-8 text; integers in decimal, booleans
// "true"/"false". An operation whose parameters name no login carries the caller's credentials
// in the header element `kCredentialsHeader`. Nothing here touches the network.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/remote/service_contract.h"

namespace vellumark::remote {

inline constexpr std::string_view kSoapEnvelopeNamespace =
    "http://schemas.xmlsoap.org/soap/envelope/";
// A request is a few short texts; a page response is at most the hex of the largest page.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{4} * 1024 * 1024;
inline constexpr std::size_t kMaxResponseBytes = std::size_t{160} * 1024 * 1024;
// The result element of a response.
inline constexpr std::string_view kResultName = "return";

struct SoapMessage {
    const Operation* operation = nullptr;
    std::map<std::string, std::string, std::less<>> values;  // by parameter name (and "return")

    const std::string& text(std::string_view name) const;
    // 0 for a missing value; values were checked against their types when parsed.
    std::int64_t number(std::string_view name) const;
    bool flag(std::string_view name) const;
};

// The request for `operation`, with its "const" and "var" parameters from `values` (missing
// ones are sent empty).
std::string buildRequest(const Operation& operation, const SoapMessage& values);
// The response with "return" and the "out" and "var" parameters.
std::string buildResponse(const Operation& operation, const SoapMessage& values);
// A fault: `code` "Client" or "Server" (prefixed with the envelope namespace's prefix).
std::string buildFault(std::string_view code, std::string_view text);

// Parses a request: a body over the cap, malformed XML, another envelope, an unknown operation
// or namespace, a missing input or one that is not of its type is a kFormat error whose
// message suits a fault string.
common::Result<SoapMessage> parseRequest(std::string_view body,
                                         std::size_t maxBytes = kMaxRequestBytes);
// Parses the response to `operation`. A fault is a kRefused error carrying its faultstring;
// a malformed envelope or a missing output a kFormat error.
common::Result<SoapMessage> parseResponse(const Operation& operation, std::string_view body,
                                          std::size_t maxBytes = kMaxResponseBytes);

// Whether an HTTP SOAPAction header (quoted or not) names `operation`.
bool soapActionMatches(std::string_view header, const Operation& operation);

}  // namespace vellumark::remote
