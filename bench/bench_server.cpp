// Report server figures under load, on 127.0.0.1 only, each beside a reference measured in
// this run: CLIENTS concurrent clients (50) fetch random pages of a 100 000-page report
// through GetPagina of the real vellumark-server program for SECONDS (20), and the same number
// of clients fetch the same stored page bytes (as hexadecimal digits) from a plain static-file
// HTTP server (a process of its own) with as many threads, and the same number fetch them as a
// browser's session on the web viewer does, the three taking turns in short rounds. Reported: pages
// per second, p50 and p99 latency, errors, and the web page's cost against the SOAP one. Usage:
// bench_server DATA_FOLDER [SECONDS [SIDE]] (the report is made there once and reused); SIDE
// (static, soap or web) runs that side's rounds alone, for a profile of one side.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/common/packed_text.h"
#include "core/common/user_name.h"
#include "core/remote/service_client.h"
#include "core/store/local_file_set.h"
#include "core/store/report_writer.h"
#include "server/listener.h"

namespace {

using namespace vellumark;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 100000;
constexpr int kClients = 50;
// A connection holds a pool thread until its client closes it, so the pool is sized near
// the number of clients.
constexpr int kThreads = 32;
constexpr unsigned kRounds = 4;
constexpr int kStaticFiles = 1000;
constexpr const char* kPassword = "senha-do-bench";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A listing whose numbers are random, so pages do not compress to nothing.
void ensureReport(const fs::path& dat) {
    fs::path done = dat.parent_path() / "GRANDE.complete";
    if (fs::exists(done)) return;
    std::cout << "making " << dat << " (" << kPages << " pages)..." << std::flush;
    fs::create_directories(dat.parent_path());
    store::ArchiveOptions options;
    options.index = store::IndexFormat::kIap;
    auto writer = store::ReportWriter::create(dat, options).value();
    std::mt19937 random(7);
    std::string line;
    for (int p = 1; p <= kPages; ++p) {
        line = "GRANDE01            MOVIMENTO DO DIA                PAGINA " + std::to_string(p);
        writer->addLine(line).value();
        for (int l = 0; l < 60; ++l) {
            line.assign(1, ' ');
            for (int k = 0; k < 6; ++k) line += std::to_string(random() % 10000000) + "    ";
            writer->addLine(line).value();
        }
        writer->endPage().value();
    }
    writer->finish().value();
    std::ofstream(done) << kPages;
    std::cout << " done\n";
}

// What the clients saw against one server, summed over rounds.
struct LoadFigures {
    std::vector<double> latencies;  // milliseconds, one per call
    long long errors = 0;
    double seconds = 0;
    // Processor seconds of this process (the clients, and the static-file server when it is the
    // one measured) and of the server program, while the load ran.
    double benchCpu = 0;
    double serverCpu = 0;

    long long pages() const { return static_cast<long long>(latencies.size()) - errors; }
    double percentile(int p) {
        if (latencies.empty()) return 0;
        std::sort(latencies.begin(), latencies.end());
        return latencies[std::min(latencies.size() - 1, latencies.size() * p / 100)];
    }
};

// `clients` threads call `fetch(client, page)` on random pages until `seconds` have passed,
// then `leave(client)` (which closes the client's kept-alive connection, as a client that is
// done does: left open, it would hold a server worker while others still wait for one); the
// calls are added to `figures`.
template <typename Fetch, typename Leave>
void load(int clients, double seconds, int pageCount, unsigned round, Fetch fetch, Leave leave,
          LoadFigures& figures) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long long> errors{0};
    const auto start = Clock::now();
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(clients));
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::mt19937 random(round * 1000 + static_cast<unsigned>(c) + 1);
            std::uniform_int_distribution<int> page(1, pageCount);
            auto& mine = latencies[static_cast<std::size_t>(c)];
            while (Clock::now() < end) {
                auto t0 = Clock::now();
                bool ok = fetch(c, page(random));
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (!ok) ++errors;
            }
            leave(c);
        });
    }
    for (auto& t : threads) t.join();
    figures.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& l : latencies) figures.latencies.insert(figures.latencies.end(), l.begin(), l.end());
    figures.errors += errors.load();
}

