// The service end to end: the client of core/remote against a real server on a loopback port.
#include <gtest/gtest.h>

#include "core/common/private_directory.h"
#include "core/remote/packed_text.h"
#include "core/remote/query_grid_text.h"
#include "core/remote/remote_catalogue.h"
#include "core/search/query_runner.h"
#include "core/store/local_file_set.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"
#include "tests/server/service_fixture.h"

namespace vellumark::server::testing {
namespace {

namespace fs = std::filesystem;
using remote::ServiceClient;

// Adds a helper that reads a page the way the viewer does, through a remote page source over a
// store session. The session is created on first use and kept, so later calls in the same test
// reuse it.
class ReportServiceTest : public ServiceFixture {
  protected:
    // The decoded text of page `page` of `path` as the viewer gets it over the service.
    std::string remotePage(ServiceClient& client, const std::string& path, std::int32_t page) {
        // Opening comes first because the page source is built from the header that AbreRelatorio
        // returns in `second`. Each open is also audited, which the pages test counts.
        auto opened = client.AbreRelatorio(path);
        EXPECT_TRUE(opened.ok() && opened->first == remote::kOpened);
        // Pages are fetched through GetPagina as the document asks for them. The lambda captures
        // `client` and `path` by reference, which holds only because the document is local to this
        // call.
        auto source = remote::RemotePageSource::create(
            opened->second, [&](std::int32_t p) { return client.GetPagina(path, p); });
        EXPECT_TRUE(source.ok());
        // Made here rather than in the constructor because db->root() exists only after SetUp.
        if (!session) session = store::StoreSession::create(db->root()).value();
        auto document = store::ReportDocument::open(path, std::move(*source), *session);
        EXPECT_TRUE(document.ok());
        auto read = document->GetPaginaDoRel(page, false);
        // On failure the message is printed before the text is returned, so a decode error is not
        // mistaken for a wrong page.
        EXPECT_TRUE(read.ok()) << read.error().message;
        return document->PaginaAcertada();
    }
    // Optional so that it can stay empty until remotePage first needs it, after the fixture's
    // catalogue exists.
    std::optional<store::StoreSession> session;
};

TEST_F(ReportServiceTest, WsdlNamesTheEndpointAndLoginReturnsTheUsersCatalogue) {
    start();
    // connect reads the WSDL and takes the SOAP endpoint from it. The check below requires that
    // endpoint to be the bound port plus kSoapPath, so calls reach this server.
    auto client = ServiceClient::connect(wsdlUrl(), transport);
    ASSERT_TRUE(client.ok()) << client.error().message;
    EXPECT_EQ(client->endpoint(),
              "http://127.0.0.1:" + std::to_string(port) + std::string(remote::kSoapPath));

    // A wrong password is not a transport failure: the call succeeds with ConnectionID 0 and the
    // refusal text.
    auto refused = client->LogIn(kUser, "errada");
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(refused->ConnectionID, 0);
    EXPECT_EQ(refused->text, "Usuário ou senha inválidos");

    auto login = client->LogIn("ana", kPassword);  // user codes are upper-cased
    ASSERT_TRUE(login.ok());
    EXPECT_NE(login->ConnectionID, 0);
    // The login's text carries the user's catalogue. There is exactly one inclusion rule, ANA's
    // own, although SetUp gave BETO one too. The ESTOQUE exclusion and the FINANCEIRO system come
    // with it.
    auto lists = remote::readRemoteCatalogue(login->text);
    ASSERT_TRUE(lists.ok()) << lists.error().message;
    EXPECT_EQ(lists->reports.size(), 2u);
    ASSERT_EQ(lists->inclusionRules.size(), 1u);
    EXPECT_EQ(lists->inclusionRules[0].CodUsu, kUser);
    EXPECT_EQ(lists->exclusionRules[0].CodRel, "ESTOQUE");
    EXPECT_EQ(lists->systems[0].NomeSis, "FINANCEIRO");
    // Connection numbers are random and kept in the catalogue.
    long long rows = 0;
    // The row ties the returned number to ANA in CONEXOESREMOTAS, which is what later calls are
    // checked against.
    db->catalogue()
        << "SELECT COUNT(*) FROM CONEXOESREMOTAS WHERE CONNECTIONID = :i AND CODUSUARIO = 'ANA'",
        soci::into(rows), soci::use(login->ConnectionID);
    EXPECT_EQ(rows, 1);
}

TEST_F(ReportServiceTest, RunsOfACatalogueFolderNewestFirstAndNothingOutsideTheRoot) {
    archiveReport("VENDAS", "VENDAS01");
    archiveReport("VENDAS", "VENDAS02", 2);
    // VENDAS01 gets three pages and a time 48 hours older, VENDAS02 two pages. Newest first
    // therefore puts VENDAS02 at index 0.
    fs::last_write_time(archive / "FINANCEIRO/CONTAS/DIARIO/VENDAS/VENDAS01.DAT",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    start();
    ServiceClient client = loggedIn();
    // The folder is given as system, group, subgroup and code names joined by backslashes, with a
    // trailing one, built from the names SetUp inserted.
    auto runs = client.GetRelatorio("VENDAS", "FINANCEIRO\\CONTAS\\DIARIO\\VENDAS\\");
    ASSERT_TRUE(runs.ok()) << runs.error().message;
    ASSERT_EQ(runs->displayed.size(), 2u);
    ASSERT_EQ(runs->paths.size(), 2u);
    EXPECT_NE(runs->displayed[0].find(" VENDAS02.DAT ->       2 Pgns"), std::string::npos);
    EXPECT_NE(runs->displayed[1].find(" VENDAS01.DAT ->       3 Pgns"), std::string::npos);
    // After its first 20 characters the returned path is the absolute canonical path under the
    // archive, not the folder form the client sent.
    EXPECT_EQ(runs->paths[0].substr(20),
              (fs::canonical(archive) / "FINANCEIRO/CONTAS/DIARIO/VENDAS/VENDAS02.DAT").string());

    const std::string vendas = "FINANCEIRO\\CONTAS\\DIARIO\\VENDAS\\";
    // Each case must list nothing rather than fail: climbing out with .., a forward slash in place
    // of a backslash, the current folder, an empty folder, and a valid folder asked for under
    // another code.
    struct Case {
        std::string code;
        std::string folder;
    } nothing[] = {{"VENDAS", "..\\..\\"},
                   {"VENDAS", "FINANCEIRO\\..\\..\\"},
                   {"VENDAS", "FINANCEIRO/CONTAS\\"},
                   {"VENDAS", ".\\"},
                   {"VENDAS", ""},
                   // The folder must be the one of the code asked for.
                   {"ESTOQUE", vendas}};
    for (const Case& c : nothing) {
        auto none = client.GetRelatorio(c.code, c.folder);
        ASSERT_TRUE(none.ok());
        EXPECT_TRUE(none->displayed.empty()) << c.folder;
        EXPECT_TRUE(none->paths.empty()) << c.folder;
    }
    // Without a secured folder destination for the code, its runs are not listed.
    db->catalogue() << "DELETE FROM DESTINOSDFN WHERE CODREL = 'VENDAS'";
    auto unsecured = client.GetRelatorio("VENDAS", vendas);
    ASSERT_TRUE(unsecured.ok());
    EXPECT_TRUE(unsecured->displayed.empty() && unsecured->paths.empty());
}

TEST_F(ReportServiceTest, PagesArriveAsTheStoredBytesAndDecodeAsLocally) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    start();
    ServiceClient client = loggedIn();
    // The header gives three pages, and CmprBrncs is 1 with no mask in force; the masked test
    // below gets 0.
    auto opened = client.AbreRelatorio(report.string());
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(opened->first, remote::kOpened);
    EXPECT_EQ(opened->second.QtdPaginas, 3);
    EXPECT_EQ(opened->second.CmprBrncs, 1);
    // The spool written by archiveReport used bare newlines, yet the decoded page ends its lines
    // in CR LF.
    EXPECT_EQ(remotePage(client, report.string(), 2), "PAGINA 2      SEGREDO2\r\nlinha dois\r\n");
    // An audit row was written for each of the two opens, as for local ones.
    long long audited = 0;
    // Two rows: one for the AbreRelatorio above and one for the open inside remotePage.
    db->events() << "SELECT COUNT(*) FROM EVENTOS_VISU", soci::into(audited);
    EXPECT_EQ(audited, 2);

    // Page 4 of a three-page report is an error naming the range, not an empty page.
    auto beyond = client.GetPagina(report.string(), 4);
    ASSERT_FALSE(beyond.ok());
    EXPECT_NE(beyond.error().message.find("fora do relatório"), std::string::npos);

    // Archived again while the server holds it open: served as it is on disk now.
    archiveReport("VENDAS", "VENDAS01", 4);
    EXPECT_EQ(remotePage(client, report.string(), 4), "PAGINA 4      SEGREDO4\r\nlinha dois\r\n");
}

TEST_F(ReportServiceTest, TheServerTrustsNoPathConnectionOrUserFromTheClient) {
    fs::path allowed = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    // ESTOQUE is excluded for ANA by SetUp's EXC rule, so this file is inside the archive but not
    // allowed.
    fs::path excluded = fs::canonical(archiveReport("ESTOQUE", "ESTOQUE01"));
    // A report outside the archive root, and a link inside it pointing out.
    fs::path outside = catalog::testing::writeReport(
        db->root() / "fora", "FORA", catalog::testing::checkedDefinition("VENDAS", 1, 10, 100));
    // The link sits inside the archive but resolves outside it, so it is refused by where it
    // points, not by its name.
    fs::create_symlink(outside, archive / "LINK.DAT");
    start();
    ServiceClient client = loggedIn();

    // Each path is refused both at open and at page fetch. A missing file answers kNotAuthorised
    // too, the same as a forbidden one.
    struct Case {
        std::string path;
    } refusedPaths[] = {{excluded.string()},
                        {outside.string()},
                        {(archive / "LINK.DAT").string()},
                        {(archive / "FINANCEIRO/../../fora/FORA.DAT").string()},
                        {"FINANCEIRO/CONTAS/DIARIO/VENDAS/VENDAS01.DAT"},
                        {(archive / "NAOEXISTE.DAT").string()}};
    for (const Case& c : refusedPaths) {
        auto opened = client.AbreRelatorio(c.path);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(opened->first, remote::kNotAuthorised) << c.path;
        auto page = client.GetPagina(c.path, 1);
        ASSERT_FALSE(page.ok()) << c.path;
        EXPECT_NE(page.error().message.find("não autorizado"), std::string::npos);
    }

    // Another user's connection number, or a wrong password on a right number, opens nothing.
    auto beto = ServiceClient::connect(wsdlUrl(), transport);
    ASSERT_TRUE(beto.ok());
    ASSERT_TRUE(beto->LogIn("BETO", "senha-do-beto").ok());
    // A raw call whose header pairs ANA's name and password with BETO's connection number; the
    // number must belong to the named user.
    remote::SoapMessage borrowed;
    borrowed.values = {{"Usuario", kUser},
                       {"Senha", kPassword},
                       {"ConnectionID", std::to_string(beto->connectionId())},
                       {"FullPath", allowed.string()}};
    auto stolen = client.call("AbreRelatorio", borrowed);
    ASSERT_TRUE(stolen.ok());
    EXPECT_EQ(stolen->number("return"), remote::kNotAuthorised);
    // Then ANA's own number with a wrong password: the password is checked on this call too, not
    // only at login.
    borrowed.values["ConnectionID"] = std::to_string(client.connectionId());
    borrowed.values["Senha"] = "errada";
    stolen = client.call("AbreRelatorio", borrowed);
    ASSERT_TRUE(stolen.ok());
    EXPECT_EQ(stolen->number("return"), remote::kNotAuthorised);
}

TEST_F(ReportServiceTest, BlockedColumnsNeverLeaveTheServer) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    db->addMask(kUser, "VENDAS", "SEGREDO", 1, 1, 15, 8);
    start();
    ServiceClient client = loggedIn();
    auto opened = client.AbreRelatorio(report.string());
    ASSERT_TRUE(opened.ok());
    // With a mask in force both header flags come back 0, unlike the unmasked open above.
    EXPECT_EQ(opened->second.CmprBrncs, 0);
    EXPECT_EQ(opened->second.Rel133, 0);

