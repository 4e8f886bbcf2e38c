// vellumark-server: the remote report service and the web viewer over an archive folder
// and the catalogue.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "core/catalog/schema.h"
#include "core/remote/password_prompt.h"
#include "server/http_front.h"
#include "server/report_service.h"
#include "server/server_options.h"
#include "server/web/static_files.h"
#include "server/web/web_api.h"

namespace {

using namespace vellumark;

// Password mode: the typed password is stored for passwdUser in the users file and no server
// starts; an empty entry or a failed write exits with status 1.
int runPasswd(const server::ServerOptions& options) {
    std::string password = remote::readPassword("Senha: ");
    if (password.empty()) {
        std::fprintf(stderr, "vellumark-server: senha vazia recusada\n");
        return 1;
    }
    auto written = server::UsersFile::setPassword(options.users, options.passwdUser, password);
    if (!written) {
        std::fprintf(stderr, "vellumark-server: %s\n", written.error().message.c_str());
        return 1;
    }
    return 0;
}

// The catalogue needs the connection table; missing tables are made, existing ones kept.
void prepareCatalogue(server::GuardedCatalogue& catalogue) {
    // A catalogue that does not open is only reported: the server still starts, and logIn refuses
    // each login while its own open fails.
    catalogue.with([](catalog::DatabaseConnections& dbs) {
        catalog::DatabaseConnection& db = dbs.catalogue();
        if (!db.open()) {
            std::fprintf(stderr,
                         "vellumark-server: catálogo indisponível (%s); logins serão recusados\n",
                         db.lastError().c_str());
            return;
        }
        if (auto made = catalog::createSchema(db, catalog::DatabaseRole::kCatalogue); !made) {
            std::fprintf(stderr, "vellumark-server: %s\n", made.error().message.c_str());
        }
    });
}

int runServer(const server::ServerOptions& options) {
    std::error_code ec;
    // Checked with an error code so a missing folder exits with status 1; ReportService resolves
    // the root with fs::canonical, which would throw instead.
    if (!std::filesystem::is_directory(options.archive, ec)) {
        std::fprintf(stderr, "vellumark-server: pasta do arquivo não encontrada: %s\n",
                     options.archive.c_str());
        return 1;
    }
    // The service keeps a reference to these users, which stay in scope until the server has
    // stopped.
    auto users = server::UsersFile::load(options.users);
    if (!users) {
        std::fprintf(stderr, "vellumark-server: %s\n", users.error().message.c_str());
        return 1;
    }
    // SIGTERM and SIGINT are taken by one waiting thread, never by a handler in a worker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before any thread starts, so threads created afterwards inherit the mask and only
    // the waiter's sigwait takes these signals; with SIGPIPE ignored, a write to a closed socket
    // fails instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::filesystem::path config = options.config;
    // Without a configured folder, the executable's folder is used; if /proc/self/exe cannot be
    // read the path stays empty.
    if (config.empty()) {
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) config = self.parent_path();
    }
    server::GuardedCatalogue catalogue(config);
    prepareCatalogue(catalogue);
    server::ReportService service(options.archive, catalogue, *users, options.service);
    auto workFiles = store::StoreSession::create();
    if (!workFiles) {
        std::fprintf(stderr, "vellumark-server: %s\n", workFiles.error().message.c_str());
        return 1;
    }
    server::web::WebSettings web;
    web.folder = options.web.folder.empty() ? server::web::defaultWebFolder() : options.web.folder;
    web.lifetimes = {options.web.idle, options.web.absolute};
    server::web::WebApi webApi(service, std::move(web), std::move(*workFiles));
    // webApi is declared before front, so it outlives the front whose servers the callback
    // attaches it to.
    server::HttpFront front(service, options.listen,
                            [&](httplib::Server& http, bool tls) { webApi.attach(http, tls); });
    // Binding before run lets the port be reported; a bind failure exits with status 1.
    auto port = front.bind();
    if (!port) {
        std::fprintf(stderr, "vellumark-server: %s\n", port.error().message.c_str());
        return 1;
    }
    std::fprintf(stderr, "vellumark-server: servindo %s em %s:%d\n", options.archive.c_str(),
                 options.listen.host.c_str(), *port);

    // Waits for SIGTERM or SIGINT, then stops the front so that run returns.
    std::thread waiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        front.stop();
    });
    front.run();
    // Stopped by a signal, or the listener failed: either way the waiter must end.
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): blocked everywhere, it only wakes sigwait
    pthread_kill(waiter.native_handle(), SIGTERM);
    // The SIGTERM just sent ends a sigwait still pending when run returned because the listener
    // failed.
    waiter.join();
    std::fprintf(stderr, "vellumark-server: parado\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // A parse error exits with status 2.
        auto options = server::parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (!options) {
            std::fprintf(stderr, "vellumark-server: %s", options.error().message.c_str());
            return 2;
        }
        return options->passwd ? runPasswd(*options) : runServer(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vellumark-server: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "vellumark-server: erro inesperado\n");
    }
    return 1;
}