// Processor seconds used so far by this process, and by process `pid`.
double ownCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
double cpuSecondsOf(pid_t pid) {
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    auto afterName = stat.rfind(')');
    if (afterName == std::string::npos) return 0;
    std::istringstream fields(stat.substr(afterName + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Runs `run` and adds the processor time it took, here and in the server, to `figures`.
template <typename Run>
void measured(pid_t server, LoadFigures& figures, Run run) {
    const double bench0 = ownCpuSeconds(), server0 = cpuSecondsOf(server);
    run();
    figures.benchCpu += ownCpuSeconds() - bench0;
    figures.serverCpu += cpuSecondsOf(server) - server0;
}

// Processor microseconds per page: what the machine pays for one, clients included.
void printCost(const char* what, const LoadFigures& f) {
    const auto pages = static_cast<double>(std::max(1LL, f.pages()));
    std::printf("%-34s %6.0f us of processor per page (clients %.0f, server %.0f)\n", what,
                (f.benchCpu + f.serverCpu) * 1e6 / pages, f.benchCpu * 1e6 / pages,
                f.serverCpu * 1e6 / pages);
}

void print(const char* what, LoadFigures& f) {
    std::printf("%-34s %9.0f pages/s  p50 %6.2f ms  p99 %6.2f ms  max %7.1f ms  errors %lld\n",
                what, static_cast<double>(f.pages()) / f.seconds, f.percentile(50),
                f.percentile(99), f.percentile(100), f.errors);
}

// The real server program on a free loopback port; its log goes to `log`.
pid_t startServer(const fs::path& archive, const fs::path& users, const fs::path& log, int& port) {
    // The log of an earlier run would give its port before this server truncates the file.
    fs::remove(log);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen(log.c_str(), "w", stderr)) ::_exit(126);
        ::execl(VELLUMARK_SERVER_PATH, "vellumark-server", "--archive", archive.c_str(), "--listen",
                "127.0.0.1:0", "--users", users.c_str(), "--threads",
                std::to_string(kThreads).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string marker = "em 127.0.0.1:";
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::string text = slurp(log);
        auto at = text.find(marker);
        if (at != std::string::npos) port = std::atoi(text.c_str() + at + marker.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pid;
}

// The static-file server over `files`, in a process of its own as vellumark-server is (the
// clients' calls then cross between processes on both sides alike), on a free loopback port;
// SIGTERM ends it. Called before this process starts any thread.
pid_t startStaticServer(const fs::path& files, int& port) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        httplib::Server plain;
        plain.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
        plain.set_mount_point("/", files.string());
        const int bound = server::bindListener(plain, "127.0.0.1", 0);
        if (::write(ready[1], &bound, sizeof bound) != sizeof bound || bound < 0) ::_exit(1);
        ::close(ready[1]);
        plain.listen_after_bind();
        ::_exit(0);
    }
    ::close(ready[1]);
    if (pid < 0 || ::read(ready[0], &port, sizeof port) != sizeof port) port = -1;
    ::close(ready[0]);
    return pid;
}

void stopProcess(pid_t pid, int* status = nullptr) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, status, 0);
}

// A browser's session on the web viewer: one login and one open of `relative`, whose pages
// every web client then fetches through the session API. Nothing when either fails.
struct WebSession {
    httplib::Headers headers;  // the session cookie and the CSRF token
    std::string pages;         // "/api/reports/<handle>/pages/"
};
std::optional<WebSession> startWebSession(int port, const std::string& user,
                                          const std::string& relative) {
    httplib::Client browser("127.0.0.1", port);
    auto login =
        browser.Post("/api/login", "{\"user\":\"" + user + "\",\"password\":\"" + kPassword + "\"}",
                     "application/json");
    if (!login || login->status != 200) return std::nullopt;
    const std::string cookie = login->get_header_value("Set-Cookie");
    const std::string session = cookie.substr(0, cookie.find(';'));
    const std::string csrfKey = "\"csrf\":\"";
    const auto csrfAt = login->body.find(csrfKey) + csrfKey.size();
    const std::string csrf = login->body.substr(csrfAt, login->body.find('"', csrfAt) - csrfAt);
    WebSession web{{{"Cookie", session}, {"X-CSRF-Token", csrf}}, {}};
    auto opened = browser.Post("/api/open", web.headers, "{\"path\":\"" + relative + "\"}",
                               "application/json");
    if (!opened || opened->status != 200) return std::nullopt;
    const std::string handleKey = "\"report\":\"";
    const auto handleAt = opened->body.find(handleKey) + handleKey.size();
    web.pages = "/api/reports/" + opened->body.substr(handleAt, 32) + "/pages/";
    return web;
}

}  // namespace

