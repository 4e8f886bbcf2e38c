// A short bounded load on the real server program, for the ThreadSanitizer build: a catalogue,
// two reports and a users file in a private folder, the server on a free loopback port, then
// CLIENTS threads for SECONDS calling GetPagina on random pages and now and then AbreRelatorio,
// some on connections of their own logged in during the load, so the connection table, the
// access check, the open reports and the catalogue are all shared under contention. Ends the
// server with SIGTERM. Exit 0 only when every call succeeded and the server (and this program)
// stopped with status 0: a sanitizer report makes the status non-zero.
// Usage: server_load_check SERVER_PROGRAM [SECONDS] [CLIENTS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/catalog/database_connection.h"
#include "core/catalog/demo_catalogue.h"
#include "core/catalog/schema.h"
#include "core/common/private_directory.h"
#include "core/common/user_name.h"
#include "core/remote/service_client.h"
#include "core/store/report_writer.h"
#include "server/users_file.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set as the user's password in the users file, and used by every login in the run.
constexpr const char* kPassword = "senha-da-carga";
// Pages per report; GetPagina draws uniformly from 1 to kPages, so every request names a page that
// exists.
constexpr int kPages = 400;

// A file that cannot be opened gives an empty string, which lets the start-up poll read the log
// before the child has created it.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Always returns false, so callers can write return fail(...) or ok || fail(...).
bool fail(const std::string& why) {
    std::cerr << "server_load_check: " << why << '\n';
    return false;
}

// Each page has a header line made of the file stem and PAGINA p, followed by 40 random lines. The
// fixed seed gives both reports the same figures on every run.
bool writeReport(const fs::path& dat) {
    fs::create_directories(dat.parent_path());
    auto writer = store::ReportWriter::create(dat, store::ArchiveOptions{});
    if (!writer) return fail(writer.error().message);
    std::mt19937 random(11);
    for (int p = 1; p <= kPages; ++p) {
        // A refused line ends the write with false, and run reports the file name.
        if (!(*writer)->addLine(dat.stem().string() + "  PAGINA " + std::to_string(p)))
            return false;
        for (int l = 0; l < 40; ++l) {
            if (!(*writer)->addLine(" " + std::to_string(random()) + "   SALARIO " +
                                    std::to_string(random() % 100000))) {
                return false;
            }
        }
        if (!(*writer)->endPage()) return false;
    }
    return (*writer)->finish().ok();
}

// SQLite catalogue and events databases named by data link files in `links`, filled with the
// demo catalogue for `user`.
bool makeCatalogue(const fs::path& links, const std::string& user) {
    // Each data link file follows the OLE DB link layout with CRLF endings. It points at a bare
    // SQLite file name.
    fs::create_directories(links);
    for (auto [name, file] : {std::pair{catalog::kCatalogueDataLink, "catalogo.db"},
                              std::pair{catalog::kEventsDataLink, "eventos.db"}}) {
        std::ofstream(links / name, std::ios::binary)
            << "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
            << "Provider=SQLite;Data Source=" << file << "\r\n";
    }
    // The connections are found through the link files written just above.
    catalog::DatabaseConnections dbs(links);
    for (auto [db, role] : {std::pair{&dbs.catalogue(), catalog::DatabaseRole::kCatalogue},
                            std::pair{&dbs.events(), catalog::DatabaseRole::kEvents}}) {
        // Both databases are opened or created with empty options and then given the schema of
        // their role, before the demo data goes in.
        if (auto opened = db->openOrCreate({}); !opened) return fail(opened.error().message);
        if (auto made = catalog::createSchema(*db, role); !made) return fail(made.error().message);
    }
    auto filled = catalog::fillDemoCatalogue(dbs.catalogue(), dbs.events(), user);
    return filled.ok() || fail(filled.error().message);
}

// A port of 0 means the server's listen line was never seen.
struct Server {
    pid_t pid = -1;
    int port = 0;
};

