// The web viewer's JSON API on the real service: sessions in the catalogue, cookies, the
// CSRF check, and reports opened and read under the same access rules as the SOAP calls.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "core/common/user_name.h"
#include "tests/cli/cli_runner.h"
#include "tests/server/service_fixture.h"

namespace vellumark::server::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Path of the report most tests archive, relative to the archive root; /api/runs must give back
// this same string as a run's path.
constexpr const char* kReportPath = "FINANCEIRO/CONTAS/DIARIO/VENDAS/VENDAS01.DAT";

// What a browser keeps between calls: its cookie and the CSRF token from the login answer.
struct Browser {
    // Only the name=value part of Set-Cookie, cut at the first ';' so attributes such as Path are
    // not sent back.
    std::string cookie;  // "vm_session=<id>"
    // Taken from the login's JSON body and sent as X-CSRF-Token on each call unless a test turns
    // it off.
    std::string csrf;
};

// Drives the real service over HTTP on loopback with the web API on; the web clock runs ahead of
// real time by minutesLater, so session ageing is tested without waiting.
class WebApiTest : public ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // Set before any test calls start(), so the flag is in place when the service comes up.
        web = true;
        // Real time plus minutesLater: a test that sets minutesLater = 10 makes the service see
        // every session as ten minutes older.
        webSettings.clock = [this] {
            return std::chrono::system_clock::now() + std::chrono::minutes(minutesLater.load());
        };
    }

    // Uses a fresh client per request, so a test can aim at a second server's port. With a Browser
    // the cookie is always sent and the CSRF header only when withCsrf is true; with nullptr no
    // credentials go at all. Any method other than "GET" is sent as a JSON POST.
    httplib::Result call(int onPort, const std::string& method, const std::string& path,
                         const Browser* as, const std::string& body = {}, bool withCsrf = true) {
        httplib::Client client("127.0.0.1", onPort);
        httplib::Headers headers;
        if (as != nullptr) {
            headers.emplace("Cookie", as->cookie);
            if (withCsrf) headers.emplace("X-CSRF-Token", as->csrf);
        }
        if (method == "GET") return client.Get(path.c_str(), headers);
        return client.Post(path.c_str(), headers, body, "application/json");
    }
    httplib::Result get(const std::string& path, const Browser& as) {
        return call(port, "GET", path, &as);
    }
    httplib::Result post(const std::string& path, const Browser& as, const json& body) {
        return call(port, "POST", path, &as, body.dump());
    }

    // Posts the credentials with no cookie; onPort 0 means the fixture's own port.
    httplib::Result logInAs(const std::string& user, const std::string& password, int onPort = 0) {
        return call(onPort ? onPort : port, "POST", "/api/login", nullptr,
                    json{{"user", user}, {"password", password}}.dump());
    }
    // On any failure it records a test failure and returns an empty Browser, which is why callers
    // check cookie.empty() before relying on it.
    Browser logIn(const std::string& user = kUser, const std::string& password = kPassword) {
        auto res = logInAs(user, password);
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
        if (!res || res->status != 200) return {};
        std::string cookie = res->get_header_value("Set-Cookie");
        // "vm_session=<64 hex>; Path=/; HttpOnly; SameSite=Strict" becomes "vm_session=<64 hex>".
        return Browser{cookie.substr(0, cookie.find(';')), json::parse(res->body)["csrf"]};
    }
    // The test runs as the OS user, logged in to the browser, with VENDAS01 archived and the
    // command line finding the same catalogue through the test's data link files.
    Browser startAsCommandLineUser() {
        // value() requires the OS user code to be found; the same code is used as catalogue user,
        // users-file name and the command line's user.
        const std::string me = common::currentUserCode().value();
        db->addUser(me, "OPERADORES");
        db->addRule(me, "INC", -999, -999, -999, "*");
        EXPECT_TRUE(UsersFile::setPassword(usersFile, me, "minha-senha").ok());
        archiveReport("VENDAS", "VENDAS01");
        // The command line looks for its data under $XDG_CONFIG_HOME/vellumark, so that name
        // becomes a link to the catalogue's program directory; the parent is made first because
        // create_directory_symlink does not create missing parents.
        fs::path config = fs::path(std::getenv("XDG_CONFIG_HOME")) / "vellumark";
        fs::create_directories(config.parent_path());
        fs::create_directory_symlink(db->programDirectory(), config);
        // The server starts only after the user, rule, password and report exist.
        start();
        return logIn(me, "minha-senha");
    }
    // Returns the handle from the answer's "report" field, or an empty string after recording a
    // failure when the open is refused.
    std::string openReport(const Browser& as, const std::string& path = kReportPath) {
        auto res = post("/api/open", as, json{{"path", path}});
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
        return res && res->status == 200 ? json::parse(res->body)["report"].get<std::string>()
                                         : std::string();
    }
    // Rows in EVENTOS_VISU, the audit table the opens write to; tests compare counts taken before
    // and after a call.
    long long auditRows() {
        long long count = 0;
        db->events() << "SELECT COUNT(*) FROM EVENTOS_VISU", soci::into(count);
        return count;
    }

    // Atomic because the clock lambda reads it on the threads serving requests while the test
    // thread changes it.
    std::atomic<int> minutesLater{0};
};