    auto fetched = client.GetPagina(report.string(), 2);
    ASSERT_TRUE(fetched.ok());
    // unpackText undoes the wire packing, so the bytes checked are the ones the server sent,
    // already blanked.
    std::string wire = remote::unpackText(fetched->Pagina);
    // The page as stored, blanked in place: not padded to the window's width.
    EXPECT_EQ(wire, "PAGINA 2      " + std::string(8, ' ') + "\r\nlinha dois\r\n");
    // Beside it, where it is blank: the result text the viewer tints by.
    EXPECT_EQ(fetched->blankedColumns, "1:15+8");
    // Decoding through the document keeps the blank span and the rest of the page intact.
    std::string page = remotePage(client, report.string(), 2);
    EXPECT_TRUE(page.starts_with("PAGINA 2      " + std::string(8, ' '))) << page;
    EXPECT_NE(page.find("linha dois"), std::string::npos);
}

TEST_F(ReportServiceTest, ExecutaQueryFacilRunsNothing) {
    start();
    ServiceClient client = loggedIn();
    remote::SoapMessage in;
    // A destructive statement with plausible arguments. The return is empty, and DFN still holds
    // the two reports SetUp added.
    in.values = {{"comandoSql", "DELETE FROM DFN"}, {"PathDB", "/"}, {"eBDE", "true"}};
    auto out = client.call("ExecutaQueryFacil", in);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->text("return"), "");
    long long reports = 0;
    db->catalogue() << "SELECT COUNT(*) FROM DFN", soci::into(reports);
    EXPECT_EQ(reports, 2);
}

