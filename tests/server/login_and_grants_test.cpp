// Logins, connections and grants of the report service under clients that guess passwords,
// keep old connection numbers or outlive a change of their rights.
#include <gtest/gtest.h>

#include "core/remote/packed_text.h"
#include "core/remote/query_grid_text.h"
#include "tests/server/service_fixture.h"

namespace vellumark::server::testing {
namespace {

namespace fs = std::filesystem;
using remote::ServiceClient;

class LoginAndGrantsTest : public ServiceFixture {
  protected:
    ServiceClient connect() {
        auto client = ServiceClient::connect(wsdlUrl(), transport);
        EXPECT_TRUE(client.ok()) << client.error().message;
        return std::move(*client);
    }
    // The unpacked bytes of page `page` as the server sends them.
    std::string wirePage(ServiceClient& client, const fs::path& report, std::int32_t page) {
        auto fetched = client.GetPagina(report.string(), page);
        EXPECT_TRUE(fetched.ok()) << fetched.error().message;
        return fetched.ok() ? remote::unpackText(fetched->Pagina) : std::string();
    }
};

TEST_F(LoginAndGrantsTest, ThrottledLoginsAreRefusedAtOnceWithAFaultThatSaysToWait) {
    start();
    ServiceClient client = connect();
    for (int i = 0; i < 3; ++i) {
        auto refused = client.LogIn(kUser, "errada");
        ASSERT_TRUE(refused.ok());
        EXPECT_EQ(refused->ConnectionID, 0);
    }
    // Even the right password waits now: the fault tells the user, no worker sleeps on it.
    for (const char* password : {"errada", kPassword}) {
        auto throttled = client.LogIn(kUser, password);
        ASSERT_FALSE(throttled.ok());
        EXPECT_NE(throttled.error().message.find("aguarde"), std::string::npos)
            << throttled.error().message;
    }
}

TEST_F(LoginAndGrantsTest, RulesChangedForALoggedInUserApplyFromTheNextOpen) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    start();
    ServiceClient client = loggedIn();
    auto opened = client.AbreRelatorio(report.string());
    ASSERT_TRUE(opened.ok() && opened->first == remote::kOpened);
    EXPECT_NE(wirePage(client, report, 1).find("SEGREDO1"), std::string::npos);

    // A blocking rule added now reaches this connection at its next open.
    db->addMask(kUser, "VENDAS", "SEGREDO", 1, 1, 15, 8);
    opened = client.AbreRelatorio(report.string());
    ASSERT_TRUE(opened.ok() && opened->first == remote::kOpened);
    EXPECT_EQ(opened->second.CmprBrncs, 0);
    std::string masked = wirePage(client, report, 1);
    EXPECT_EQ(masked.find("SEGREDO"), std::string::npos) << masked;
    EXPECT_NE(masked.find("PAGINA 1"), std::string::npos);

    // An exclusion added now refuses the next open, and the pages with it.
    db->addRule(kUser, "EXC", -999, -999, -999, "VENDAS");
    opened = client.AbreRelatorio(report.string());
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->first, remote::kNotAuthorised);
    auto page = client.GetPagina(report.string(), 1);
    ASSERT_FALSE(page.ok());
    EXPECT_NE(page.error().message.find("não autorizado"), std::string::npos);
}

// The request of ExecutaNovaQueryFacil as a client that knows nothing of the header sends it.
std::string withoutHeader(std::string request) {
    auto start = request.find("<SOAP-ENV:Header>");
    auto end = request.find("</SOAP-ENV:Header>");
    if (start != std::string::npos && end != std::string::npos) {
        request.erase(start, end + std::string_view("</SOAP-ENV:Header>").size() - start);
    }
    return request;
}

TEST_F(LoginAndGrantsTest, AQueryWithoutTheCredentialsHeaderIsToldSo) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    start();
    const remote::Operation& op = *remote::findOperation("ExecutaNovaQueryFacil");
    remote::SoapMessage query;
    query.values = {{"gridXML", remote::writeQueryGridText({{"A", "NUMERO", "1", "1", ""}})},
                    {"fileName", report.string()},
                    {"usuario", "ana"},
                    {"mensagem", "(A)"}};
    std::string withEmptyHeader = remote::buildRequest(op, query);
    ASSERT_NE(withEmptyHeader.find("Credenciais"), std::string::npos);
    remote::HttpTransport http(transport);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(port) + std::string(remote::kSoapPath);
    for (const std::string& body : {withoutHeader(withEmptyHeader), withEmptyHeader}) {
        auto reply = http.postSoap(url, remote::soapAction(op.name), body,
                                   remote::kMaxResponseBytes);
        ASSERT_TRUE(reply.ok()) << reply.error().message;
        EXPECT_EQ(reply->status, 500);
        auto fault = remote::parseResponse(op, reply->body);
        ASSERT_FALSE(fault.ok());
        EXPECT_NE(fault.error().message.find("cabeçalho Credenciais"), std::string::npos)
            << fault.error().message;
        EXPECT_EQ(fault.error().message.find("  "), std::string::npos) << fault.error().message;
    }
}

}  // namespace
}  // namespace vellumark::server::testing