// A wrong password gets 401 and no cookie. The right one gets the user, no-store and nosniff
// headers, and a cookie of exactly this form.
TEST_F(WebApiTest, LoginGivesAStrictSessionCookieThatLogoutEnds) {
    start();
    auto wrong = logInAs(kUser, "errada");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(json::parse(wrong->body)["error"], "Usuário ou senha inválidos");
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));

    // Given in lower case, yet the answer names the user "ANA".
    auto res = logInAs("ana", kPassword);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(json::parse(res->body)["user"], "ANA");
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
    const std::string cookie = res->get_header_value("Set-Cookie");
    // regex_match must cover the whole header, so an id of any other length or an added attribute
    // fails the test.
    EXPECT_TRUE(std::regex_match(
        cookie, std::regex("vm_session=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict")))
        << cookie;

    Browser ana{cookie.substr(0, cookie.find(';')), json::parse(res->body)["csrf"]};
    // The catalogue keeps a hash of the id, never the id.
    std::string id = ana.cookie.substr(std::string("vm_session=").size());
    long long rowsWithId = 0;
    db->catalogue() << "SELECT COUNT(*) FROM SESSOESWEB WHERE HASHSESSAO = :i", soci::use(id),
        soci::into(rowsWithId);
    EXPECT_EQ(rowsWithId, 0);

    auto session = get("/api/session", ana);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->status, 200);
    EXPECT_EQ(json::parse(session->body)["csrf"], ana.csrf);

    // Logout answers 204 and the same cookie then gets 401.
    auto out = post("/api/logout", ana, json::object());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 204);
    session = get("/api/session", ana);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->status, 401);
}

TEST_F(WebApiTest, ThrottledLoginIsRefusedAtOnceWithRetryAfter) {
    // A clock frozen at one instant means no throttle delay ever runs out during the test.
    settings.throttleClock = [] { return LoginThrottle::Clock::time_point{}; };
    start();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(logInAs(kUser, "errada")->status, 401);
    // After three wrong passwords the count of started hash checks is kept, so the next step can
    // show the correct password was never checked.
    const std::uint64_t checks = service->hashChecks().started();
    auto res = logInAs(kUser, kPassword);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    // Refused at once with 429 and a one-second wait, both in the header and in the message.
    EXPECT_EQ(res->get_header_value("Retry-After"), "1");
    EXPECT_EQ(json::parse(res->body)["error"],
              "Muitas tentativas de login; aguarde 1 s e tente de novo");
    EXPECT_EQ(service->hashChecks().started(), checks);
}

