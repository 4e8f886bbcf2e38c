// Requests, responses and faults of the service, and what the parser refuses.
#include "core/remote/soap_envelope.h"

#include <gtest/gtest.h>

#include <sstream>

#include <pugixml.hpp>

namespace vellumark::remote {
namespace {

// Dereferences the lookup without a check, so the tests pass only names of listed operations.
const Operation& op(std::string_view name) {
    return *findOperation(name);
}

// insert_or_assign lets a later pair replace an earlier one of the same name.
SoapMessage values(std::initializer_list<std::pair<const std::string, std::string>> v) {
    SoapMessage m;
    for (const auto& [k, x] : v) m.values.insert_or_assign(k, x);
    return m;
}

TEST(SoapEnvelope, RequestCarriesOnlyInputsAndParsesBack) {
    // Pagina is not among GetPagina's request inputs, so it is left out. The markup characters in
    // Senha test escaping both ways.
    std::string request = buildRequest(op("GetPagina"), values({{"Usuario", "ANA"},
                                                                {"Senha", "s<&>"},
                                                                {"ConnectionID", "42"},
                                                                {"Relatorio", "/a/REL.DAT"},
                                                                {"PagNum", "3"},
                                                                {"Pagina", "no"}}));
    EXPECT_EQ(request.find("<Pagina>"), std::string::npos);
    auto parsed = parseRequest(request);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->operation->name, "GetPagina");
    EXPECT_EQ(parsed->text("Senha"), "s<&>");
    EXPECT_EQ(parsed->number("ConnectionID"), 42);
    EXPECT_EQ(parsed->number("PagNum"), 3);
}

TEST(SoapEnvelope, TheEasyQueryCarriesItsCredentialsInTheHeader) {
    std::string request = buildRequest(
        op("ExecutaNovaQueryFacil"),
        values(
            {{"Usuario", "ANA"}, {"Senha", "s"}, {"ConnectionID", "7"}, {"fileName", "/R.DAT"}}));
    // For this operation the user, password and connection id go in a Credenciais header placed
    // before the body call, and parsing reads them back as ordinary values.
    EXPECT_LT(request.find("<NS1:Credenciais"), request.find("<NS1:ExecutaNovaQueryFacil"));
    auto parsed = parseRequest(request);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->text("Usuario"), "ANA");
    EXPECT_EQ(parsed->number("ConnectionID"), 7);
    EXPECT_EQ(parsed->text("fileName"), "/R.DAT");

    // Another operation's header is not read, and a header in another namespace neither.
    std::string foreign = request;
    // Renaming the call, 21 characters, leaves the header belonging to another operation. It is
    // not read, so the inputs are missing.
    foreign.replace(foreign.find("ExecutaNovaQueryFacil"), 21, "ExecutaQueryFacil");
    EXPECT_FALSE(parseRequest(foreign).ok());  // its own inputs are missing
    std::string otherNamespace = request;
    // The first "urn:Vellumark", 13 characters, sits in the header, which comes first. Only the
    // header's namespace changes, so the body still parses but the credentials are ignored.
    otherNamespace.replace(otherNamespace.find("urn:Vellumark"), 13, "urn:Outro");
    auto anonymous = parseRequest(otherNamespace);
    ASSERT_TRUE(anonymous.ok()) << anonymous.error().message;
    EXPECT_EQ(anonymous->text("Usuario"), "");
    std::string badNumber = request;
    // Sixteen characters swap the connection id for a non-digit, which must be refused.
    badNumber.replace(badNumber.find("<ConnectionID>7<"), 16, "<ConnectionID>x<");
    EXPECT_FALSE(parseRequest(badNumber).ok());
}

TEST(SoapEnvelope, AnotherToolkitsPrefixesAndTypeAttributesAreRead) {
    // Other prefixes, xsi:type attributes and a CDATA section beside plain text are all accepted;
    // Senha joins "a" and "b" into "ab".
    std::string request =
        "<?xml version='1.0' encoding='utf-8'?>"
        "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap-env:Body><ns0:LogIn xmlns:ns0=\"urn:VellumarkServerIntf-IVellumarkServer\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<Usuario xsi:type=\"xs:string\">ANA</Usuario><Senha><![CDATA[a]]>b</Senha>"
        "</ns0:LogIn></soap-env:Body></soap-env:Envelope>";
    auto parsed = parseRequest(request);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->text("Senha"), "ab");
}

