#include "core/remote/soap_envelope.h"

#include <charconv>
#include <sstream>

#include <pugixml.hpp>

namespace vellumark::remote {
namespace {

using common::ErrorCode;
using common::makeError;

const std::string kEmpty;

std::string_view localName(std::string_view name) {
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace an element's prefix stands for, looked up through its ancestors.
std::string_view namespaceOf(pugi::xml_node node) {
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
    for (auto child : parent.children()) {
        if (child.type() == pugi::node_element && localName(child.name()) == name) return child;
    }
    return {};
}

// The element's text: its character data, CDATA included.
std::string textOf(pugi::xml_node node) {
    std::string text;
    for (auto child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

bool validValue(ValueType type, std::string_view text) {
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
            return text == "true" || text == "false" || text == "1" || text == "0";
    }
    return false;
}

struct Envelope {
    pugi::xml_document doc;
    pugi::xml_node body;
};

common::Status loadEnvelope(std::string_view text, std::size_t maxBytes, Envelope& out) {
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
        if (auto s = take(kResultName, op.result); !s) return s;
    }
    for (const Parameter& p : op.parameters) {
        bool wanted = p.mode == ParameterMode::kInOut ||
                      (p.mode == (response ? ParameterMode::kOut : ParameterMode::kIn));
        if (!wanted) continue;
        if (auto s = take(p.name, p.type); !s) return s;
    }
    return common::Ok{};
}

pugi::xml_node startEnvelope(pugi::xml_document& doc) {
    auto declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    auto envelope = doc.append_child("SOAP-ENV:Envelope");
    envelope.append_attribute("xmlns:SOAP-ENV") = std::string(kSoapEnvelopeNamespace).c_str();
    return envelope.append_child("SOAP-ENV:Body");
}

void addCredentialsHeader(pugi::xml_node body, const SoapMessage& values) {
    auto header = body.parent().insert_child_before("SOAP-ENV:Header", body);
    auto credentials = header.append_child(("NS1:" + std::string(kCredentialsHeader)).c_str());
    credentials.append_attribute("xmlns:NS1") = std::string(kNamespace).c_str();
    for (std::string_view name : kCredentialNames) {
        credentials.append_child(std::string(name).c_str()).text().set(values.text(name).c_str());
    }
}

// The header's credentials, when the request has them; a caller without them is refused by
// the service like any other unknown connection.
common::Status readCredentialsHeader(pugi::xml_node envelope, SoapMessage& message) {
    pugi::xml_node header = childByLocalName(envelope, "Header");
    if (!header || namespaceOf(header) != kSoapEnvelopeNamespace) return common::Ok{};
    pugi::xml_node credentials = childByLocalName(header, kCredentialsHeader);
    if (!credentials || namespaceOf(credentials) != kNamespace) return common::Ok{};
    for (std::string_view name : kCredentialNames) {
        pugi::xml_node node = childByLocalName(credentials, name);
        if (!node) continue;
        std::string text = textOf(node);
        if (name == "ConnectionID" && !validValue(ValueType::kInt, text)) {
            return makeError(ErrorCode::kFormat,
                             "Valor inválido no cabeçalho " + std::string(kCredentialsHeader));
        }
        message.values.insert_or_assign(std::string(name), std::move(text));
    }
    return common::Ok{};
}

std::string save(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    // A literal CR would reach the peer as LF (XML line-end handling); only a character
    // reference keeps the CR LF of multi-line values. Raw output has no CR outside values.
    std::string text;
    for (char c : out.str()) {
        if (c == '\r') {
            text += "&#13;";
        } else {
            text.push_back(c);
        }
    }
    return text;
}

std::string buildCall(const Operation& op, const SoapMessage& values, bool response) {
    pugi::xml_document doc;
    auto body = startEnvelope(doc);
    std::string name = "NS1:" + std::string(op.name) + (response ? "Response" : "");
    auto call = body.append_child(name.c_str());
    call.append_attribute("xmlns:NS1") = std::string(kNamespace).c_str();
    if (!response && op.credentialsInHeader) addCredentialsHeader(body, values);
    auto add = [&](std::string_view param) {
        std::string n(param);
        call.append_child(n.c_str()).text().set(values.text(param).c_str());
    };
    if (response) add(kResultName);
    for (const Parameter& p : op.parameters) {
        bool wanted = p.mode == ParameterMode::kInOut ||
                      (p.mode == (response ? ParameterMode::kOut : ParameterMode::kIn));
        if (wanted) add(p.name);
    }
    return save(doc);
}

}  // namespace

const std::string& SoapMessage::text(std::string_view name) const {
    auto found = values.find(name);
    return found == values.end() ? kEmpty : found->second;
}

std::int64_t SoapMessage::number(std::string_view name) const {
    const std::string& t = text(name);
    std::int64_t v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

bool SoapMessage::flag(std::string_view name) const {
    const std::string& t = text(name);
    return t == "true" || t == "1";
}

std::string buildRequest(const Operation& operation, const SoapMessage& values) {
    return buildCall(operation, values, false);
}

std::string buildResponse(const Operation& operation, const SoapMessage& values) {
    return buildCall(operation, values, true);
}

std::string buildFault(std::string_view code, std::string_view text) {
    pugi::xml_document doc;
    auto fault = startEnvelope(doc).append_child("SOAP-ENV:Fault");
    fault.append_child("faultcode").text().set(("SOAP-ENV:" + std::string(code)).c_str());
    fault.append_child("faultstring").text().set(std::string(text).c_str());
    return save(doc);
}

common::Result<SoapMessage> parseRequest(std::string_view body, std::size_t maxBytes) {
    Envelope envelope;
    if (auto s = loadEnvelope(body, maxBytes, envelope); !s) return s.error();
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
        if (auto s = readCredentialsHeader(envelope.body.parent(), message); !s) return s.error();
    }
    return message;
}

common::Result<SoapMessage> parseResponse(const Operation& operation, std::string_view body,
                                          std::size_t maxBytes) {
    Envelope envelope;
    if (auto s = loadEnvelope(body, maxBytes, envelope); !s) return s.error();
    pugi::xml_node call = firstElement(envelope.body);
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
    if (header.size() >= 2 && header.front() == '"' && header.back() == '"') {
        header = header.substr(1, header.size() - 2);
    }
    return header == soapAction(operation.name);
}

}  // namespace vellumark::remote