TEST_F(WebApiTest, StateChangesWithoutTheCsrfTokenAreRefused) {
    archiveReport("VENDAS", "VENDAS01");
    start();
    Browser ana = logIn();
    // Two forgeries with a valid cookie: no CSRF header at all, and the wrong token "0000".
    for (const char* token : {"", "0000"}) {
        Browser forged{ana.cookie, token};
        // withCsrf is true only for "0000", so the empty case sends no X-CSRF-Token header instead
        // of an empty one.
        auto res = call(port, "POST", "/api/open", &forged, json{{"path", kReportPath}}.dump(),
                        std::string(token) != "");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
        EXPECT_EQ(json::parse(res->body)["error"], "Token CSRF ausente ou inválido");
    }
    // Both refusals come before the open is audited; afterwards the real token still opens the
    // report.
    EXPECT_EQ(auditRows(), 0);
    EXPECT_FALSE(openReport(ana).empty());
}

TEST_F(WebApiTest, AnIdleSessionExpires) {
    webSettings.lifetimes.idle = std::chrono::minutes(5);
    start();
    Browser ana = logIn();
    // Four minutes is inside the five-minute idle window, and this use starts a new one, which the
    // step to 10 relies on.
    minutesLater = 4;
    EXPECT_EQ(get("/api/session", ana)->status, 200);
    minutesLater = 10;  // six idle minutes since the last use
    auto res = get("/api/session", ana);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(json::parse(res->body)["error"], "Sessão expirada; entre de novo");
    // Gone for good, even if the clock went back.
    minutesLater = 4;
    EXPECT_EQ(get("/api/session", ana)->status, 401);
}

