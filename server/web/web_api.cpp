/*
 * Registers the web viewer's HTTP routes on a cpp-httplib server and handles the session, tree,
 * open, page and close calls. route wraps each API handler: it sets the security headers, finds
 * the session from the vm_session cookie, demands a matching X-CSRF-Token on POST, runs the
 * handler and logs the outcome. Sessions (sessions_) and open report handles (handles_) are shared
 * by all calls. open creates a report handle and reportOf finds it again, reopening it from the
 * session's record when handles_ no longer holds it. A page is read under the report's mutex and
 * laid out outside it in per-thread buffers.
 */
#include "server/web/web_api.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <chrono>

#include "core/catalog/access_control.h"
#include "core/catalog/assisted_open.h"
#include "core/common/cp1252.h"
#include "core/common/text_routines.h"
#include "core/common/zlib_stream.h"
#include "core/render/page_lines.h"
#include "server/call_log.h"
#include "server/server_interaction.h"
#include "server/web/json_request.h"
#include "server/web/json_text.h"
#include "server/web/static_files.h"
#include "server/web/web_call.h"

namespace vellumark::server::web {

using nlohmann::json;

namespace {

constexpr const char* kCookieName = "vm_session";
constexpr const char* kProgramName = "vellumark-server";
constexpr const char* kCsrfRefused = "Token CSRF ausente ou inválido";
constexpr const char* kUnknownReport = "Relatório não aberto nesta sessão";
// Scripts, styles and images load only from this origin, with images also allowed as data: URLs.
// Plugins are off, forms post only here, and no page may frame the viewer.
constexpr const char* kSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// Set on every response this file builds, including static files and unknown API calls.
void securityHeaders(httplib::Response& res) {
    res.set_header("Content-Security-Policy", kSecurityPolicy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Frame-Options", "DENY");
}

// Returns the vm_session value from the Cookie header, or empty. Pairs are split on ';' and
// leading spaces are skipped: in "a=1; vm_session=abc" the second pair starts at index 5 and the
// value taken is "abc". Only the first matching pair counts.
std::string sessionCookie(const httplib::Request& req) {
    const std::string header = req.get_header_value("Cookie");
    const std::string wanted = std::string(kCookieName) + "=";
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string::npos) end = header.size();
        std::size_t first = header.find_first_not_of(' ', start);
        if (first != std::string::npos && first < end &&
            header.compare(first, wanted.size(), wanted) == 0) {
            return header.substr(first + wanted.size(), end - first - wanted.size());
        }
        start = end + 1;
    }
    return {};
}

// Two strings are equal only when both are non-empty and the same length, so an empty token never
// matches, not even an empty secret. Contents are compared with sodium_memcmp, whose running time
// does not depend on where the bytes differ.
bool sameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// sessions_ reads settings_.lifetimes and settings_.clock, so it must be built after settings_ has
// received the moved settings.
WebApi::WebApi(ReportService& service, WebSettings settings, store::StoreSession session)
    : service_(service),
      settings_(std::move(settings)),
      sessions_(service.catalogue(), settings_.lifetimes, settings_.clock),
      handles_(settings_.openReports, std::move(session)) {}

// Registers one API handler. The method "POST" marks a call as changing state, which both picks
// server.Post and demands the CSRF header; any other method string is registered as a GET.
void WebApi::route(httplib::Server& server, const char* method, const std::string& pattern,
                   const char* name, Handler handler, bool needsSession) {
    const bool changesState = std::string_view(method) == "POST";
    auto serve = [this, name, handler, needsSession, changesState](const httplib::Request& req,
                                                                   httplib::Response& res) {
        // started times the whole call, including the session lookup and any failure, for the log
        // line.
        const auto started = std::chrono::steady_clock::now();
        securityHeaders(res);
        res.set_header("Cache-Control", "no-store");
        // outcome starts from defaults and is changed by the handler or by fail. logCall records
        // it whichever path the call took.
        Call call{req, res, {"-", "ok"}, {}};
        if (needsSession) {
            // A missing cookie becomes an empty id, which is left to sessions_.find to refuse; its
            // message goes back with a 401.
            auto found = sessions_.find(sessionCookie(req));
            if (!found) {
                call.fail(401, found.error().message);
            } else {
                call.session = std::move(*found);
                call.outcome.user = call.session.userCode;
                // Only state-changing calls compare the X-CSRF-Token header with the session's
                // token. On a mismatch the answer is 403 and the handler never runs.
                if (changesState &&
                    !sameSecret(req.get_header_value("X-CSRF-Token"), call.session.csrf)) {
                    call.fail(403, kCsrfRefused, "csrf");
                } else {
                    (this->*handler)(call);
                }
            }
        } else {
            (this->*handler)(call);
        }
        logCall(req.remote_addr, name, call.outcome, started);
    };
    if (changesState) {
        server.Post(pattern, serve);
    } else {
        server.Get(pattern, serve);
    }
}

// Registers the pages and every API route. tls is kept so that login and logout can add Secure to
// the cookie.
void WebApi::attach(httplib::Server& server, bool tls) {
    tls_ = tls;
    // The root and every path under /r/ answer with index.html, so a deep address loads the same
    // page.
    auto page = [this](const httplib::Request&, httplib::Response& res) {
        securityHeaders(res);
        res.set_header("Cache-Control", "no-cache");
        auto index = readStaticFile(settings_.folder, "index.html");
        if (!index) {
            res.status = 404;
            return;
        }
        res.set_content(index->content, index->type);
    };
    server.Get("/", page);
    server.Get(R"(/r/.+)", page);
    // matches[1] is everything after /static/. readStaticFile refuses any name it cannot serve,
    // and every refusal becomes a 404.
    server.Get(R"(/static/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        securityHeaders(res);
        auto file = readStaticFile(settings_.folder, req.matches[1].str());
        if (!file) {
            res.status = 404;
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(file->content, file->type);
    });

    // A report handle is exactly 32 lowercase hex digits. reportOf and close read it back as
    // matches[1], and page reads its number as matches[2].
    const std::string handle = R"(/api/reports/([0-9a-f]{32}))";
    route(server, "POST", "/api/login", "web.login", &WebApi::login, false);
    route(server, "GET", "/api/session", "web.session", &WebApi::session, true);
    route(server, "POST", "/api/logout", "web.logout", &WebApi::logout, true);
    route(server, "GET", "/api/tree", "web.tree", &WebApi::tree, true);
    route(server, "GET", "/api/runs", "web.runs", &WebApi::runs, true);
    route(server, "POST", "/api/open", "web.open", &WebApi::open, true);
    route(server, "GET", handle + R"(/pages/([0-9]{1,10}))", "web.page", &WebApi::page, true);
    route(server, "POST", handle + "/close", "web.close", &WebApi::close, true);
    attachReportCalls(server, handle);
    // Anything else under /api/ is JSON too.
    auto unknown = [](const httplib::Request&, httplib::Response& res) {
        securityHeaders(res);
        res.set_header("Cache-Control", "no-store");
        sendJson(res, 404, json{{"error", "Chamada desconhecida"}});
    };
    // Registered after every API route, since cpp-httplib tries routes in the order they were
    // added; so it answers only paths none of them matched.
    server.Get(R"(/api/.*)", unknown);
    server.Post(R"(/api/.*)", unknown);
}

// Checks a user name and password. When they verify, it starts a session, sets its cookie and
// answers the CSRF token the client must send on every POST. The throttle is asked before the
// password is checked and is told the result afterwards.
void WebApi::login(Call& call) {
    auto body = parseJsonObject(call.req.body);
    if (!body) return call.fail(400, body.error().message);
    auto user = stringField(*body, "user");
    auto password = stringField(*body, "password");
    if (!user || !password || user->empty() || user->size() > 64 || password->size() > 1024) {
        return call.fail(400, "Informe usuário e senha");
    }
    // The user is matched in ASCII upper case, so "ana" and "ANA" are one user for the throttle,
    // the check and the session.
    const std::string userCode = common::upperCaseAscii(*user);
    call.outcome.user = userCode;
    const std::string& peer = call.req.remote_addr;
    LoginThrottle& throttle = service_.throttle();
    // A throttled attempt is answered at once: waiting here would hold a worker for the
    // attacker.
    if (auto wait = throttle.admit(userCode, peer, service_.throttleNow());
        wait > LoginThrottle::Clock::duration::zero()) {
        // Retry-After carries the wait in whole seconds, as LoginThrottle::waitSeconds counts it.
        call.res.set_header("Retry-After", std::to_string(LoginThrottle::waitSeconds(wait)));
        return call.fail(429, LoginThrottle::waitMessage(wait), "throttled");
    }
    const bool verified = service_.users().verify(userCode, *password, service_.hashChecks());
    // Every attempt that reaches the check, right or wrong, is reported to the throttle with its
    // result.
    throttle.finished(userCode, peer, verified, service_.throttleNow());
    if (!verified) return call.fail(401, kLoginRefused, "refused");
    auto made = sessions_.create(userCode);
    if (!made) return call.fail(503, made.error().message);
    const auto& [id, session] = *made;
    // HttpOnly keeps the cookie away from scripts, and SameSite=Strict keeps it off other sites'
    // requests. Secure is added only when the server runs over TLS.
    call.res.set_header("Set-Cookie", std::string(kCookieName) + "=" + id +
                                          "; Path=/; HttpOnly; SameSite=Strict" +
                                          (tls_ ? "; Secure" : ""));
    call.answer(200, json{{"user", session.userCode}, {"csrf", session.csrf}});
}

// Lets a reloaded page get its user and CSRF token back from the cookie alone.
void WebApi::session(Call& call) {
    call.answer(200, json{{"user", call.session.userCode}, {"csrf", call.session.csrf}});
}

// Ends the session and clears the cookie with Max-Age=0, using the same attributes it was set
// with. The answer is a 204 with no body.
void WebApi::logout(Call& call) {
    sessions_.end(call.session);
    call.res.set_header("Set-Cookie", std::string(kCookieName) +
                                          "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0" +
                                          (tls_ ? "; Secure" : ""));
    call.res.status = 204;
}

namespace {

// The assisted open as the desktop runs it, for one call: the tree is built again each time,
// from the catalogue as it is now.
template <typename Work>
auto withAssistedOpen(GuardedCatalogue& catalogue, const std::filesystem::path& root,
                      const std::string& userCode, bool filtered, Work work) {
    // The access check and the assisted open run inside the catalogue's guard. work receives the
    // tree, whether it was shown and the messages the core left, and its return value is what this
    // function returns.
    return catalogue.with([&](catalog::DatabaseConnections& dbs) {
        ServerInteraction ui;
        catalog::AccessControl access(dbs, ui, userCode, kProgramName);
        catalog::AssistedOpen assisted(access, root);
        assisted.setFiltered(filtered);
        const bool shown = assisted.AbrirAssistido();
        return work(assisted, shown, ui);
    });
}

// Turns the tree into nested JSON whose ids are dotted child indices. Top-level nodes never get a
// report field, but a group below them does, carrying its own id: if nodes[3].children[1] is a
// group, its entry has id and report "3.1", which is the form runs parses.
json treeNodes(const std::vector<catalog::TreeNode>& nodes, const std::string& prefix,
               bool reportLevel) {
    json out = json::array();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const catalog::TreeNode& node = nodes[i];
        const std::string id =
            prefix.empty() ? std::to_string(i) : prefix + "." + std::to_string(i);
        json entry{{"id", id}, {"label", text(node.text)}};
        if (!reportLevel && node.kind == catalog::TreeNode::Kind::kGroup) entry["report"] = id;
        entry["children"] = treeNodes(node.children, id, false);
        out.push_back(std::move(entry));
    }
    return out;
}

// The first message the core left in ui, or otherwise when it left none.
std::string firstMessage(const ServerInteraction& ui, const char* otherwise) {
    return ui.messages.empty() ? otherwise : ui.messages.front();
}

}  // namespace

