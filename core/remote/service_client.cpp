/*
 * Speaks the report service's SOAP operations over HTTP. connect fetches the WSDL, takes the
 * endpoint from the service's port and builds the client. LogIn then stores the connection number
 * and credentials, which credentials() copies into every later request. Each operation fills a
 * SoapMessage with named inputs and passes it to call, which builds the envelope from the contract
 * table, posts it and parses the reply; the operation then reads its typed outputs back by name.
 * Packed result texts are unpacked and converted from Windows-1252 to UTF-8 before they reach the
 * caller.
 */
#include "core/remote/service_client.h"

#include <algorithm>

#include <pugixml.hpp>

#include "core/common/cp1252.h"
#include "core/remote/packed_text.h"

namespace vellumark::remote {
namespace {

using common::ErrorCode;
using common::makeError;

// One mebibyte: the reply limit handed to the transport when fetching the WSDL.
constexpr std::size_t kMaxWsdlBytes = std::size_t{1024} * 1024;

std::string_view localName(std::string_view name) {
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Matches on the local name, so any namespace prefix is accepted, and an empty nameAttr skips the
// name check. When nothing matches it returns a null node; pugixml lets calls on a null node chain
// to empty values, so endpointFromWsdl needs only one final check.
pugi::xml_node child(pugi::xml_node parent, std::string_view name, std::string_view nameAttr = {}) {
    for (auto c : parent.children()) {
        if (c.type() == pugi::node_element && localName(c.name()) == name &&
            (nameAttr.empty() || nameAttr == c.attribute("name").value())) {
            return c;
        }
    }
    return {};
}

// Packed Windows-1252 text as UTF-8.
std::string unpackUtf8(const std::string& packed) {
    return common::cp1252ToUtf8(unpackText(packed));
}

// Run lines begin with a "YYYY/MM/DD, HH:NN:SS" date, so descending string order puts the newest
// run first.
std::vector<std::string> sortedDescending(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end(), std::greater<>());
    return lines;
}

}  // namespace

common::Result<std::string> endpointFromWsdl(std::string_view wsdl) {
    pugi::xml_document doc;
    if (!doc.load_buffer(wsdl.data(), wsdl.size())) {
        return makeError(ErrorCode::kFormat, "WSDL do servidor remoto ilegível");
    }
    pugi::xml_node definitions = doc.document_element();
    auto service = child(definitions, "service", kServiceName);
    auto port = child(service, "port", kPortName);
    // A missing service, port or address element all end here as an empty location.
    std::string location = child(port, "address").attribute("location").value();
    if (location.empty()) {
        return makeError(ErrorCode::kFormat, "WSDL sem endereço para " + std::string(kPortName));
    }
    return location;
}

common::Result<ServiceClient> ServiceClient::connect(const std::string& wsdlUrl,
                                                     TransportSettings settings) {
    HttpTransport transport(std::move(settings));
    auto reply = transport.get(wsdlUrl, kMaxWsdlBytes);
    if (!reply) return reply.error();
    // Any status other than 200 is reported as kUnavailable, with the status in the message.
    if (reply->status != 200) {
        return makeError(ErrorCode::kUnavailable, "WSDL não encontrado em " + wsdlUrl + " (HTTP " +
                                                      std::to_string(reply->status) + ")");
    }
    auto endpoint = endpointFromWsdl(reply->body);
    if (!endpoint) return endpoint.error();
    // Only a downgrade is refused: an http WSDL may name either scheme, but an https WSDL must
    // name an https endpoint.
    if (wsdlUrl.starts_with("https://") && !endpoint->starts_with("https://")) {
        return makeError(
            ErrorCode::kRefused,
            "O WSDL aponta para um endereço sem HTTPS; conexão recusada: " + *endpoint);
    }
    return ServiceClient(std::move(transport), std::move(*endpoint));
}

common::Result<SoapMessage> ServiceClient::call(std::string_view operation,
                                                const SoapMessage& inputs) const {
    const Operation* op = findOperation(operation);
    if (op == nullptr) return makeError(ErrorCode::kInvalidArgument, "Operação desconhecida");
    auto reply = transport_.postSoap(endpoint_, soapAction(op->name), buildRequest(*op, inputs),
                                     kMaxResponseBytes);
    if (!reply) return reply.error();
    // A status of 500 is let through because a SOAP fault arrives with it; parseResponse then
    // turns the Fault element into a kRefused error carrying its faultstring.
    if (reply->status != 200 && reply->status != 500) {
        return makeError(ErrorCode::kUnavailable,
                         "Servidor remoto respondeu HTTP " + std::to_string(reply->status));
    }
    return parseResponse(*op, reply->body);
}

// Before a successful LogIn this sends an empty user and password and ConnectionID "0".
SoapMessage ServiceClient::credentials() const {
    SoapMessage m;
    m.values["Usuario"] = user_;
    m.values["Senha"] = password_;
    m.values["ConnectionID"] = std::to_string(connectionId_);
    return m;
}

common::Result<ServiceClient::Login> ServiceClient::LogIn(const std::string& user,
                                                          const std::string& password) {
    SoapMessage in;
    in.values["Usuario"] = user;
    in.values["Senha"] = password;
    auto out = call("LogIn", in);
    if (!out) {
        // A failed call resets the connection number, so later requests carry 0; the stored user
        // and password are left as they were.
        connectionId_ = 0;
        return out.error();
    }
    Login login;
    login.ConnectionID = static_cast<std::int32_t>(out->number("ConnectionID"));
    login.text = unpackUtf8(out->text(kResultName));
    connectionId_ = login.ConnectionID;
    // A ConnectionID of 0 means the server refused the login and put its reason in text. Only a
    // nonzero ID replaces the stored user and password.
    if (connectionId_ != 0) {
        user_ = user;
        password_ = password;
    }
    return login;
}

common::Result<RunLists> ServiceClient::GetRelatorio(const std::string& codRel,
                                                     const std::string& fullPaths) {
    SoapMessage in = credentials();
    // The code list is sent one code per line, so even a single code ends in CR LF.
    in.values["ListaCodRel"] = codRel + "\r\n";
    in.values["FullPaths"] = fullPaths;
    auto out = call("GetRelatorio", in);
    if (!out) return out.error();
    RunLists lists;
    lists.displayed = sortedDescending(splitLines(unpackUtf8(out->text(kResultName))));
    lists.paths = sortedDescending(splitLines(unpackUtf8(out->text("FullPaths"))));
    return lists;
}

common::Result<std::pair<std::int32_t, OpenedReport>> ServiceClient::AbreRelatorio(
    const std::string& path) {
    SoapMessage in = credentials();
    in.values["FullPath"] = path;
    auto out = call("AbreRelatorio", in);
    if (!out) return out.error();
    OpenedReport opened;
    opened.QtdPaginas = static_cast<std::int32_t>(out->number("QtdPaginas"));
    opened.StrCampos = common::utf8ToCp1252(out->text("StrCampos"));
    // parseResponse has already checked that the byte outputs lie in 0..255, so the narrowing cast
    // keeps their values.
    opened.Rel64 = static_cast<std::uint8_t>(out->number("Rel64"));
    opened.Rel133 = static_cast<std::uint8_t>(out->number("Rel133"));
    opened.CmprBrncs = static_cast<std::uint8_t>(out->number("CmprBrncs"));
    // The outputs are filled whatever the status, so callers must check the pair's first element
    // before trusting them.
    return std::pair{static_cast<std::int32_t>(out->number(kResultName)), std::move(opened)};
}

common::Result<FetchedPage> ServiceClient::GetPagina(const std::string& path, std::int32_t page) {
    SoapMessage in = credentials();
    in.values["Relatorio"] = path;
    in.values["PagNum"] = std::to_string(page);
    auto out = call("GetPagina", in);
    if (!out) return out.error();
    FetchedPage fetched;
    fetched.QtdBytes = static_cast<std::int32_t>(out->number("QtdBytes"));
    // The hex page text is moved out of the reply rather than copied, because a page runs to
    // thousands of digits.
    fetched.Pagina = std::move(out->values["Pagina"]);
    // Unlike the other results, this text is kept as received: it is neither unpacked nor
    // converted.
    fetched.blankedColumns = out->text(kResultName);
    return fetched;
}

common::Result<std::optional<std::vector<RemoteHit>>> ServiceClient::ExecutaNovaQueryFacil(
    const std::vector<QueryGridRow>& grid, const std::string& path, const std::string& osUser,
    const std::string& pattern) {
    SoapMessage in = credentials();  // sent in the header: the operation names no login
    // The grid text is built in Windows-1252 and converted to UTF-8 for the envelope.
    in.values["gridXML"] = common::cp1252ToUtf8(writeQueryGridText(grid));
    in.values["fileName"] = path;
    in.values["usuario"] = osUser;
    in.values["mensagem"] = pattern;
    // xmlData is in-out in the contract, so an empty value is sent and the hit packet comes back
    // in the same parameter.
    in.values["xmlData"] = "";
    auto out = call("ExecutaNovaQueryFacil", in);
    if (!out) return out.error();
    // False means the report has no easy query. Only true leads on to reading the packet, and a
    // packet that does not read becomes the error.
    if (!out->flag(kResultName)) return std::optional<std::vector<RemoteHit>>();
    // The packet is unpacked but not converted to UTF-8 before it is parsed.
    auto hits = readHitPacket(unpackText(out->text("xmlData")));
    if (!hits) return hits.error();
    return std::optional<std::vector<RemoteHit>>(std::move(*hits));
}

}  // namespace vellumark::remote