// Eight paths that must each get 403 with a message starting "Usuário ANA", whatever the reason
// for the refusal.
TEST_F(WebApiTest, OpenIsRefusedOutsideTheGrantAndTheArchiveWithOneMessage) {
    archiveReport("VENDAS", "VENDAS01");
    archiveReport("ESTOQUE", "ESTOQUE01");  // ANA's rules exclude this report
    // FORA.DAT is a copy of a real report, so its refusal shows the location is refused, not the
    // content.
    fs::path outside = db->root() / "FORA.DAT";
    fs::copy_file(archive / kReportPath, outside);
    // ATALHO links from inside the archive back to the catalogue root, so
    // FINANCEIRO/ATALHO/FORA.DAT leads outside the archive.
    fs::create_directory_symlink(db->root(), archive / "FINANCEIRO" / "ATALHO");
    start();
    Browser ana = logIn();
    const auto audited = auditRows();
    for (const std::string& path : std::vector<std::string>{
             "FINANCEIRO/CONTAS/DIARIO/ESTOQUE/ESTOQUE01.DAT", "../FORA.DAT", "/etc/passwd",
             outside.string(), "FINANCEIRO/ATALHO/FORA.DAT", "FINANCEIRO/CONTAS/./DIARIO/X.DAT",
             "FINANCEIRO/CONTAS/DIARIO/VENDAS/VENDAS01.IAPX", "FINANCEIRO//CONTAS"}) {
        auto res = post("/api/open", ana, json{{"path", path}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << path;
        std::string message = json::parse(res->body)["error"];
        EXPECT_TRUE(message.starts_with("Usuário ANA")) << path << ": " << message;
    }
    // Only the one refused by the access check reached it (and its audit).
    EXPECT_LE(auditRows(), audited + 1);

    auto res = post("/api/open", ana, json{{"path", kReportPath}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    json opened = json::parse(res->body);
    // Archived with no page count given, the report opens with 3 pages; ANA has no masks here, so
    // blocked is false.
    EXPECT_EQ(opened["pages"], 3);
    EXPECT_EQ(opened["title"], "VENDAS01.DAT");
    EXPECT_EQ(opened["blocked"], false);
    EXPECT_EQ(opened["fields"], json::array({"NUMERO", "SEGREDO"}));
}

// Archived with 4 pages, and listed in the tree under codes 1, 10 and 100 through the COMPILA row.
TEST_F(WebApiTest, TreeRunsOpenAndPagesFollowTheAssistedOpen) {
    archiveReport("VENDAS", "VENDAS01", 4);
    // The tree is filtered as the desktop's starts: only reports compiled under their codes.
    db->events() << "INSERT INTO COMPILA (CODREL, CODSIS, CODGRUPO, CODSUBGRUPO) VALUES "
                    "('VENDAS', 1, 10, 100)";
    start();
    Browser ana = logIn();
    auto tree = get("/api/tree", ana);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->status, 200) << tree->body;
    // The first report node with a group leaf.
    std::string leaf;
    std::string labels;
    const json nodes = json::parse(tree->body)["nodes"];
    // Collects every top-level label and keeps the first child with a "report" key under the
    // VENDAS node.
    for (const json& node : nodes) {
        labels += node["label"].get<std::string>() + ";";
        for (const json& child : node["children"]) {
            if (child.contains("report") && node["label"] == "VENDAS" && leaf.empty()) {
                leaf = child["report"];
            }
        }
    }
    // ESTOQUE is never archived in this test, so no top-level node may carry that label.
    EXPECT_EQ(labels.find("ESTOQUE"), std::string::npos) << labels;
    ASSERT_FALSE(leaf.empty()) << tree->body;

    auto runs = get("/api/runs?report=" + leaf, ana);
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->status, 200) << runs->body;
    json list = json::parse(runs->body)["runs"];
    // VENDAS has exactly one run, and it carries the page count it was archived with.
    ASSERT_EQ(list.size(), 1u) << runs->body;
    EXPECT_EQ(list[0]["path"], kReportPath);
    EXPECT_EQ(list[0]["pages"], 4);

    std::string handle = openReport(ana, list[0]["path"]);
    auto page = get("/api/reports/" + handle + "/pages/2", ana);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200) << page->body;
    json body = json::parse(page->body);
    EXPECT_EQ(body["page"], 2);
    EXPECT_EQ(body["pages"], 4);
    EXPECT_TRUE(body["lines"][0]["text"].get<std::string>().starts_with("PAGINA 2      SEGREDO2"));
    // Pages count from 1: page 5 is past the 4 pages, page 0 is below the first, and both get 404.
    EXPECT_EQ(get("/api/reports/" + handle + "/pages/5", ana)->status, 404);
    EXPECT_EQ(get("/api/reports/" + handle + "/pages/0", ana)->status, 404);

    // Another user's session does not reach this handle.
    Browser beto = logIn("BETO", "senha-do-beto");
    // 404, the same answer a closed or unknown handle gets.
    EXPECT_EQ(get("/api/reports/" + handle + "/pages/1", beto)->status, 404);

    // After close answers 204, the same handle gets 404.
    EXPECT_EQ(post("/api/reports/" + handle + "/close", ana, json::object())->status, 204);
    EXPECT_EQ(get("/api/reports/" + handle + "/pages/1", ana)->status, 404);
}

// With a mask on SEGREDO, every body of a session's tree, open and pages is kept and then searched
// for the hidden values.
TEST_F(WebApiTest, AMaskedValueIsInNoResponse) {
    archiveReport("VENDAS", "VENDAS01");
    db->addMask(kUser, "VENDAS", "SEGREDO", 1, 1, 15, 8);
    start();
    Browser ana = logIn();
    std::vector<std::string> bodies;
    auto keep = [&](const httplib::Result& res) {
        ASSERT_TRUE(res);
        bodies.push_back(res->body);
    };
    keep(get("/api/tree", ana));
    auto res = post("/api/open", ana, json{{"path", kReportPath}});
    keep(res);
    ASSERT_EQ(res->status, 200);
    // blocked turns true once ANA has a mask on this report.
    EXPECT_EQ(json::parse(res->body)["blocked"], true);
    std::string handle = json::parse(res->body)["report"];
    for (int page = 1; page <= 3; ++page) {
        auto got = get("/api/reports/" + handle + "/pages/" + std::to_string(page), ana);
        keep(got);
        ASSERT_EQ(got->status, 200);
        json body = json::parse(got->body);
        EXPECT_TRUE(body["lines"][0]["text"].get<std::string>().starts_with("PAGINA "));
        // Every page lists the same single mask entry, taken from the last three values given to
        // addMask.
        EXPECT_EQ(body["masked"], json::array({json::array({1, 15, 8})}));
    }
    // The scan covers the tree and the open as well as the pages, so a leak in any answer fails
    // the test.
    for (const std::string& body : bodies) {
        EXPECT_EQ(body.find("SEGREDO1"), std::string::npos) << body;
        EXPECT_EQ(body.find("SEGREDO2"), std::string::npos) << body;
    }
}

// SQLite file shared by both servers, and PostgreSQL where scripts/test started one.
class WebApiTwoServersTest : public WebApiTest,
                             public ::testing::WithParamInterface<catalog::testing::TestBackend> {
  protected:
    // The catalogue backend comes from the suite's parameter: SQLite or PostgreSQL.
    catalog::testing::TestBackend backend() const override { return GetParam(); }
};

// A second ReportService, WebApi and HttpFront are built by hand over the same catalogue and
// archive, listening on any free port and serving on their own thread.
TEST_P(WebApiTwoServersTest, ASessionMadeOnOneServerServesOnAnotherOnTheSameCatalogue) {
    archiveReport("VENDAS", "VENDAS01");
    start();
    // A second server over the same catalogue file and archive.
    GuardedCatalogue otherCatalogue(db->programDirectory());
    ReportService otherService(archive, otherCatalogue, *users, settings);
    auto workFiles = store::StoreSession::create();
    ASSERT_TRUE(workFiles.ok());
    // The second server has its own work files, so a page it serves must come from reopening the
    // report, not from the first server's copy.
    web::WebApi otherWeb(otherService, webSettings, std::move(*workFiles));
    ListenOptions listen;
    listen.port = 0;
    HttpFront other(otherService, listen,
                    [&](httplib::Server& http, bool secure) { otherWeb.attach(http, secure); });
    // bind() returns the port that was actually taken, since 0 was asked for.
    auto otherPort = other.bind();
    ASSERT_TRUE(otherPort.ok());
    std::thread otherServing([&] { other.run(); });

    Browser ana = logIn();
    const auto before = auditRows();
    std::string handle = openReport(ana);
    EXPECT_EQ(auditRows(), before + 1);
    // The cookie and handle from the first server ask the second for page 3; the audit count stays
    // the same.
    auto page = call(*otherPort, "GET", "/api/reports/" + handle + "/pages/3", &ana);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << page->body;
    EXPECT_EQ(json::parse(page->body)["page"], 3);
    EXPECT_EQ(auditRows(), before + 1);  // restored, not opened again
    // An open the user asks for again is audited again, on either server.
    auto again = call(*otherPort, "POST", "/api/open", &ana, json{{"path", kReportPath}}.dump());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(auditRows(), before + 2);

    // A logout on the second server ends the session on the first.
    EXPECT_EQ(call(*otherPort, "POST", "/api/logout", &ana, "{}")->status, 204);
    EXPECT_EQ(get("/api/session", ana)->status, 401);
    // stop() must come before join(), since run() keeps the thread busy until the server is
    // stopped.
    other.stop();
    otherServing.join();
}

// backendName gives each backend's instance of the test its name.
INSTANTIATE_TEST_SUITE_P(Backends, WebApiTwoServersTest,
                         ::testing::Values(catalog::testing::TestBackend::kSqlite,
                                           catalog::testing::TestBackend::kPostgresql),
                         catalog::testing::backendName);

TEST_F(WebApiTest, PagesAndStaticFilesComeOnlyFromTheWebFolder) {
    // The folder holds a page, a stylesheet, a hidden file and a link pointing outside it;
    // outside.js sits beside the folder.
    fs::path folder = db->root() / "web";
    fs::create_directories(folder / "css");
    std::ofstream(folder / "index.html") << "<!doctype html><title>v</title>";
    std::ofstream(folder / "css" / "page.css") << "body{}";
    std::ofstream(folder / ".secret.js") << "x";
    std::ofstream(db->root() / "outside.js") << "x";
    fs::create_symlink(db->root() / "outside.js", folder / "link.js");
    webSettings.folder = folder;
    start();
    // The root and any /r/ path, query included, get the same index.html; its CSP must forbid
    // framing and must not allow inline code.
    for (const std::string path : {"/", "/r/FINANCEIRO/CONTAS/X.DAT?page=2"}) {
        auto res = call(port, "GET", path, nullptr);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->body, "<!doctype html><title>v</title>");
        EXPECT_NE(res->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
                  std::string::npos);
        EXPECT_EQ(res->get_header_value("Content-Security-Policy").find("unsafe-inline"),
                  std::string::npos);
    }
    auto css = call(port, "GET", "/static/css/page.css", nullptr);
    ASSERT_TRUE(css);
    EXPECT_EQ(css->status, 200);
    // The type follows the file's extension, with a UTF-8 charset.
    EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");
    // Each of these gets 404: raw and percent-encoded "..", the hidden file, the link leaving the
    // folder, a directory, a ".." that lands back inside the folder, and a missing file.
    for (const std::string path :
         {"/static/../outside.js", "/static/%2e%2e/outside.js", "/static/.secret.js",
          "/static/link.js", "/static/css", "/static/css/../index.html", "/static/nothing.js"}) {
        auto res = call(port, "GET", path, nullptr);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << path;
    }
    // The API says nothing without a session.
    auto tree = call(port, "GET", "/api/tree", nullptr);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->status, 401);
}

}  // namespace
}  // namespace vellumark::server::testing

