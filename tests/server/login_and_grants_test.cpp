// Logins, connections and grants of the report service under clients that guess passwords,
// keep old connection numbers or outlive a change of their rights.
#include <gtest/gtest.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <atomic>
#include <thread>

#include "core/catalog/schema.h"
#include "core/common/private_directory.h"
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
    // The throttle's clock stands still: however slow the calls, the wait is not over.
    settings.throttleClock = [] { return LoginThrottle::Clock::time_point{}; };
    start();
    ServiceClient client = connect();
    for (int i = 0; i < 3; ++i) {
        auto refused = client.LogIn(kUser, "errada");
        ASSERT_TRUE(refused.ok());
        EXPECT_EQ(refused->ConnectionID, 0);
    }
    // Even the right password waits now, without a hash check: the fault tells the user how
    // long, and no worker sleeps on it.
    const std::uint64_t checks = service->hashChecks().started();
    for (const char* password : {"errada", kPassword}) {
        auto throttled = client.LogIn(kUser, password);
        ASSERT_FALSE(throttled.ok());
        EXPECT_EQ(throttled.error().message,
                  "Muitas tentativas de login; aguarde 1 s e tente de novo");
    }
    EXPECT_EQ(service->hashChecks().started(), checks);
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
        auto reply =
            http.postSoap(url, remote::soapAction(op.name), body, remote::kMaxResponseBytes);
        ASSERT_TRUE(reply.ok()) << reply.error().message;
        EXPECT_EQ(reply->status, 500);
        auto fault = remote::parseResponse(op, reply->body);
        ASSERT_FALSE(fault.ok());
        EXPECT_NE(fault.error().message.find("cabeçalho Credenciais"), std::string::npos)
            << fault.error().message;
        EXPECT_EQ(fault.error().message.find("  "), std::string::npos) << fault.error().message;
    }
}

TEST_F(LoginAndGrantsTest, UnknownUsersGoThroughTheSameBoundedHashCheck) {
    start();
    ServiceClient client = connect();
    const std::uint64_t before = service->hashChecks().started();
    auto unknown = client.LogIn("NINGUEM", "qualquer");
    ASSERT_TRUE(unknown.ok());
    EXPECT_EQ(unknown->ConnectionID, 0);
    EXPECT_EQ(unknown->text, "Usuário ou senha inválidos");
    EXPECT_EQ(service->hashChecks().started(), before + 1);
    auto wrong = client.LogIn(kUser, "errada");
    ASSERT_TRUE(wrong.ok());
    EXPECT_EQ(wrong->text, unknown->text);
    EXPECT_EQ(service->hashChecks().started(), before + 2);
}

TEST_F(LoginAndGrantsTest, ConcurrentLoginsQueueForTheHashCheckLimit) {
    const std::vector<std::string> names = {kUser, "BETO", "CARLA", "DIANA"};
    for (std::size_t i = 2; i < names.size(); ++i) {
        db->addUser(names[i], "OPERADORES");
        ASSERT_TRUE(UsersFile::setPassword(usersFile, names[i], "senha-" + names[i]).ok());
    }
    settings.maxHashChecks = 2;
    start();
    std::vector<std::int32_t> ids(names.size(), 0);
    std::vector<std::thread> logins;
    for (std::size_t i = 0; i < names.size(); ++i) {
        logins.emplace_back([&, i] {
            auto client = ServiceClient::connect(wsdlUrl(), transport);
            if (!client) return;
            const std::string password = i == 0   ? std::string(kPassword)
                                         : i == 1 ? std::string("senha-do-beto")
                                                  : "senha-" + names[i];
            auto login = client->LogIn(names[i], password);
            if (login) ids[i] = login->ConnectionID;
        });
    }
    for (std::thread& t : logins) t.join();
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_NE(ids[i], 0) << names[i];
    EXPECT_EQ(service->hashChecks().started(), names.size());
    EXPECT_LE(service->hashChecks().mostAtOnce(), 2);
}

// Connections end when idle or old, on this server and after a restart; their rows go. On
// both catalogue databases: the times are compared in SQL too.
class ConnectionLifetimeTest : public LoginAndGrantsTest,
                               public ::testing::WithParamInterface<catalog::testing::TestBackend> {
  protected:
    catalog::testing::TestBackend backend() const override { return GetParam(); }
};