TEST(SoapEnvelope, BadRequestsAreRefusedWithAClearReason) {
    const std::string good = buildRequest(op("LogIn"), values({{"Usuario", "A"}, {"Senha", "B"}}));
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string s = good;
        // Every occurrence is replaced. The search resumes after the inserted text, so the
        // replacement is never rescanned.
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
            s.replace(at, from.size(), to);
        }
        return s;
    };
    struct Case {
        std::string body;
        std::string reason;
    } cases[] = {
        {"", "XML malformado"},
        {"<a><b></a>", "XML malformado"},
        {"<Envelope><Body/></Envelope>", "Envelope SOAP 1.1 ausente"},
        {replaced("NS1:LogIn", "NS1:LogOut"), "Operação desconhecida: LogOut"},
        {replaced("urn:VellumarkServerIntf-IVellumarkServer", "urn:outro"), "Namespace"},
        {replaced("<Senha>B</Senha>", ""), "Parâmetro ausente: Senha"},
        {buildRequest(op("GetPagina"), values({{"ConnectionID", "12a"}, {"PagNum", "1"}})),
         "Valor inválido no parâmetro ConnectionID"},
        {buildRequest(op("GetPagina"), values({{"ConnectionID", "1"}, {"PagNum", "4294967296"}})),
         "Valor inválido no parâmetro PagNum"},
        {buildRequest(op("ExecutaQueryFacil"), values({{"eBDE", "talvez"}})),
         "Valor inválido no parâmetro eBDE"},
    };
    for (const Case& c : cases) {
        auto parsed = parseRequest(c.body);
        ASSERT_FALSE(parsed.ok()) << c.body;
        EXPECT_NE(parsed.error().message.find(c.reason), std::string::npos)
            << parsed.error().message;
    }
    // The second argument caps the request size. One byte below the request's length refuses it,
    // with a message containing "limite".
    auto huge = parseRequest(good, good.size() - 1);
    ASSERT_FALSE(huge.ok());
    EXPECT_NE(huge.error().message.find("limite"), std::string::npos);
}

TEST(SoapEnvelope, ResponsesAndFaults) {
    // FullPath is not among AbreRelatorio's response parts, so it is not written. "return" is the
    // result element.
    std::string response = buildResponse(op("AbreRelatorio"), values({{"return", "0"},
                                                                      {"QtdPaginas", "12"},
                                                                      {"StrCampos", "a\r\nb"},
                                                                      {"Rel64", "1"},
                                                                      {"Rel133", "0"},
                                                                      {"CmprBrncs", "255"},
                                                                      {"FullPath", "not sent"}}));
    EXPECT_EQ(response.find("FullPath"), std::string::npos);
    auto parsed = parseResponse(op("AbreRelatorio"), response);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->number("QtdPaginas"), 12);
    EXPECT_EQ(parsed->text("StrCampos"), "a\r\nb");
    EXPECT_EQ(parsed->number("CmprBrncs"), 255);

    // A response of another operation is refused. A fault becomes kRefused, with its faultstring
    // as the message.
    EXPECT_FALSE(parseResponse(op("LogIn"), response).ok());
    auto fault = parseResponse(op("LogIn"), buildFault("Client", "Operação desconhecida: X"));
    ASSERT_FALSE(fault.ok());
    EXPECT_EQ(fault.error().code, common::ErrorCode::kRefused);
    EXPECT_EQ(fault.error().message, "Operação desconhecida: X");
}