TEST_F(ReportServiceTest, TheEasyQueryRunsOnTheServerAsLocallyUnderTheUsersRights) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    fs::path excluded = fs::canonical(archiveReport("ESTOQUE", "ESTOQUE01"));
    db->addMask(kUser, "VENDAS", "SEGREDO", 1, 1, 15, 8);
    start();
    ServiceClient client = loggedIn();
    using Grid = std::vector<remote::QueryGridRow>;
    // Every query passes the login name as lower-case "ana"; `path` defaults to the allowed VENDAS
    // report.
    auto query = [&](ServiceClient& c, const Grid& grid, const std::string& pattern,
                     const fs::path& path = {}) {
        return c.ExecutaNovaQueryFacil(grid, (path.empty() ? report : path).string(), "ana",
                                       pattern);
    };

    // NUMERO >= 2 OR NUMERO = 1: what the search core gives on the report itself.
    const Grid grid = {{"A", "NUMERO", "4", "2", "OR"}, {"B", "NUMERO", "1", "1", ""}};
    // The same grid, converted to the search core's rows and run locally on the same file, gives
    // the expected hits.
    auto rows = remote::queryRowsFromGrid(grid);
    ASSERT_TRUE(rows.ok());
    auto local = store::LocalFileSet::open(report);
    ASSERT_TRUE(local.ok());
    auto work = common::PrivateDirectory::create().value();
    search::QueryContext context;
    context.dataFile = report;
    context.defChave = &(*local)->defChave();
    context.workDirectory = work.path();
    // Three hits, the first from B on page 1; the server's answer must match them field by field
    // and in order.
    auto expected = search::runQueryExpression("AB-", *rows, context);
    ASSERT_TRUE(expected.ok()) << expected.error().message;
    ASSERT_EQ(expected->size(), 3u);
    // The pattern is the viewer's; a blank one is rebuilt from the rows' connectors.
    for (std::string pattern : {"AB-", ""}) {
        auto hits = query(client, grid, pattern);
        ASSERT_TRUE(hits.ok()) << hits.error().message;
        ASSERT_TRUE(hits->has_value());
        ASSERT_EQ((*hits)->size(), expected->size());
        for (std::size_t i = 0; i < expected->size(); ++i) {
            const remote::RemoteHit& got = (**hits)[i];
            const search::TPesquisa& want = (*expected)[i];
            EXPECT_EQ(got.Campo, static_cast<char>(want.Campo));
            EXPECT_EQ(got.Pagina, want.Pagina);
            EXPECT_EQ(got.Relativo, want.Relativo);
            EXPECT_EQ(got.Linha, want.Linha);
        }
        EXPECT_EQ((**hits)[0].Campo, 'B');
        EXPECT_EQ((**hits)[0].Pagina, 1);
    }
    // When nothing matches, the call succeeds with a present, empty list rather than an error or
    // no value.
    auto none = query(client, {{"A", "NUMERO", "2", "9", ""}}, "(A)");
    ASSERT_TRUE(none.ok() && none->has_value());
    EXPECT_TRUE((*none)->empty());

    // A user without the blocking rule may search the secret column; ANA may not.
    auto beto = ServiceClient::connect(wsdlUrl(), transport);
    ASSERT_TRUE(beto.ok() && beto->LogIn("BETO", "senha-do-beto").ok());
    // BETO has no mask, so searching SEGREDO for SEGREDO2 finds page 2 alone.
    const Grid secret = {{"A", "SEGREDO", "1", "SEGREDO2", ""}};
    auto found = query(*beto, secret, "(A)");
    ASSERT_TRUE(found.ok()) << found.error().message;
    ASSERT_TRUE(found->has_value() && (*found)->size() == 1);
    EXPECT_EQ((**found)[0].Pagina, 2);

    // Each refusal is an error whose message contains `reason`. They cover a masked field, a field
    // with no index, an empty operator, a two-letter name, a repeated letter, an over-long
    // connector string, and paths that are excluded or outside the archive.
    struct Case {
        Grid grid;
        std::string pattern;
        fs::path path;
        std::string reason;
    } refused[] = {
        {secret, "(A)", {}, "está bloqueado para este usuário"},
        {{{"A", "NOME", "1", "X", ""}}, "(A)", {}, "não é campo de índice"},
        {{{"A", "NUMERO", "", "1", ""}}, "(A)", {}, "Operador inválido"},
        {{{"AB", "NUMERO", "1", "1", ""}}, "(A)", {}, "letra inválida"},
        {{{"A", "NUMERO", "1", "1", ""}, {"A", "NUMERO", "1", "2", ""}}, "AA-", {}, "letra"},
        {grid, "AB" + std::string(60, '-'), {}, "Conectores"},
        {grid, "AB-", excluded, "não autorizado"},
        {grid, "AB-", db->root() / "fora.DAT", "não autorizado"},
    };
    for (const Case& c : refused) {
        auto hits = query(client, c.grid, c.pattern, c.path);
        ASSERT_FALSE(hits.ok()) << c.reason;
        EXPECT_NE(hits.error().message.find(c.reason), std::string::npos) << hits.error().message;
    }

    // The operation names no login: the header's credentials must name a live connection.
    remote::SoapMessage unconnected;
    // ConnectionID 0 is what a refused login returns, so even with a valid name and password this
    // call must fail.
    unconnected.values = {{"Usuario", kUser},
                          {"Senha", kPassword},
                          {"ConnectionID", "0"},
                          {"gridXML", remote::writeQueryGridText(grid)},
                          {"fileName", report.string()},
                          {"usuario", "ana"},
                          {"mensagem", "AB-"}};
    auto out = client.call("ExecutaNovaQueryFacil", unconnected);
    ASSERT_FALSE(out.ok());
    EXPECT_NE(out.error().message.find("não autorizado"), std::string::npos);
}