// Builds the report tree for the session's user, with filtering on unless the client sends
// filtered=0. When the tree is not shown, the first core message is answered with a 403.
void WebApi::tree(Call& call) {
    std::optional<json> nodes;
    std::string message;
    const bool filtered = call.req.get_param_value("filtered") != "0";
    withAssistedOpen(service_.catalogue(), service_.archiveRoot(), call.session.userCode, filtered,
                     [&](catalog::AssistedOpen& assisted, bool shown, ServerInteraction& ui) {
                         if (shown) {
                             nodes = treeNodes(assisted.tree(), "", true);
                         } else {
                             message = firstMessage(ui, "Árvore de relatórios indisponível");
                         }
                         return 0;
                     });
    if (!nodes) return call.fail(403, message);
    call.answer(200, json{{"nodes", std::move(*nodes)}});
}

// Lists the runs of one report node, named by the report field that tree sent. The tree is rebuilt
// here, so an id from an older tree refers to whatever node now sits at that position.
void WebApi::runs(Call& call) {
    // The leaf id is "<report node>.<child>".
    const std::string leaf = call.req.get_param_value("report");
    const bool filtered = call.req.get_param_value("filtered") != "0";
    const auto dot = leaf.find('.');
    auto report = parseWholeNumber(std::string_view(leaf).substr(0, dot), 0, 1000000);
    auto child = dot == std::string::npos
                     ? std::nullopt
                     : parseWholeNumber(std::string_view(leaf).substr(dot + 1), 0, 1000000);
    // Both numbers must be present and parse: "3" alone is a 404 before the catalogue is touched.
    if (!report || !child) return call.fail(404, "Nó da árvore desconhecido");
    const std::filesystem::path& root = service_.archiveRoot();
    std::optional<json> runs;
    std::string message;
    withAssistedOpen(
        service_.catalogue(), root, call.session.userCode, filtered,
        [&](catalog::AssistedOpen& assisted, bool shown, ServerInteraction& ui) {
            const auto& tree = assisted.tree();
            const auto r = static_cast<std::size_t>(*report);
            const auto c = static_cast<std::size_t>(*child);
            // The indices are checked against the rebuilt tree before listRuns is asked for them.
            if (!shown || r >= tree.size() || c >= tree[r].children.size()) {
                message = firstMessage(ui, "Nó da árvore desconhecido");
                return 0;
            }
            auto listing = assisted.listRuns(catalog::TreeSelection{r, c});
            if (!listing) {
                message = firstMessage(ui, "Nó da árvore desconhecido");
                return 0;
            }
            runs = json::array();
            // paths and displayed are read in step, up to the shorter of the two.
            for (std::size_t i = 0; i < listing->paths.size() && i < listing->displayed.size();
                 ++i) {
                const std::string& line = listing->paths[i];
                const std::string& shownLine = listing->displayed[i];
                // The first 20 characters of a path line are skipped and the rest is taken as the
                // full path, so a line that short carries no path.
                if (line.size() <= 20) continue;
                std::filesystem::path full(line.substr(20));
                std::filesystem::path relative = full.lexically_relative(root);
                // Only runs under the archive root are listed, as paths relative to it; a path
                // outside the root is dropped.
                if (relative.empty() || *relative.begin() == "..") continue;
                // "YYYY/MM/DD, HH:NN:SS file.DAT ->    12 Pgns"
                std::int64_t pages = 0;
                // The page count is the text between the last "->" and "Pgns", trimmed of spaces:
                // "->    12 Pgns" gives 12. With no arrow, or text that does not parse, pages
                // stays 0.
                if (auto arrow = shownLine.rfind("->"); arrow != std::string::npos) {
                    std::string count = shownLine.substr(arrow + 2);
                    count = count.substr(0, count.find("Pgns"));
                    count.erase(0, count.find_first_not_of(' '));
                    count.erase(count.find_last_not_of(' ') + 1);
                    pages = parseWholeNumber(count, 0, INT32_MAX).value_or(0);
                }
                // The date is the display line's first 20 characters, with trailing spaces
                // removed.
                std::string date = shownLine.substr(0, std::min<std::size_t>(20, shownLine.size()));
                date.erase(date.find_last_not_of(' ') + 1);
                runs->push_back(json{
                    {"path", relative.generic_string()}, {"date", text(date)}, {"pages", pages}});
            }
            return 0;
        });
    if (!runs) return call.fail(404, message);
    call.answer(200, json{{"runs", std::move(*runs)}});
}