Server startServer(const char* program, const fs::path& folder) {
    const fs::path log = folder / "server.log";
    Server server;
    server.pid = ::fork();
    // In the child, stderr goes to server.log, so the parent can find the listening port there.
    // Exit code 126 means the log could not be opened, and 127 means execl failed.
    if (server.pid == 0) {
        if (!std::freopen(log.c_str(), "w", stderr)) ::_exit(126);
        ::execl(program, "vellumark-server", "--archive", (folder / "archive").c_str(), "--listen",
                "127.0.0.1:0", "--users", (folder / "users").c_str(), "--config",
                (folder / "links").c_str(), "--threads", "4", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The port is read with atoi right after this marker, which stops at the first non-digit.
    const std::string marker = "em 127.0.0.1:";
    // The log is polled every 50 ms for at most 600 tries, which is 30 s.
    for (int i = 0; i < 600 && server.port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string text = slurp(log);
        auto at = text.find(marker);
        if (at != std::string::npos) server.port = std::atoi(text.c_str() + at + marker.size());
        // If the child has already exited, polling stops early and the port stays 0.
        if (::waitpid(server.pid, nullptr, WNOHANG) == server.pid) break;
    }
    return server;
}

// Shared by all client threads, so both counters are atomic.
struct Tally {
    std::atomic<long> calls{0};
    std::atomic<long> errors{0};
    void count(bool ok, const std::string& what) {
        ++calls;
        // Every failure is counted, but only the first five are printed, so a failing run does not
        // flood stderr.
        if (!ok && ++errors <= 5) std::cerr << "server_load_check: " << what << '\n';
    }
};

// Each thread gets its own copy of the first client. With ownLogin it logs in again, so its copy
// works on a connection of its own.
void runClient(remote::ServiceClient client, bool ownLogin, const std::string& user,
               const std::string& report, Clock::time_point end, unsigned seed, Tally& tally) {
    if (ownLogin) {
        auto login = client.LogIn(user, kPassword);
        tally.count(login.ok() && login->ConnectionID != 0,
                    login ? "login refused: " + login->text : login.error().message);
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> page(1, kPages);
    for (long n = 0; Clock::now() < end; ++n) {
        // Every 16th call, counting from the first, reopens the report. Out of 48 calls, for
        // example, 3 are AbreRelatorio and 45 are GetPagina.
        if (n % 16 == 0) {
            auto opened = client.AbreRelatorio(report);
            tally.count(
                opened.ok() && opened->first == remote::kOpened,
                opened ? "AbreRelatorio " + std::to_string(opened->first) : opened.error().message);
            continue;
        }
        auto fetched = client.GetPagina(report, page(random));
        // A page counts only if its declared byte count is positive and equals the size of the
        // text it came with.
        tally.count(fetched.ok() && fetched->QtdBytes > 0 &&
                        static_cast<std::size_t>(fetched->QtdBytes) == fetched->Pagina.size(),
                    fetched ? "GetPagina: a short page" : fetched.error().message);
    }
}

bool run(const char* program, double seconds, int clients) {
    auto folder = common::PrivateDirectory::create();
    if (!folder) return fail(folder.error().message);
    const fs::path root = folder->path();
    // Neither this program nor the server may read the user's own configuration.
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    auto user = common::currentUserCode();
    if (!user) return fail(user.error().message);
    const std::vector<fs::path> reports = {root / "archive" / "VENDAS" / "VENDAS01.DAT",
                                           root / "archive" / "FOLHA" / "FOLHA01.DAT"};
    for (const auto& report : reports)
        if (!writeReport(report)) return fail("cannot write " + report.string());
    if (!makeCatalogue(root / "links", *user)) return false;
    if (auto set = server::UsersFile::setPassword(root / "users", *user, kPassword); !set)
        return fail(set.error().message);

    Server server = startServer(program, root);
    // A server that never printed its port is stopped and reaped before its log is shown.
    if (server.port == 0) {
        ::kill(server.pid, SIGTERM);
        ::waitpid(server.pid, nullptr, 0);
        return fail("the server did not start:\n" + slurp(root / "server.log"));
    }
    Tally tally;
    const std::string wsdl = "http://127.0.0.1:" + std::to_string(server.port) +
                             "/vellumark/VellumarkServer.exe/wsdl/IVellumarkServer";
    auto first = remote::ServiceClient::connect(wsdl, remote::TransportSettings{});
    if (first) {
        auto login = first->LogIn(*user, kPassword);
        // The first login is counted as a call, so a refused login fails the run.
        tally.count(login.ok() && login->ConnectionID != 0, "the first login failed");
        // The duration is converted to the steady clock's units: 4.0 becomes 4 s from now.
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds));
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            // Clients 1, 5, 9 and so on log in on their own, and the rest use the first login. The
            // two reports alternate between clients, and seed c+1 gives each client a different
            // page sequence.
            threads.emplace_back(runClient, *first, c % 4 == 1, *user,
                                 fs::canonical(reports[static_cast<std::size_t>(c) % 2]).string(),
                                 end, static_cast<unsigned>(c) + 1, std::ref(tally));
        }
        for (auto& t : threads) t.join();
    } else {
        tally.count(false, first.error().message);
    }
    ::kill(server.pid, SIGTERM);
    int status = 0;
    ::waitpid(server.pid, &status, 0);
    // Clean means the server exited normally with status 0; death by a signal or a sanitizer's
    // non-zero exit both fail.
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("server_load_check: %ld calls, %ld errors, %d clients, %.1f s; server %s\n",
                tally.calls.load(), tally.errors.load(), clients, seconds,
                clean ? "stopped cleanly" : "did not stop cleanly");
    if (!clean) {
        // The sanitizer's reports are in the server's log.
        std::string log = slurp(root / "server.log");
        auto at = log.find("ThreadSanitizer");
        // If a ThreadSanitizer line exists, output starts at the beginning of that line and is
        // capped at 20000 characters; otherwise the whole log is printed. When the match is on the
        // first line, rfind gives npos, and npos + 1 wraps to 0.
        std::cerr << (at == std::string::npos ? log : log.substr(log.rfind('\n', at) + 1, 20000));
    }
    // Requiring more calls than clients means the load went past one call per thread: with 8
    // clients, at least 9.
    return clean && tally.errors == 0 && tally.calls > clients;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: server_load_check SERVER_PROGRAM [SECONDS] [CLIENTS]\n";
        return 2;
    }
    // Defaults are 4 s and 8 clients. Text that atof or atoi cannot read gives 0, which the range
    // check rejects.
    const double seconds = argc > 2 ? std::atof(argv[2]) : 4.0;
    const int clients = argc > 3 ? std::atoi(argv[3]) : 8;
    if (seconds <= 0 || seconds > 600 || clients < 1 || clients > 200) {
        std::cerr << "SECONDS must be in (0, 600] and CLIENTS in [1, 200]\n";
        return 2;
    }
    // 0 means the run passed, 1 means it failed, and 2, above, means bad arguments.
    return run(argv[1], seconds, clients) ? 0 : 1;
}