// `text` with every `from` replaced by `to`.
std::string renamed(std::string text, std::string_view from, std::string_view to) {
    // Scanning resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(ReportServiceTest, BadRequestsGetAFaultAndHttp500) {
    start();
    remote::HttpTransport http(transport);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(port) + std::string(remote::kSoapPath);
    // A well-formed LogIn envelope with no values, reused as the body that the mismatch cases
    // send.
    const std::string login = remote::buildRequest(*remote::findOperation("LogIn"), {});
    // Each request is wrong in one way: malformed XML, an action that disagrees with the body, no
    // action, an unknown operation, a body one byte over kMaxRequestBytes, or a GetPagina with its
    // values empty.
    struct Case {
        std::string action;
        std::string body;
        std::string reason;
    } cases[] = {
        {remote::soapAction("LogIn"), "<Envelope", "XML malformado"},
        {remote::soapAction("GetPagina"), login, "SOAPAction"},
        {"", login, "SOAPAction"},
        {remote::soapAction("Apagar"), renamed(login, "NS1:LogIn", "NS1:Apagar"),
         "Operação desconhecida"},
        {remote::soapAction("LogIn"), std::string(remote::kMaxRequestBytes + 1, ' '), "limite"},
        {remote::soapAction("GetPagina"),
         remote::buildRequest(*remote::findOperation("GetPagina"), {}), "Valor inválido"},
    };
    for (const Case& c : cases) {
        auto reply = http.postSoap(url, c.action, c.body, remote::kMaxResponseBytes);
        ASSERT_TRUE(reply.ok()) << reply.error().message;
        EXPECT_EQ(reply->status, 500);
        // The reply is parsed as a LogIn answer. A SOAP fault parses as a kRefused error carrying
        // the server's reason.
        auto fault = remote::parseResponse(*remote::findOperation("LogIn"), reply->body);
        ASSERT_FALSE(fault.ok());
        EXPECT_EQ(fault.error().code, common::ErrorCode::kRefused);
        EXPECT_NE(fault.error().message.find(c.reason), std::string::npos) << fault.error().message;
    }
    // The server still answers afterwards.
    EXPECT_TRUE(remote::ServiceClient::connect(wsdlUrl(), transport).ok());
}

}  // namespace
}  // namespace vellumark::server::testing