namespace vellumark::server::testing {
namespace {

TEST_F(WebApiTest, FindQueryExportAndNotesRunAsOnTheDesktop) {
    archiveReport("VENDAS", "VENDAS01");
    start();
    Browser ana = logIn();
    const std::string handle = openReport(ana);
    const std::string base = "/api/reports/" + handle;

    auto found = get(base + "/find?text=linha%20dois&fresh=1", ana);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->status, 200) << found->body;
    EXPECT_EQ(json::parse(found->body),
              json({{"found", true}, {"page", 1}, {"line", 2}, {"col", 1}, {"length", 10}}));
    found = get(base + "/find?text=linha%20dois&fresh=0", ana);
    EXPECT_EQ(json::parse(found->body)["page"], 2);
    found = get(base + "/find?text=nada%20disso&fresh=1", ana);
    EXPECT_EQ(json::parse(found->body)["found"], false);
    EXPECT_FALSE(json::parse(found->body)["message"].get<std::string>().empty());

    auto fields = get(base + "/fields", ana);
    ASSERT_TRUE(fields);
    EXPECT_EQ(json::parse(fields->body)["fields"][0]["name"], "NUMERO");

    // A single condition has an empty join; NUMERO = "2" hits only the first line of page 2.
    auto hits = post(
        base + "/query", ana,
        json{
            {"conditions",
             json::array({json{{"field", "NUMERO"}, {"op", "="}, {"value", "2"}, {"join", ""}}})}});
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->status, 200) << hits->body;
    EXPECT_EQ(json::parse(hits->body),
              json({{"count", 1}, {"hits", json::array({json{{"page", 2}, {"lines", {1}}}})}}));
    // After the query, a page marks its hit lines: on page 2 the first line is marked and the
    // second is not.
    auto page = json::parse(get(base + "/pages/2", ana)->body);
    EXPECT_EQ(page["lines"][0]["mark"], true);
    EXPECT_EQ(page["lines"][1]["mark"], false);
    // An unknown field gets 400 with an error message.
    auto bad = post(
        base + "/query", ana,
        json{
            {"conditions",
             json::array({json{{"field", "NENHUM"}, {"op", "="}, {"value", "2"}, {"join", ""}}})}});
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_FALSE(json::parse(bad->body)["error"].get<std::string>().empty());