// Opens a report from an archive path for the session and answers a new handle along with what the
// client needs to show the report. This open is audited with AuditRow::kWrite, while reopens made
// by reportOf use kAlreadyWritten.
void WebApi::open(Call& call) {
    auto body = parseJsonObject(call.req.body);
    if (!body) return call.fail(400, body.error().message);
    auto path = stringField(*body, "path");
    if (!path) return call.fail(400, "Informe o caminho do relatório");
    auto handle = randomHex(16);
    auto opened = handles_.open(service_.catalogue(), service_.archiveRoot(), call.session.userCode,
                                call.session.hash, handle, *path, catalog::AuditRow::kWrite);
    if (!opened) {
        // A refusal is a 403 marked refused; any other open failure is a 422.
        const bool refused = opened.error().code == common::ErrorCode::kRefused;
        return call.fail(refused ? 403 : 422, opened.error().message,
                         refused ? "refused" : nullptr);
    }
    // The session records the handle and path so that reportOf can reopen the report later. If
    // that record fails, the handle is closed again, so no handle outlives the failed call.
    if (auto recorded = sessions_.addReport(call.session, handle, *path); !recorded) {
        handles_.close(call.session.hash, handle);
        return call.fail(503, recorded.error().message);
    }
    // The mutex is held while the document is read for the answer, as every other call on the
    // handle does.
    OpenHandle& report = **opened;
    std::lock_guard lock(report.mutex);
    const store::ReportDocument& document = report.report.document;
    json fields = json::array();
    const store::DefChave& keys = document.defChave();
    // Row 0 of the key definition is skipped, as in fields, and only the names are sent.
    for (std::size_t row = 1; row < keys.rowCount(); ++row) {
        fields.push_back(text(keys.cell(row, store::DefChave::kColumnName)));
    }
    call.answer(200, json{{"report", handle},
                          {"path", *path},
                          {"pages", document.Paginas()},
                          {"title", report.report.file.filename().string()},
                          {"fields", std::move(fields)},
                          {"blocked", report.report.grant.hasBlockingRules()}});
}