// What peers have always been sent: the envelope as the XML library writes it (raw, UTF-8),
// with each CR as a character reference.
std::string libraryWritten(const Operation& operation, const SoapMessage& m, bool response) {
    pugi::xml_document doc;
    auto declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    auto envelope = doc.append_child("SOAP-ENV:Envelope");
    envelope.append_attribute("xmlns:SOAP-ENV") = std::string(kSoapEnvelopeNamespace).c_str();
    // Only requests of operations flagged credentialsInHeader get the header, with one child per
    // credential name in kCredentialNames order.
    if (!response && operation.credentialsInHeader) {
        auto credentials = envelope.append_child("SOAP-ENV:Header").append_child("NS1:Credenciais");
        credentials.append_attribute("xmlns:NS1") = std::string(kNamespace).c_str();
        for (std::string_view name : kCredentialNames) {
            credentials.append_child(std::string(name).c_str()).text().set(m.text(name).c_str());
        }
    }
    auto call =
        envelope.append_child("SOAP-ENV:Body")
            .append_child(
                ("NS1:" + std::string(operation.name) + (response ? "Response" : "")).c_str());
    call.append_attribute("xmlns:NS1") = std::string(kNamespace).c_str();
    auto add = [&](std::string_view name) {
        call.append_child(std::string(name).c_str()).text().set(m.text(name).c_str());
    };
    // A response starts with the result. Then come in-out parameters, plus the In ones for a
    // request or the Out ones for a response.
    if (response) add(kResultName);
    for (const Parameter& p : operation.parameters) {
        if (p.mode == ParameterMode::kInOut ||
            p.mode == (response ? ParameterMode::kOut : ParameterMode::kIn)) {
            add(p.name);
        }
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    std::string text;
    // After saving, each CR byte is turned into &#13;, which the builders must match byte for
    // byte.
    for (char c : out.str()) text += c == '\r' ? std::string("&#13;") : std::string(1, c);
    return text;
}

TEST(SoapEnvelope, EnvelopesAreWrittenByteForByteAsAnXmlLibraryWritesThem) {
    std::string everyByte;
    // Bytes 1 to 255; the zero byte is covered by the embedded-NUL text below.
    for (int c = 1; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
    const std::string texts[] = {"",
                                 "0A1B2C3D4E5F",
                                 "s<&>\"'",
                                 "linha 1\r\nlinha 2\n\tfim\r",
                                 "Relatório ação",
                                 std::string("antes\0depois", 12),
                                 std::string(37, 'F') + "&" + std::string(17, '0') + "<\t\x1f",
                                 everyByte};
    for (const Operation& operation : operations()) {
        for (const std::string& text : texts) {
            SoapMessage m;
            m.values.insert_or_assign(std::string(kResultName), text);
            for (const Parameter& p : operation.parameters) {
                // Each parameter gets its own value, the text plus its name, and each credential
                // its name plus the text, so a swapped element would show.
                m.values.insert_or_assign(std::string(p.name), text + std::string(p.name));
            }
            for (std::string_view name : kCredentialNames) {
                m.values.insert_or_assign(std::string(name), std::string(name) + text);
            }
            EXPECT_EQ(buildRequest(operation, m), libraryWritten(operation, m, false))
                << operation.name;
            EXPECT_EQ(buildResponse(operation, m), libraryWritten(operation, m, true))
                << operation.name;
        }
    }
    // The fault is saved without a declaration, and the expected text puts a double-quoted one in
    // front.
    pugi::xml_document doc;
    auto envelope = doc.append_child("SOAP-ENV:Envelope");
    envelope.append_attribute("xmlns:SOAP-ENV") = std::string(kSoapEnvelopeNamespace).c_str();
    auto fault = envelope.append_child("SOAP-ENV:Body").append_child("SOAP-ENV:Fault");
    fault.append_child("faultcode").text().set("SOAP-ENV:Server");
    fault.append_child("faultstring").text().set("Página <1> & \x01");
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    EXPECT_EQ(buildFault("Server", "Página <1> & \x01"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + out.str());
}

TEST(SoapEnvelope, SoapActionQuotedOrNot) {
    // The action matches with or without surrounding quotes, and only for the same operation; an
    // empty action matches none.
    EXPECT_TRUE(
        soapActionMatches("\"urn:VellumarkServerIntf-IVellumarkServer#LogIn\"", op("LogIn")));
    EXPECT_TRUE(soapActionMatches("urn:VellumarkServerIntf-IVellumarkServer#LogIn", op("LogIn")));
    EXPECT_FALSE(
        soapActionMatches("urn:VellumarkServerIntf-IVellumarkServer#GetPagina", op("LogIn")));
    EXPECT_FALSE(soapActionMatches("", op("LogIn")));
}

}  // namespace
}  // namespace vellumark::remote