    // Scope "hits" exports only pages with hits: page 2 is in and page 1 is not; the file takes
    // the report's name with the format's extension.
    auto text = post(base + "/export", ana, json{{"format", "txt"}, {"scope", "hits"}});
    ASSERT_TRUE(text);
    ASSERT_EQ(text->status, 200) << text->body;
    EXPECT_EQ(text->get_header_value("Content-Disposition"),
              "attachment; filename=\"VENDAS01.txt\"");
    EXPECT_NE(text->body.find("PAGINA 2"), std::string::npos) << text->body;
    EXPECT_EQ(text->body.find("PAGINA 1"), std::string::npos) << text->body;
    auto pdf = post(base + "/export", ana,
                    json{{"format", "pdf"}, {"scope", "range"}, {"from", 1}, {"to", 3}});
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->status, 200) << pdf->body;
    EXPECT_TRUE(pdf->body.starts_with("%PDF-"));

    // Both notes are made on page 2 and listed in the order added, with ANA as author; page 1 has
    // none.
    auto added =
        post(base + "/notes", ana, json{{"page", 2}, {"text", "Conferido ✓"}, {"public", false}});
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 201) << added->body;
    ASSERT_EQ(
        post(base + "/notes", ana, json{{"page", 2}, {"text", "Para todos"}, {"public", true}})
            ->status,
        201);
    auto notes = json::parse(get(base + "/notes?page=2", ana)->body)["notes"];
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]["text"], "Conferido ✓");
    EXPECT_EQ(notes[0]["author"], "ANA");
    EXPECT_EQ(notes[0]["public"], false);
    EXPECT_TRUE(json::parse(get(base + "/notes?page=1", ana)->body)["notes"].empty());
    // Another user sees the public note only.
    Browser beto = logIn("BETO", "senha-do-beto");
    const std::string theirs = openReport(beto);
    auto seen = json::parse(get("/api/reports/" + theirs + "/notes?page=2", beto)->body)["notes"];
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["text"], "Para todos");
}