// Returns the open report named by matches[1], or null after setting the call's failure, so
// callers need only return. handles_ is looked up by the session's hash together with the handle.
std::shared_ptr<OpenHandle> WebApi::reportOf(Call& call) {
    const std::string handle = call.req.matches[1].str();
    if (auto held = handles_.find(call.session.hash, handle)) return held;
    // Opened by another server of this session, or closed here to make room: the checked
    // open again, without a second audit row.
    auto path = sessions_.reportPath(call.session, handle);
    if (!path) {
        call.fail(404, kUnknownReport);
        return nullptr;
    }
    // A handle the session never recorded is a 404. A recorded one that cannot be opened again
    // fails the same way open does.
    auto opened =
        handles_.open(service_.catalogue(), service_.archiveRoot(), call.session.userCode,
                      call.session.hash, handle, *path, catalog::AuditRow::kAlreadyWritten);
    if (!opened) {
        const bool refused = opened.error().code == common::ErrorCode::kRefused;
        call.fail(refused ? 403 : 422, opened.error().message, refused ? "refused" : nullptr);
        return nullptr;
    }
    return *opened;
}

namespace {

// One server thread's buffers for the pages it lays out, kept from call to call.
struct PageWork {
    // stored holds the compressed page, bytes the inflated page and body the JSON answer. Each is
    // overwritten or cleared before use, because it still holds the previous call's content.
    std::string stored;
    std::string bytes;
    common::PageInflater inflater;
    render::PageDisplayLines lines;
    std::string body;
};

// Appends value in decimal. 24 characters hold any 64-bit integer, whose longest form is 20
// characters with the sign.
void appendNumber(std::string& out, std::int64_t value) {
    std::array<char, 24> digits{};
    auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(digits.data(), end);
}

}  // namespace

