/*
 * Writes and reads SOAP 1.1 envelopes for the operations in the contract table. Outgoing requests,
 * responses and faults are assembled directly into one string, with character data escaped by a
 * scan that tests eight bytes at a time. Incoming text is size-checked and parsed with pugixml,
 * and its Envelope and Body are checked against the SOAP namespace. readValues then pulls the
 * parameters the operation's modes call for and validates each against its declared type. Values
 * travel in a SoapMessage keyed by parameter name, whose accessors read a missing name as empty,
 * zero or false.
 */
#include "core/remote/soap_envelope.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include <pugixml.hpp>

namespace vellumark::remote {
namespace {

using common::ErrorCode;
using common::makeError;

// A static empty string, so that SoapMessage::text can return a reference even for a name it does
// not hold.
const std::string kEmpty;

std::string_view localName(std::string_view name) {
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace an element's prefix stands for, looked up through its ancestors.
std::string_view namespaceOf(pugi::xml_node node) {
    // An unprefixed element takes its namespace from the nearest xmlns, and a prefixed one from
    // the nearest xmlns:prefix, searching upward from the element itself. If nothing is declared
    // the result is an empty view. The view points into the document, so it lasts only as long as
    // the document does.
    std::string_view name = node.name();
    auto colon = name.find(':');
    std::string attribute =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (auto a = n.attribute(attribute.c_str())) return a.value();
    }
    return {};
}

pugi::xml_node firstElement(pugi::xml_node parent) {
    for (auto child : parent.children())
        if (child.type() == pugi::node_element) return child;
    return {};
}

pugi::xml_node childByLocalName(pugi::xml_node parent, std::string_view name) {
    // Only the prefix is ignored; callers that care about the namespace check it separately with
    // namespaceOf.
    for (auto child : parent.children()) {
        if (child.type() == pugi::node_element && localName(child.name()) == name) return child;
    }
    return {};
}

// The element's text: its character data, CDATA included.
std::string textOf(pugi::xml_node node) {
    std::string text;
    // Only direct text children count; text inside nested elements is not collected.
    for (auto child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

bool validValue(ValueType type, std::string_view text) {
    // The whole text must parse as one number. "12" passes for kInt, while "", " 12", "12a" and
    // "+12" fail, since from_chars accepts no plus sign, spaces or trailing bytes. For kByte,
    // "256" fails the range check.
    auto fitsInt = [&](std::int64_t low, std::int64_t high) {
        std::int64_t v = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && v >= low &&
               v <= high;
    };
    switch (type) {
        case ValueType::kString:
            return true;
        case ValueType::kInt:
            return fitsInt(INT32_MIN, INT32_MAX);
        case ValueType::kByte:
            return fitsInt(0, 255);
        case ValueType::kBoolean:
            // Only these four spellings of xs:boolean are accepted, so "True" fails.
            return text == "true" || text == "false" || text == "1" || text == "0";
    }
    return false;
}

// Keeps the document alive beside the body node, which points into it.
struct Envelope {
    pugi::xml_document doc;
    pugi::xml_node body;
};

common::Status loadEnvelope(std::string_view text, std::size_t maxBytes, Envelope& out) {
    // The size is checked before parsing, so an oversized message is never loaded.
    if (text.size() > maxBytes) {
        return makeError(ErrorCode::kFormat, "Mensagem SOAP maior que o limite de " +
                                                 std::to_string(maxBytes) + " bytes");
    }
    auto parsed =
        out.doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        return makeError(ErrorCode::kFormat,
                         std::string("XML malformado: ") + parsed.description());
    }
    // firstElement skips the XML declaration and any comments, so the document's first element
    // must be the Envelope.
    pugi::xml_node envelope = firstElement(out.doc);
    if (localName(envelope.name()) != "Envelope" ||
        namespaceOf(envelope) != kSoapEnvelopeNamespace) {
        return makeError(ErrorCode::kFormat, "Envelope SOAP 1.1 ausente");
    }
    out.body = childByLocalName(envelope, "Body");
    if (!out.body || namespaceOf(out.body) != kSoapEnvelopeNamespace) {
        return makeError(ErrorCode::kFormat, "Corpo SOAP ausente");
    }
    return common::Ok{};
}

// Reads the parameters of `wanted` modes from `call` into `message`.
common::Status readValues(pugi::xml_node call, const Operation& op, bool response,
                          SoapMessage& message) {
    auto take = [&](std::string_view name, ValueType type) -> common::Status {
        pugi::xml_node node = childByLocalName(call, name);
        if (!node) return makeError(ErrorCode::kFormat, "Parâmetro ausente: " + std::string(name));
        std::string text = textOf(node);
        if (!validValue(type, text)) {
            return makeError(ErrorCode::kFormat,
                             "Valor inválido no parâmetro " + std::string(name));
        }
        message.values.insert_or_assign(std::string(name), std::move(text));
        return common::Ok{};
    };
    if (response) {
        // A response reads the result first, under kResultName and with the operation's result
        // type.
        if (auto s = take(kResultName, op.result); !s) return s;
    }
    for (const Parameter& p : op.parameters) {
        // Requests take kIn and kInOut parameters, and responses take kOut and kInOut. For LogIn,
        // the request reads Usuario and Senha, and the response reads the result and ConnectionID.
        bool wanted = p.mode == ParameterMode::kInOut ||
                      (p.mode == (response ? ParameterMode::kOut : ParameterMode::kIn));
        if (!wanted) continue;
        // The first missing or invalid parameter ends the read with its error.
        if (auto s = take(p.name, p.type); !s) return s;
    }
    return common::Ok{};
}

// Envelopes are written straight into one string, byte for byte as the XML library wrote
// them before (a page's hexadecimal digits went through five copies on their way out).
constexpr std::string_view kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">";
constexpr std::string_view kEnvelopeEnd = "</SOAP-ENV:Envelope>";
// Ensures the namespace written in kEnvelopeStart is the same one loadEnvelope demands when
// reading.
static_assert(kEnvelopeStart.find(kSoapEnvelopeNamespace) != std::string_view::npos);

// Whether a byte of character data is written as it stands: control characters other than
// tab and line feed, and &, < and >, are not.
constexpr bool writtenAsIs(unsigned char c) {
    // Bytes at or above 0x80 pass as they stand, so UTF-8 sequences are copied untouched.
    return c >= 0x20 ? c != '&' && c != '<' && c != '>' : c == '\t' || c == '\n';
}

// Whether any of the eight bytes in `word` may need escaping (any below 0x20, or &, < or >),
// tested on all eight at once.
constexpr bool mayNeedEscaping(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    // Nonzero when some byte of w is zero. XORing the word with a byte repeated eight times zeroes
    // exactly the bytes equal to that byte.
    auto anyZero = [&](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    // Nonzero when some byte is below 0x20: subtracting 0x20 from such a byte borrows into its
    // high bit, and ~word masks out bytes whose high bit was already set.
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighs;
    return (below20 | anyZero(word ^ (kOnes * '&')) | anyZero(word ^ (kOnes * '<')) |
            anyZero(word ^ (kOnes * '>'))) != 0;
}

// How many bytes at the start of `text` are written as they stand. A page is thousands of
// hexadecimal digits, so they are checked eight at a time.
std::size_t plainRun(std::string_view text) {
    // Whole 8-byte words are tested first, and the final loop handles the fewer than eight bytes
    // left after them.
    std::size_t i = 0;
    while (i + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        // No flagged byte in the word, so all eight are copied as they stand.
        if (!mayNeedEscaping(word)) {
            i += 8;
            continue;
        }
        // A flagged word is rechecked byte by byte: the first byte that needs escaping ends the
        // run, and otherwise the scan resumes with the next word.
        const std::size_t end = i + 8;
        while (i < end && writtenAsIs(static_cast<unsigned char>(text[i]))) ++i;
        if (i < end) return i;
    }
    while (i < text.size() && writtenAsIs(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// Character data as the library escaped it: the value ends at a NUL, &, < and > become
// entities and control characters other than tab and line feed become two-digit character
// references. CR is one of them here: a literal CR would reach the peer as LF (XML
// line-end handling), so only a reference keeps the CR LF of multi-line values.
void appendText(std::string& out, std::string_view text) {
    // Everything from the first NUL on is dropped; with no NUL, find gives npos and the whole text
    // is kept.
    text = text.substr(0, text.find('\0'));
    for (;;) {
        const std::size_t plain = plainRun(text);
        out.append(text.data(), plain);
        if (plain == text.size()) return;
        const auto c = static_cast<unsigned char>(text[plain]);
        // The escaped byte is consumed before the next plain run is scanned.
        text.remove_prefix(plain + 1);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                // Only bytes below 0x20 reach here, so two decimal digits always suffice: CR (13)
                // becomes "&#13;" and 0x01 becomes "&#01;".
                out += "&#";
                out.push_back(static_cast<char>('0' + c / 10));
                out.push_back(static_cast<char>('0' + c % 10));
                out.push_back(';');
        }
    }
}

void appendElement(std::string& out, std::string_view name, std::string_view value) {
    out.push_back('<');
    out += name;
    out.push_back('>');
    appendText(out, value);
    out += "</";
    out += name;
    out.push_back('>');
}

// Writes every credential name in order, a missing one as an empty element, inside a header
// element in the service namespace.
void appendCredentialsHeader(std::string& out, const SoapMessage& values) {
    out += "<SOAP-ENV:Header><NS1:";
    out += kCredentialsHeader;
    out += " xmlns:NS1=\"";
    out += kNamespace;
    out += "\">";
    for (std::string_view name : kCredentialNames) appendElement(out, name, values.text(name));
    out += "</NS1:";
    out += kCredentialsHeader;
    out += "></SOAP-ENV:Header>";
}

std::string buildCall(const Operation& op, const SoapMessage& values, bool response) {
    const std::string_view suffix = response ? "Response" : "";
    auto wanted = [&](const Parameter& p) {
        return p.mode == ParameterMode::kInOut ||
               (p.mode == (response ? ParameterMode::kOut : ParameterMode::kIn));
    };
    // Reserves an estimate: the envelope text, 256 bytes for the wrapper tags, and for each
    // parameter its value plus its name twice and the five bytes of "<", ">", "</" and ">".
    // Escaping can outgrow the estimate, which costs only a reallocation.
    std::size_t size =
        kEnvelopeStart.size() + kEnvelopeEnd.size() + 256 + values.text(kResultName).size();
    for (const Parameter& p : op.parameters)
        size += 2 * p.name.size() + 5 + values.text(p.name).size();
    std::string out;
    out.reserve(size);
    out += kEnvelopeStart;
    // Only requests get the header; responses never carry credentials.
    if (!response && op.credentialsInHeader) appendCredentialsHeader(out, values);
    out += "<SOAP-ENV:Body><NS1:";
    out += op.name;
    out += suffix;
    out += " xmlns:NS1=\"";
    out += kNamespace;
    out += "\">";
    // A response's element is named operation plus "Response", and the result is written ahead of
    // the out and in-out parameters.
    if (response) appendElement(out, kResultName, values.text(kResultName));
    for (const Parameter& p : op.parameters) {
        // A parameter missing from values is written as an empty element rather than left out,
        // because readValues refuses an absent one.
        if (wanted(p)) appendElement(out, p.name, values.text(p.name));
    }
    out += "</NS1:";
    out += op.name;
    out += suffix;
    out += "></SOAP-ENV:Body>";
    out += kEnvelopeEnd;
    return out;
}

// The header's credentials, when the request has them; a caller without them is refused by
// the service like any other unknown connection.
common::Status readCredentialsHeader(pugi::xml_node envelope, SoapMessage& message) {
    pugi::xml_node header = childByLocalName(envelope, "Header");
    // A missing Header or credentials element, or one in another namespace, leaves the credentials
    // unset rather than failing the parse.
    if (!header || namespaceOf(header) != kSoapEnvelopeNamespace) return common::Ok{};
    pugi::xml_node credentials = childByLocalName(header, kCredentialsHeader);
    if (!credentials || namespaceOf(credentials) != kNamespace) return common::Ok{};
    for (std::string_view name : kCredentialNames) {
        pugi::xml_node node = childByLocalName(credentials, name);
        // Each credential may be absent; only ConnectionID is validated, as an int.
        if (!node) continue;
        std::string text = textOf(node);
        if (name == "ConnectionID" && !validValue(ValueType::kInt, text)) {
            return makeError(ErrorCode::kFormat,
                             "Valor inválido no cabeçalho " + std::string(kCredentialsHeader));
        }
        // insert_or_assign lets a header value replace a body value of the same name.
        message.values.insert_or_assign(std::string(name), std::move(text));
    }
    return common::Ok{};
}

}  // namespace

const std::string& SoapMessage::text(std::string_view name) const {
    auto found = values.find(name);
    return found == values.end() ? kEmpty : found->second;
}

std::int64_t SoapMessage::number(std::string_view name) const {
    const std::string& t = text(name);
    std::int64_t v = 0;
    // A missing or unparsable value leaves v at 0, and a number followed by other text, as in
    // "12a", yields its leading 12.
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

bool SoapMessage::flag(std::string_view name) const {
    const std::string& t = text(name);
    // Only "true" and "1" count as set; anything else, absence included, reads as false.
    return t == "true" || t == "1";
}

std::string buildRequest(const Operation& operation, const SoapMessage& values) {
    return buildCall(operation, values, false);
}

std::string buildResponse(const Operation& operation, const SoapMessage& values) {
    return buildCall(operation, values, true);
}

std::string buildFault(std::string_view code, std::string_view text) {
    std::string out(kEnvelopeStart);
    out += "<SOAP-ENV:Body><SOAP-ENV:Fault>";
    // The code gets the envelope prefix, so "Server" is written as "SOAP-ENV:Server".
    appendElement(out, "faultcode", "SOAP-ENV:" + std::string(code));
    appendElement(out, "faultstring", text);
    out += "</SOAP-ENV:Fault></SOAP-ENV:Body>";
    out += kEnvelopeEnd;
    return out;
}

common::Result<SoapMessage> parseRequest(std::string_view body, std::size_t maxBytes) {
    Envelope envelope;
    if (auto s = loadEnvelope(body, maxBytes, envelope); !s) return s.error();
    // The operation is the first element inside Body. Its namespace must be the service's, and its
    // local name must be one in the table.
    pugi::xml_node call = firstElement(envelope.body);
    if (!call) return makeError(ErrorCode::kFormat, "Operação ausente no corpo SOAP");
    if (namespaceOf(call) != kNamespace) {
        return makeError(ErrorCode::kFormat, "Namespace da operação desconhecido");
    }
    SoapMessage message;
    message.operation = findOperation(localName(call.name()));
    if (message.operation == nullptr) {
        return makeError(ErrorCode::kFormat,
                         "Operação desconhecida: " + std::string(localName(call.name())));
    }
    if (auto s = readValues(call, *message.operation, false, message); !s) return s.error();
    if (message.operation->credentialsInHeader) {
        // Header credentials are read after the body values; envelope.body.parent() is the
        // Envelope element that holds the Header.
        if (auto s = readCredentialsHeader(envelope.body.parent(), message); !s) return s.error();
    }
    return message;
}

common::Result<SoapMessage> parseResponse(const Operation& operation, std::string_view body,
                                          std::size_t maxBytes) {
    Envelope envelope;
    if (auto s = loadEnvelope(body, maxBytes, envelope); !s) return s.error();
    pugi::xml_node call = firstElement(envelope.body);
    // A Fault is checked before the operation name, so a service error comes back as kRefused with
    // its faultstring, or with a fixed text when that is empty. An empty Body gives an empty name
    // and ends as the other-operation error.
    if (localName(call.name()) == "Fault") {
        std::string text = textOf(childByLocalName(call, "faultstring"));
        return makeError(ErrorCode::kRefused, text.empty() ? "Falha SOAP sem descrição" : text);
    }
    if (localName(call.name()) != std::string(operation.name) + "Response") {
        return makeError(ErrorCode::kFormat, "Resposta SOAP de outra operação");
    }
    SoapMessage message;
    message.operation = &operation;
    if (auto s = readValues(call, operation, true, message); !s) return s.error();
    return message;
}

bool soapActionMatches(std::string_view header, const Operation& operation) {
    // One pair of surrounding quotes is removed, so both the quoted and the bare SOAPAction match;
    // beyond that the comparison is exact.
    if (header.size() >= 2 && header.front() == '"' && header.back() == '"') {
        header = header.substr(1, header.size() - 2);
    }
    return header == soapAction(operation.name);
}

}  // namespace vellumark::remote
