/*
 * Builds the world each service test runs in and the server it talks to. SetUp fills a catalogue
 * with two users, two reports, their rules, one system, group and subgroup, and secured folder
 * destinations, then writes both passwords to the users file. start must be called after the test
 * has set any fields it reads (settings, web, threads, requestSeconds). It loads the users file
 * and binds a front on a free loopback port, served by a background thread. TearDown stops that
 * front and joins the thread. archiveReport writes real reports under the folder that the
 * catalogue names resolve to.
 */
#include "tests/server/service_fixture.h"

#include <sstream>

#include "core/store/report_writer.h"
#include "core/store/spool_archiver.h"

namespace vellumark::server::testing {

namespace fs = std::filesystem;
using catalog::testing::CatalogueDatabases;
using catalog::testing::TestBackend;

void ServiceFixture::SetUp() {
    // Only the PostgreSQL backend can be skipped; SQLite needs nothing outside the test.
    if (backend() == TestBackend::kPostgresql && !catalog::testing::postgresqlAvailable()) {
        GTEST_SKIP() << "PostgreSQL is started by scripts/test";
    }
    db = std::make_unique<CatalogueDatabases>(backend());
    db->addUser(kUser, "OPERADORES");
    db->addUser("BETO", "OPERADORES");
    db->addReport("VENDAS", 1, 10, 100);
    db->addReport("ESTOQUE", 1, 10, 100);
    // ANA gets an inclusion and an ESTOQUE exclusion, BETO only the inclusion. The excluded-path
    // and mask tests depend on this difference.
    db->addRule(kUser, "INC", -999, -999, -999, "*");
    db->addRule(kUser, "EXC", -999, -999, -999, "ESTOQUE");
    db->addRule("BETO", "INC", -999, -999, -999, "*");
    // System 1, group 10 and subgroup 100, named FINANCEIRO, CONTAS and DIARIO, give the folder
    // archiveReport writes under and the folder GetRelatorio is asked for.
    db->catalogue() << "INSERT INTO SISTEMA (CODSIS, NOMESIS) VALUES (1, 'FINANCEIRO')";
    db->catalogue()
        << "INSERT INTO GRUPOSDFN (CODSIS, CODGRUPO, NOMEGRUPO) VALUES (1, 10, 'CONTAS')";
    db->catalogue() << "INSERT INTO SUBGRUPOSDFN (CODSIS, CODGRUPO, CODSUBGRUPO, NOMESUBGRUPO) "
                       "VALUES (1, 10, 100, 'DIARIO')";
    // SEGURANCA 'S' for both codes; one test deletes the VENDAS row to show its runs are then not
    // listed.
    for (const std::string code : {"VENDAS", "ESTOQUE"}) {
        db->catalogue() << "INSERT INTO DESTINOSDFN (CODREL, TIPODESTINO, SEGURANCA) VALUES "
                           "(:c, 'Dir', 'S')",
            soci::use(code);
    }
    archive = db->root() / "archive";
    fs::create_directories(archive);
    usersFile = db->root() / "users";
    // Both users get passwords here; start reads the file afresh each time it is called.
    ASSERT_TRUE(UsersFile::setPassword(usersFile, kUser, kPassword).ok());
    ASSERT_TRUE(UsersFile::setPassword(usersFile, "BETO", "senha-do-beto").ok());
}

void ServiceFixture::start(const fs::path& certificate, const fs::path& key) {
    auto loaded = UsersFile::load(usersFile);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    // These are passed by reference to the service and front. TearDown joins the serving thread
    // before these members are destroyed.
    users = std::make_unique<UsersFile>(std::move(*loaded));
    catalogue = std::make_unique<GuardedCatalogue>(db->programDirectory());
    service = std::make_unique<ReportService>(archive, *catalogue, *users, settings);
    ListenOptions options;
    options.host = "127.0.0.1";
    // Port 0 lets bind pick a free port, which is stored in `port` for every URL.
    options.port = 0;
    options.certificate = certificate;
    options.key = key;
    options.threads = threads;
    options.requestSeconds = requestSeconds;
    // tls follows the certificate alone; wsdlUrl then uses https and localhost.
    tls = !certificate.empty();
    ExtraRoutes extra;
    if (web) {
        auto workFiles = store::StoreSession::create();
        ASSERT_TRUE(workFiles.ok()) << workFiles.error().message;
        webApi = std::make_unique<web::WebApi>(*service, webSettings, std::move(*workFiles));
        // The routes go onto the same HTTP server. webApi is a member so that it lives as long as
        // the front that calls it.
        extra = [this](httplib::Server& http, bool secure) { webApi->attach(http, secure); };
    }
    front = std::make_unique<HttpFront>(*service, options, extra);
    auto bound = front->bind();
    ASSERT_TRUE(bound.ok()) << bound.error().message;
    port = *bound;
    // bind runs before the thread, so a bind error fails the test here and the port is known
    // before any client connects.
    serving = std::thread([this] { front->run(); });
}

void ServiceFixture::TearDown() {
    // Both checks cover tests that never call start or that skipped in SetUp.
    if (front) front->stop();
    if (serving.joinable()) serving.join();
}

std::string ServiceFixture::wsdlUrl() const {
    return (tls ? "https://" : "http://") + std::string(tls ? "localhost" : "127.0.0.1") + ":" +
           std::to_string(port) + std::string(remote::kWsdlPath);
}

remote::ServiceClient ServiceFixture::loggedIn() {
    auto client = remote::ServiceClient::connect(wsdlUrl(), transport);
    EXPECT_TRUE(client.ok()) << client.error().message;
    auto login = client->LogIn(kUser, kPassword);
    // Failures are recorded without stopping the test; the client is returned either way.
    EXPECT_TRUE(login.ok() && login->ConnectionID != 0);
    return std::move(*client);
}

fs::path ServiceFixture::archiveReport(const std::string& codRel, const std::string& baseName,
                                       int pages) {
    // The folder follows the catalogue names inserted in SetUp, then the code.
    fs::path folder = archive / "FINANCEIRO" / "CONTAS" / "DIARIO" / codRel;
    fs::create_directories(folder);
    store::ArchiveOptions options;
    options.index = store::IndexFormat::kIapx;
    options.definition = catalog::testing::checkedDefinition(codRel, 1, 10, 100);
    store::IndexField numero;
    numero.firstLine = numero.lastLine = 1;
    numero.column = 8;
    numero.width = 1;
    numero.name = "NUMERO";
    numero.type = "N";
    store::IndexField segredo = numero;
    segredo.column = 15;
    segredo.width = 8;
    segredo.name = "SEGREDO";
    segredo.type = "C";
    options.definition.indexFields = {numero, segredo};
    fs::path data = folder / (baseName + ".DAT");
    auto writer = store::ReportWriter::create(data, options);
    EXPECT_TRUE(writer.ok()) << writer.error().message;
    std::ostringstream spool;
    for (int p = 1; p <= pages; ++p) {
        // A form feed separates pages, so there is none before the first or after the last.
        if (p > 1) spool << '\f';
        spool << "PAGINA " << p << "      SEGREDO" << p << "\n";
        spool << "linha dois\n";
    }
    std::istringstream in(spool.str());
    // Archiving the whole spool through the writer creates the data file. A failure is recorded,
    // and the path is returned anyway.
    EXPECT_TRUE(store::archiveSpool(in, {}, **writer).ok());
    return data;
}

}  // namespace vellumark::server::testing