TEST_P(ConnectionLifetimeTest, ConnectionsEndWhenIdleOrOldAndTheirRowsAreRemoved) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    std::atomic<std::int64_t> clockSeconds{std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count()};
    settings.clock = [&] {
        return std::chrono::system_clock::time_point(std::chrono::seconds(clockSeconds.load()));
    };
    settings.lifetimes.idle = std::chrono::minutes(10);
    settings.lifetimes.absolute = std::chrono::minutes(30);
    auto advance = [&](int minutes) { clockSeconds += minutes * 60; };
    auto rows = [&] {
        long long n = 0;
        db->catalogue() << "SELECT COUNT(*) FROM CONEXOESREMOTAS", soci::into(n);
        return n;
    };
    auto login = [&] { return loggedIn().connectionId(); };
    // A page through a client of the server running now, on connection `id`.
    auto pageOk = [&](std::int32_t id) {
        remote::SoapMessage in;
        in.values = {{"Usuario", kUser},
                     {"Senha", kPassword},
                     {"ConnectionID", std::to_string(id)},
                     {"Relatorio", report.string()},
                     {"PagNum", "1"}};
        return connect().call("GetPagina", in).ok();
    };
    start();

    // Used every 9 minutes it stays; 10 minutes unused end it.
    const std::int32_t idle = login();
    advance(9);
    EXPECT_TRUE(pageOk(idle));
    advance(9);
    EXPECT_TRUE(pageOk(idle));
    advance(10);
    EXPECT_FALSE(pageOk(idle));
    EXPECT_EQ(rows(), 0);

    // However busy, a connection ends at its absolute lifetime.
    const std::int32_t busy = login();
    for (int i = 0; i < 3; ++i) {
        advance(8);
        EXPECT_TRUE(pageOk(busy)) << i;
    }
    const std::int32_t kept = login();
    advance(9);
    EXPECT_FALSE(pageOk(busy));
    EXPECT_TRUE(pageOk(kept));

    // A restarted server (or another one on the catalogue) honours a live number and refuses
    // an ended one; a login sweeps the rows of connections that ended unused.
    const std::int32_t stale = login();
    ASSERT_EQ(rows(), 2);
    front->stop();
    serving.join();
    front.reset();
    start();
    advance(5);
    EXPECT_TRUE(pageOk(kept));
    advance(6);  // stale: 11 minutes unused
    EXPECT_TRUE(pageOk(kept));
    EXPECT_EQ(rows(), 2);
    const std::int32_t fresh = login();
    EXPECT_EQ(rows(), 2);  // kept and fresh
    EXPECT_FALSE(pageOk(stale));
    EXPECT_TRUE(pageOk(fresh));
}

INSTANTIATE_TEST_SUITE_P(Backends, ConnectionLifetimeTest,
                         ::testing::Values(catalog::testing::TestBackend::kSqlite,
                                           catalog::testing::TestBackend::kPostgresql),
                         catalog::testing::backendName);

TEST(ConnectionTableSchemaTest, AnOlderCatalogueGetsTheLastUseColumn) {
    auto folder = common::PrivateDirectory::create();
    ASSERT_TRUE(folder.ok());
    soci::session sql(*soci::factory_sqlite3(),
                      "db=\"" + (folder->path() / "catalog.db").string() + "\"");
    sql << "CREATE TABLE CONEXOESREMOTAS (CONNECTIONID INTEGER PRIMARY KEY, "
           "CODUSUARIO VARCHAR(20) NOT NULL, INICIO VARCHAR(20) NOT NULL)";
    sql << "INSERT INTO CONEXOESREMOTAS VALUES (7, 'ANA', '2026-01-01 00:00:00')";
    for (int run = 0; run < 2; ++run) {
        auto made = catalog::createSchema(sql, catalog::DatabaseRole::kCatalogue);
        ASSERT_TRUE(made.ok()) << made.error().message;
    }
    std::string lastUse;
    soci::indicator ind = soci::i_ok;
    sql << "SELECT ULTIMOUSO FROM CONEXOESREMOTAS WHERE CONNECTIONID = 7", soci::into(lastUse, ind);
    EXPECT_EQ(ind, soci::i_null);
}

}  // namespace
}  // namespace vellumark::server::testing
