#pragma once
// A real report service for tests: a SQLite catalogue (or PostgreSQL, where a test asks for
// it), an archive of real reports, a users file, and the server listening on a free loopback
// port in a thread of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/remote/service_client.h"
#include "server/http_front.h"
#include "server/web/web_api.h"
#include "tests/core/catalog/catalogue_fixture.h"

namespace vellumark::server::testing {

inline constexpr const char* kUser = "ANA";
inline constexpr const char* kPassword = "senha-da-ana";

class ServiceFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    virtual catalog::testing::TestBackend backend() const {
        return catalog::testing::TestBackend::kSqlite;
    }

    // Starts the server (HTTPS when both files are given).
    void start(const std::filesystem::path& certificate = {},
               const std::filesystem::path& key = {});
    std::string wsdlUrl() const;
    // A client logged in as ANA.
    remote::ServiceClient loggedIn();

    // A report of `codRel` (system 1, group 10, subgroup 100, access checked) with real pages
    // "PAGINA n" and a secret column, archived in the catalogue folder of those codes; the
    // index fields NUMERO (n, numeric) and SEGREDO (the secret) have their tables.
    std::filesystem::path archiveReport(const std::string& codRel, const std::string& baseName,
                                        int pages = 3);

    // What start() gives the service.
    ServiceSettings settings;
    // With `web`, start() adds the web viewer's routes with these settings.
    bool web = false;
    web::WebSettings webSettings;
    std::unique_ptr<web::WebApi> webApi;
    std::unique_ptr<catalog::testing::CatalogueDatabases> db;
    std::filesystem::path archive;
    std::filesystem::path usersFile;
    std::unique_ptr<GuardedCatalogue> catalogue;
    std::unique_ptr<UsersFile> users;
    std::unique_ptr<ReportService> service;
    std::unique_ptr<HttpFront> front;
    std::thread serving;
    int port = 0;
    bool tls = false;
    int threads = 4;
    int requestSeconds = 30;
    remote::TransportSettings transport;
};

}  // namespace vellumark::server::testing