TEST_F(WebApiTest, AUserWithBlockingRulesExportsNothing) {
    archiveReport("VENDAS", "VENDAS01");
    db->addMask(kUser, "VENDAS", "SEGREDO", 1, 1, 15, 8);
    start();
    Browser ana = logIn();
    const std::string handle = openReport(ana);
    // Each format gets 403 with the same refusal, and no answer carries the hidden value.
    for (const char* format : {"txt", "xlsx", "docx", "pdf"}) {
        auto res = post("/api/reports/" + handle + "/export", ana,
                        json{{"format", format}, {"scope", "page"}, {"page", 1}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << format;
        EXPECT_EQ(json::parse(res->body)["error"],
                  "Você tem bloqueio de campos neste relatório, não poderá exportar dados...")
            << format;
        EXPECT_EQ(res->body.find("SEGREDO1"), std::string::npos);
    }
}

// An export from the browser leaves the audit rows an export on the command line leaves for
// the same user and report (the open's row, none for the export), and a user with
// field-blocking rules is refused by both with the same message.
TEST_F(WebApiTest, AnExportIsAuditedAndRefusedAsOnTheCommandLine) {
    const std::string me = common::currentUserCode().value();
    Browser browser = startAsCommandLineUser();
    ASSERT_FALSE(browser.cookie.empty());

    // Every row but its moment, in the order written.
    auto takeRows = [&] {
        std::vector<std::string> rows;
        soci::rowset<std::string> read =
            (db->events().prepare
             << "SELECT ARQUIVO || '|' || DIRETORIO || '|' || CODREL || '|' || GRUPO || '|' || "
                "SUBGRUPO || '|' || CODUSUARIO || '|' || NOMEGRUPOUSUARIO || '|' || CODMENSAGEM "
                "FROM EVENTOS_VISU ORDER BY DT, HR");
        rows.assign(read.begin(), read.end());
        db->events() << "DELETE FROM EVENTOS_VISU";
        return rows;
    };
    const std::string refusal =
        "Você tem bloqueio de campos neste relatório, não poderá exportar dados...";
    for (bool masked : {false, true}) {
        if (masked) db->addMask(me, "VENDAS", "SEGREDO", 1, 1, 15, 8);
        // Cleared before the open, so the web rows come from this round only.
        takeRows();
        const std::string handle = openReport(browser);
        for (const char* format : {"txt", "pdf"}) {
            auto res = post("/api/reports/" + handle + "/export", browser,
                            json{{"format", format}, {"scope", "range"}, {"from", 1}, {"to", 2}});
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, masked ? 403 : 200) << format;
            if (masked) EXPECT_EQ(json::parse(res->body)["error"], refusal) << format;
        }
        const std::vector<std::string> web = takeRows();

        const fs::path out = db->root() / (masked ? "masked.txt" : "plain.txt");
        // The command line exports the same pages 1-2 as the browser, run from the catalogue root.
        auto run = cli_test::runCli({"export", (archive / kReportPath).string(), "--to", "txt",
                                     "--out", out.string(), "--pages", "1-2"},
                                    db->root());
        // When masked it exits 1 with the same refusal and writes no file.
        EXPECT_EQ(run.exitCode, masked ? 1 : 0) << run.err;
        EXPECT_EQ(run.err.find(refusal) != std::string::npos, masked) << run.err;
        EXPECT_EQ(fs::exists(out), !masked);
        const std::vector<std::string> cli = takeRows();

        // The browser leaves exactly one row, the open's, and the command line leaves the same
        // row.
        ASSERT_EQ(web.size(), 1u) << (masked ? "masked" : "plain");
        EXPECT_EQ(web, cli) << (masked ? "masked" : "plain");
        EXPECT_NE(web[0].find("|VENDAS|"), std::string::npos) << web[0];
    }
}

// The page a browser gets is the page the command line shows the same user: masked the same
// way, line for line (the command line leaves off the window's padding to 133 columns).
TEST_F(WebApiTest, PageTextIsWhatTheCommandLineShowsTheSameUser) {
    const std::string me = common::currentUserCode().value();
    Browser browser = startAsCommandLineUser();
    ASSERT_FALSE(browser.cookie.empty());

    // Opens a new handle for each call, so a mask added between rounds applies to the next page
    // read.
    auto pageLines = [&](int page) {
        const std::string handle = openReport(browser);
        auto res = get("/api/reports/" + handle + "/pages/" + std::to_string(page), browser);
        std::vector<std::string> lines;
        if (!res || res->status != 200) return lines;
        const json received = json::parse(res->body)["lines"];
        for (const json& line : received) {
            std::string text = line["text"];
            // An all-space line gives npos, and npos + 1 wraps to 0, so the whole line is erased.
            text.erase(text.find_last_not_of(' ') + 1);
            lines.push_back(text);
        }
        return lines;
    };
    auto cliLines = [&](int page) {
        auto run = cli_test::runCli(
            {"page", (archive / kReportPath).string(), std::to_string(page)}, db->root());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);) {
            // The command line's lines may end in "\r", which is dropped before the trailing
            // spaces are trimmed.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
        }
        return lines;
    };
    for (bool masked : {false, true}) {
        if (masked) db->addMask(me, "VENDAS", "SEGREDO", 1, 1, 15, 8);
        for (int page : {1, 3}) {
            std::vector<std::string> web = pageLines(page);
            std::vector<std::string> shown = cliLines(page);
            ASSERT_FALSE(web.empty());
            EXPECT_EQ(web, shown) << "page " << page << (masked ? " masked" : "");
            // The first line shows SEGREDO only while no mask is set.
            EXPECT_EQ(web[0].find("SEGREDO") == std::string::npos, masked) << web[0];
        }
    }
}

}  // namespace
}  // namespace vellumark::server::testing