// Answers one page as JSON: its display lines with band and mark flags, the masked spans, an
// optional line-limit message, and the page number and count. The body is written by hand into a
// per-thread buffer.
void WebApi::page(Call& call) {
    auto report = reportOf(call);
    if (!report) return;
    store::ReportDocument& document = report->report.document;
    render::DisplayLineOptions options =
        render::displayLineOptionsFor(document.flags(), report->blocker);
    // Bands alternate as the window paints them; any colour but white turns them on.
    options.bandColour = render::kYellow;
    // Each server thread reuses its own buffers, so two calls never share them, and nothing in
    // work may be kept past this call.
    thread_local PageWork work;
    std::int32_t pages = 0;
    std::int32_t n = 0;
    {
        // Only the read holds the report: calls on one report lay out and send their pages
        // side by side.
        std::lock_guard lock(report->mutex);
        pages = document.Paginas();
        // The number must lie in 1..pages; anything else is a 404 naming the page and the report
        // file.
        auto number = parseWholeNumber(call.req.matches[2].str(), 1, pages);
        if (!number) {
            return call.fail(404, "Página " + call.req.matches[2].str() + " fora do relatório " +
                                      report->report.file.filename().string());
        }
        n = static_cast<std::int32_t>(*number);
        // Each hit on this page turns marking on and gives the layout that hit's field and line.
        for (const search::TPesquisa& hit : report->hits) {
            if (hit.Pagina != n) continue;
            options.marca = true;
            options.hits.push_back(render::LineHit{static_cast<char>(hit.Campo), hit.Linha});
        }
        if (auto read = document.compressedPage(n, work.stored); !read) {
            return call.fail(422, read.error().message);
        }
    }
    // Inflating and laying out run without the lock; it is taken again only to build the error
    // message from the document.
    if (auto inflated = work.inflater.inflate(work.stored, work.bytes); !inflated) {
        std::lock_guard lock(report->mutex);
        return call.fail(422, document.inflateErrorMessage(n, inflated.error().message));
    }
    work.lines = render::buildDisplayLines(work.bytes, options);
    const render::PageDisplayLines& lines = work.lines;
    // A page whose layout went over the budget is not sent at all.
    if (lines.budgetExceeded) return call.fail(422, render::pageBudgetMessage(n));

    std::string& body = work.body;
    body.clear();
    body += "{\"lines\":[";
    for (int i = 0; i < lines.lineCount(); ++i) {
        const render::TgArrPag& line = lines.ArrPag[static_cast<std::size_t>(i)];
        body += i == 0 ? "{\"band\":" : ",{\"band\":";
        // band is true for any background but white, which is why bandColour only needs to be some
        // colour other than white.
        body += line.CorDeFundo != render::kWhite ? "true" : "false";
        body += line.TemPesquisa ? ",\"mark\":true,\"text\":" : ",\"mark\":false,\"text\":";
        appendJsonText(body, line.LinhaRel);
        body += '}';
    }
    body += "],\"masked\":[";
    bool first = true;
    for (int i = 0; i < lines.lineCount(); ++i) {
        // Where the rules blanked the line, so the page can show it; the rules' geometry,
        // never anything of the value.
        for (const catalog::TgArrBloqCampos& rule : report->report.grant.rules) {
            if (i + 1 < rule.LINHAI || i + 1 > rule.LINHAF || rule.COLUNA < 1 || rule.TAMANHO < 1)
                continue;
            body += first ? "[" : ",[";
            first = false;
            appendNumber(body, i + 1);
            body += ',';
            appendNumber(body, rule.COLUNA);
            body += ',';
            appendNumber(body, rule.TAMANHO);
            body += ']';
        }
    }
    body += ']';
    // A page cut off at the line limit is still sent, with a message telling the client so.
    if (lines.lineLimitExceeded) {
        body += ",\"message\":";
        body += json(std::string(render::kLineLimitMessage)).dump();
    }
    body += ",\"page\":";
    appendNumber(body, n);
    body += ",\"pages\":";
    appendNumber(body, pages);
    body += '}';
    sendJsonText(call.res, 200, body);
}

// Closes the handle and removes it from the session without checking that either existed, so
// closing twice still answers 204.
void WebApi::close(Call& call) {
    const std::string handle = call.req.matches[1].str();
    handles_.close(call.session.hash, handle);
    sessions_.removeReport(call.session, handle);
    call.res.status = 204;
}

}  // namespace vellumark::server::web