namespace vellumark::server::testing {
namespace {

using catalog::testing::TestBackend;

// Two servers on one catalogue (behind a load balancer), a SQLite file or a shared PostgreSQL
// database: a connection made on one is honoured by the other, which verifies the password
// once and runs its own access check.
class TwoServersTest : public ServiceFixture, public ::testing::WithParamInterface<TestBackend> {
  protected:
    // Each instantiation picks SQLite or PostgreSQL; SetUp skips the PostgreSQL case when that
    // server cannot be reached.
    TestBackend backend() const override { return GetParam(); }
};

TEST_P(TwoServersTest, ASecondServerOnTheSameCatalogueAcceptsTheConnection) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    start();
    ServiceClient first = loggedIn();

    // A second catalogue, service and front on the same program directory and users file, on its
    // own free port and thread.
    GuardedCatalogue otherCatalogue(db->programDirectory());
    ReportService otherService(archive, otherCatalogue, *users);
    ListenOptions options;
    options.port = 0;
    HttpFront other(otherService, options);
    auto otherPort = other.bind();
    ASSERT_TRUE(otherPort.ok());
    std::thread serving([&] { other.run(); });

    auto second = ServiceClient::connect(
        "http://127.0.0.1:" + std::to_string(*otherPort) + std::string(remote::kWsdlPath),
        transport);
    ASSERT_TRUE(second.ok());
    remote::SoapMessage in;
    // The call names the connection made on the first server. The second must find it in the
    // shared catalogue and still check the password.
    in.values = {{"Usuario", kUser},
                 {"Senha", kPassword},
                 {"ConnectionID", std::to_string(first.connectionId())},
                 {"Relatorio", report.string()},
                 {"PagNum", "1"}};
    auto page = second->call("GetPagina", in);
    EXPECT_TRUE(page.ok()) << page.error().message;
    in.values["Senha"] = "errada";
    EXPECT_FALSE(second->call("GetPagina", in).ok());
    // A number that login did not return here fails even with the right password.
    in.values["ConnectionID"] = "12345";
    in.values["Senha"] = kPassword;
    EXPECT_FALSE(second->call("GetPagina", in).ok());

    // stop must come before join, so that run returns and the thread can end.
    other.stop();
    serving.join();
}

INSTANTIATE_TEST_SUITE_P(Backends, TwoServersTest,
                         ::testing::Values(TestBackend::kSqlite, TestBackend::kPostgresql),
                         catalog::testing::backendName);

}  // namespace
}  // namespace vellumark::server::testing