namespace {

int run(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bench_server DATA_FOLDER [SECONDS [static|soap|web]]\n";
        return 2;
    }
    const fs::path folder = fs::absolute(fs::path(argv[1]) / "server");
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    if (seconds <= 0 || seconds > 600) {
        std::cerr << "SECONDS must be between 0 and 600\n";
        return 2;
    }
    const std::string only = argc > 3 ? argv[3] : "";
    if (!only.empty() && only != "static" && only != "soap" && only != "web") {
        std::cerr << "SIDE must be static, soap or web\n";
        return 2;
    }
    auto runs = [&](const char* side) { return only.empty() || only == side; };
    // The catalogue, data links and users of the run live in the data folder only.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const fs::path archive = folder / "archive";
    const fs::path report = archive / "VENDAS" / "GRANDE.DAT";
    ensureReport(report);
    const std::string user = common::currentUserCode().value();
    const fs::path users = folder / "users";
    std::string setup = std::string("'") + VELLUMARK_CLI_PATH + "' catalog demo --archive '" +
                        archive.string() + "' >/dev/null && printf '%s\\n' '" + kPassword +
                        "' | '" + VELLUMARK_SERVER_PATH + "' passwd '" + user + "' --users '" +
                        users.string() + "'";
    if (std::system(setup.c_str()) != 0) {
        std::cerr << "setup failed: " << setup << '\n';
        return 1;
    }

    // The reference: a static-file server over the stored bytes of kStaticFiles pages.
    const fs::path files = folder / "static";
    fs::create_directories(files);
    {
        auto set = store::LocalFileSet::open(report).value();
        std::string stored;
        for (int n = 1; n <= kStaticFiles; ++n) {
            set->readCompressedPage((n * 97) % kPages + 1, stored).value();
            std::ofstream(files / (std::to_string(n) + ".hex"), std::ios::binary)
                << common::encodeHexBytes(stored);
        }
    }
    int plainPort = 0;
    const pid_t plain = startStaticServer(files, plainPort);
    if (plain < 0 || plainPort <= 0) {
        std::cerr << "the static-file server did not start\n";
        if (plain > 0) stopProcess(plain);
        return 1;
    }

    int port = 0;
    const fs::path log = folder / "server.log";
    pid_t server = startServer(archive, users, log, port);
    if (port == 0) {
        std::cerr << "the server did not start:\n" << slurp(log);
        stopProcess(plain);
        return 1;
    }

    std::cout << kClients << " clients, " << seconds << " s each in " << kRounds
              << " alternating rounds, 127.0.0.1, " << kThreads << " server threads\n";
    remote::TransportSettings settings;
    std::vector<remote::HttpTransport> transports(kClients, remote::HttpTransport(settings));
    const std::string base = "http://127.0.0.1:" + std::to_string(plainPort) + "/";

