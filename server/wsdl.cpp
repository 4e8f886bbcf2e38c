/*
 * Builds the service's WSDL text with pugixml, driven by the operation and credential tables of
 * the remote contract. One pass writes a Request and a Response message per operation. A second
 * pass fills the portType and the RPC binding, which were both created before it, so every
 * operation lands under the same two nodes. Operations flagged credentialsInHeader also get a
 * soap:header on their input, which points at the shared credentials message. The service's port
 * then refers to the binding by the same "binding"-suffixed name.
 */
#include "server/wsdl.h"

#include <sstream>

#include <pugixml.hpp>

#include "core/remote/service_contract.h"
#include "core/remote/soap_envelope.h"

namespace vellumark::server {
namespace {

// pugixml attributes take const char*, so each string_view is copied into a std::string whose
// c_str() lives until the end of the full expression; pugixml copies the value it is given.
std::string str(std::string_view s) {
    return std::string(s);
}

}  // namespace

std::string buildWsdl(const std::string& endpoint) {
    using remote::ParameterMode;
    const std::string ns = str(remote::kNamespace);
    pugi::xml_document doc;
    auto declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    auto defs = doc.append_child("definitions");
    defs.append_attribute("xmlns") = "http://schemas.xmlsoap.org/wsdl/";
    defs.append_attribute("xmlns:xs") = "http://www.w3.org/2001/XMLSchema";
    defs.append_attribute("xmlns:soap") = "http://schemas.xmlsoap.org/wsdl/soap/";
    defs.append_attribute("xmlns:tns") = ns.c_str();
    defs.append_attribute("name") = str(remote::kServiceName).c_str();
    defs.append_attribute("targetNamespace") = ns.c_str();

    auto schema = defs.append_child("types").append_child("xs:schema");
    schema.append_attribute("targetNamespace") = ns.c_str();
    const std::string header = str(remote::kCredentialsHeader);
    auto credentials = schema.append_child("xs:element");
    credentials.append_attribute("name") = header.c_str();
    auto sequence = credentials.append_child("xs:complexType").append_child("xs:sequence");
    // The credentials header is one element whose fields follow kCredentialNames in order;
    // ConnectionID is typed xs:int and every other field xs:string.
    for (std::string_view name : remote::kCredentialNames) {
        auto e = sequence.append_child("xs:element");
        e.append_attribute("name") = str(name).c_str();
        e.append_attribute("type") = name == "ConnectionID" ? "xs:int" : "xs:string";
    }
    // The message and part are both named after the header element, which is what each soap:header
    // below refers to.
    auto headerMessage = defs.append_child("message");
    headerMessage.append_attribute("name") = header.c_str();
    auto headerPart = headerMessage.append_child("part");
    headerPart.append_attribute("name") = header.c_str();
    headerPart.append_attribute("element") = ("tns:" + header).c_str();

    for (const remote::Operation& op : remote::operations()) {
        for (bool response : {false, true}) {
            auto message = defs.append_child("message");
            message.append_attribute("name") =
                (str(op.name) + (response ? "Response" : "Request")).c_str();
            auto part = [&](std::string_view name, remote::ValueType type) {
                auto p = message.append_child("part");
                p.append_attribute("name") = str(name).c_str();
                p.append_attribute("type") = str(remote::xsdType(type)).c_str();
            };
            // The result part comes first in a Response, followed by the parameters in declaration
            // order.
            if (response) part(remote::kResultName, op.result);
            for (const remote::Parameter& p : op.parameters) {
                // kInOut parameters go in both messages, kIn only in the Request and kOut only in
                // the Response; for example, an operation with one kIn and one kInOut has a
                // Request with two parts and a Response with the result plus the kInOut part.
                bool wanted = p.mode == ParameterMode::kInOut ||
                              p.mode == (response ? ParameterMode::kOut : ParameterMode::kIn);
                if (wanted) part(p.name, p.type);
            }
        }
    }

    auto portType = defs.append_child("portType");
    portType.append_attribute("name") = str(remote::kInterfaceName).c_str();
    auto binding = defs.append_child("binding");
    // The binding's name is the interface name plus "binding", and the port below must use the
    // same string.
    binding.append_attribute("name") = (str(remote::kInterfaceName) + "binding").c_str();
    binding.append_attribute("type") = ("tns:" + str(remote::kInterfaceName)).c_str();
    auto soapBinding = binding.append_child("soap:binding");
    soapBinding.append_attribute("style") = "rpc";
    soapBinding.append_attribute("transport") = "http://schemas.xmlsoap.org/soap/http";

    for (const remote::Operation& op : remote::operations()) {
        auto abstract = portType.append_child("operation");
        abstract.append_attribute("name") = str(op.name).c_str();
        abstract.append_child("input").append_attribute("message") =
            ("tns:" + str(op.name) + "Request").c_str();
        abstract.append_child("output").append_attribute("message") =
            ("tns:" + str(op.name) + "Response").c_str();

        auto concrete = binding.append_child("operation");
        concrete.append_attribute("name") = str(op.name).c_str();
        auto soapOp = concrete.append_child("soap:operation");
        soapOp.append_attribute("soapAction") = remote::soapAction(op.name).c_str();
        soapOp.append_attribute("style") = "rpc";
        for (const char* direction : {"input", "output"}) {
            auto message = concrete.append_child(direction);
            auto body = message.append_child("soap:body");
            body.append_attribute("use") = "literal";
            body.append_attribute("namespace") = ns.c_str();
            // Only the input carries the credentials header, never the output.
            if (op.credentialsInHeader && std::string_view(direction) == "input") {
                auto soapHeader = message.append_child("soap:header");
                soapHeader.append_attribute("message") = ("tns:" + header).c_str();
                soapHeader.append_attribute("part") = header.c_str();
                soapHeader.append_attribute("use") = "literal";
            }
        }
    }

    auto service = defs.append_child("service");
    service.append_attribute("name") = str(remote::kServiceName).c_str();
    auto port = service.append_child("port");
    port.append_attribute("name") = str(remote::kPortName).c_str();
    port.append_attribute("binding") = ("tns:" + str(remote::kInterfaceName) + "binding").c_str();
    port.append_child("soap:address").append_attribute("location") = endpoint.c_str();

    std::ostringstream out;
    // Written with two-space indentation and UTF-8, matching the declaration's encoding attribute.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace vellumark::server