    const std::string wsdl = "http://127.0.0.1:" + std::to_string(port) +
                             "/vellumark/VellumarkServer.exe/wsdl/IVellumarkServer";
    // One login (a password hash check costs a good part of a second) whose connection every
    // client uses, each over its own HTTP connections: a copy of a client shares its login, not
    // its kept HTTP connection, and the login's own connection closes with it here.
    std::optional<remote::ServiceClient> loggedIn;
    {
        auto client = remote::ServiceClient::connect(wsdl, settings);
        auto login = client ? client->LogIn(user, kPassword)
                            : common::Result<remote::ServiceClient::Login>(client.error());
        if (!login || login->ConnectionID == 0) {
            std::cerr << "login failed: " << (login ? login->text : login.error().message) << '\n'
                      << slurp(log);
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
            stopProcess(plain);
            return 1;
        }
        loggedIn.emplace(*client);
    }
    std::vector<remote::ServiceClient> clients(kClients, *loggedIn);
    const std::string path = fs::canonical(report).string();
    auto web = startWebSession(port, user, "VENDAS/GRANDE.DAT");
    auto newBrowser = [&] {
        auto browser = std::make_unique<httplib::Client>("127.0.0.1", port);
        browser->set_keep_alive(true);
        return browser;
    };
    std::vector<std::unique_ptr<httplib::Client>> webClients(kClients);
    for (auto& browser : webClients) browser = newBrowser();
    // Rounds take turns, so a change in the machine's other load falls on every side alike.
    LoadFigures reference, served, webServed;
    for (unsigned round = 0; round < kRounds; ++round) {
        if (runs("static")) {
            measured(plain, reference, [&] {
                load(
                    kClients, seconds / kRounds, kStaticFiles, round,
                    [&](int c, int page) {
                        auto reply = transports[static_cast<std::size_t>(c)].get(
                            base + std::to_string(page) + ".hex", remote::kMaxResponseBytes);
                        return reply.ok() && reply->status == 200 && !reply->body.empty();
                    },
                    [&](int c) {
                        transports[static_cast<std::size_t>(c)] = remote::HttpTransport(settings);
                    },
                    reference);
            });
        }
        if (runs("soap")) {
            measured(server, served, [&] {
                load(
                    kClients, seconds / kRounds, kPages, round,
                    [&](int c, int page) {
                        auto fetched = clients[static_cast<std::size_t>(c)].GetPagina(path, page);
                        return fetched.ok() && fetched->QtdBytes > 0 &&
                               static_cast<std::size_t>(fetched->QtdBytes) ==
                                   fetched->Pagina.size();
                    },
                    [&](int c) { clients[static_cast<std::size_t>(c)] = *loggedIn; }, served);
            });
        }
        if (web && runs("web")) {
            measured(server, webServed, [&] {
                load(
                    kClients, seconds / kRounds, kPages, round,
                    [&](int c, int page) {
                        auto res = webClients[static_cast<std::size_t>(c)]->Get(
                            (web->pages + std::to_string(page)).c_str(), web->headers);
                        return res && res->status == 200 && res->body.starts_with("{\"lines\"");
                    },
                    [&](int c) { webClients[static_cast<std::size_t>(c)] = newBrowser(); },
                    webServed);
            });
        }
    }

    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
    stopProcess(plain);

    if (!only.empty()) {
        LoadFigures& alone = only == "static" ? reference : only == "soap" ? served : webServed;
        print(only.c_str(), alone);
        printCost(only.c_str(), alone);
        return alone.errors == 0 && alone.pages() > 0 ? 0 : 1;
    }
    print("static-file server (reference)", reference);
    print("vellumark-server GetPagina", served);
    printCost("static-file server (reference)", reference);
    printCost("vellumark-server GetPagina", served);
    // A reference that failed calls, or served nothing, makes no ratio.
    if (reference.errors == 0 && reference.pages() > 0) {
        const double ratio = (static_cast<double>(served.pages()) / served.seconds) /
                             (static_cast<double>(reference.pages()) / reference.seconds);
        std::printf("ratio to the reference: %.2f (goal >= 0.9); p99 %.2f ms (goal < 25 ms)\n",
                    ratio, served.percentile(99));
    } else {
        std::printf("static-file server failed: no reference; p99 %.2f ms (goal < 25 ms)\n",
                    served.percentile(99));
    }
    if (web) {
        print("vellumark-server web session pages", webServed);
        std::printf("web round: errors %lld, p99 %.2f ms (goals: 0 errors, p99 < 50 ms)\n",
                    webServed.errors, webServed.percentile(99));
        // Same clients, same pages, same server threads: pages per second is the cost. A web
        // page is inflated, decoded and masked; GetPagina sends the stored bytes as they are.
        if (served.errors == 0 && served.pages() > 0) {
            const double ratio = (static_cast<double>(webServed.pages()) / webServed.seconds) /
                                 (static_cast<double>(served.pages()) / served.seconds);
            std::printf(
                "page as HTML/JSON vs over SOAP: %.2f of the SOAP pages per second, "
                "p99 %.2f vs %.2f ms (goal: >= 1, no dearer than SOAP)\n",
                ratio, webServed.percentile(99), served.percentile(99));
        }
    } else {
        std::printf("web round: the login or the open failed\n");
    }
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("server stopped cleanly on SIGTERM: %s\n", clean ? "yes" : "no");
    return served.errors == 0 && reference.errors == 0 && web && webServed.errors == 0 && clean ? 0
                                                                                                : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "bench_server: " << e.what() << '\n';
        return 1;
    }
}
