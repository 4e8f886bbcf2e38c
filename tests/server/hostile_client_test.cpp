// The service facing clients that probe it: what they learn from refusals, and what slow
// senders can hold.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "tests/server/service_fixture.h"

namespace vellumark::server::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sockets that each send a request line and then one header every `every`, never ending the
// request, as long as the object lives.
class SlowClients {
  public:
    SlowClients(int port, int count, std::chrono::milliseconds every) {
        for (int i = 0; i < count; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
            send(fd, "POST /vellumark HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            fds_.push_back(fd);
        }
        trickle_ = std::thread([this, every] {
            while (!done_) {
                std::this_thread::sleep_for(every);
                for (int fd : fds_) send(fd, "X-Lento: 1\r\n");
            }
        });
    }
    ~SlowClients() {
        done_ = true;
        trickle_.join();
        for (int fd : fds_) ::close(fd);
    }
    // Whether the server closed socket `i` within `limit` (what it sent before is skipped).
    bool closedWithin(std::size_t i, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        char buffer[512];
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fds_[i], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            if (::recv(fds_[i], buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return true;
        }
        return false;
    }

  private:
    static void send(int fd, std::string_view text) {
        (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
    std::vector<int> fds_;
    std::atomic<bool> done_{false};
    std::thread trickle_;
};

class HostileClient : public ServiceFixture {};

TEST_F(HostileClient, SlowClientsHoldingEveryWorkerDoNotStopOthers) {
    start();
    SlowClients slow(port, threads + 2, 500ms);
    // Long enough for them to take every worker, and to be sending for a while.
    std::this_thread::sleep_for(1500ms);

    // The bound only tells a hang from an answer: the call takes milliseconds when served.
    transport.timeout = 1s;
    for (int call = 0; call < 3; ++call) {
        auto client = remote::ServiceClient::connect(wsdlUrl(), transport);
        ASSERT_TRUE(client.ok()) << "call " << call << ": " << client.error().message;
    }
}

TEST_F(HostileClient, IdleKeptAliveConnectionsGiveTheirWorkersUpToWaitingOnes) {
    start();
    // Clients that keep their connection open after a call, as the viewer does, and then
    // read for a while: together they hold every worker.
    std::vector<std::unique_ptr<httplib::Client>> idle;
    for (int c = 0; c < threads; ++c) {
        idle.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        idle.back()->set_keep_alive(true);
        auto wsdl = idle.back()->Get(std::string(remote::kWsdlPath).c_str());
        ASSERT_TRUE(wsdl && wsdl->status == 200) << "client " << c;
    }
    // Answered well within the second a request that is still arriving is allowed: an idle
    // connection is no request.
    transport.timeout = 1s;
    auto client = remote::ServiceClient::connect(wsdlUrl(), transport);
    ASSERT_TRUE(client.ok()) << client.error().message;
    // An idle client whose connection was given up connects again on its next call.
    for (auto& reader : idle) {
        auto again = reader->Get(std::string(remote::kWsdlPath).c_str());
        EXPECT_TRUE(again && again->status == 200);
    }
}

TEST_F(HostileClient, ARequestHasABoundedTimeToArriveWhateverItsPace) {
    requestSeconds = 2;
    start();
    // A header every 300 ms never lets the wait between reads run out.
    SlowClients slow(port, 1, 300ms);
    EXPECT_TRUE(slow.closedWithin(0, 10s));
}

TEST_F(HostileClient, AFileThatIsNoReportIsRefusedAsAMissingOne) {
    fs::path report = fs::canonical(archiveReport("VENDAS", "VENDAS01"));
    const fs::path folder = report.parent_path();
    std::ofstream(folder / "NOTAS.TXT") << "não é um relatório\n";
    std::ofstream(folder / "LIXO.DAT") << "nem este\n";
    start();
    remote::ServiceClient client = loggedIn();

    // A data file's own page index beside it, a text file, a data file that is no report: each
    // refused as a path that does not exist with the same name, which the refusal may name.
    for (const fs::path& present :
         {fs::path(report).replace_extension(".IAPX"), folder / "NOTAS.TXT", folder / "LIXO.DAT"}) {
        ASSERT_TRUE(fs::is_regular_file(present)) << present;
        auto missing = client.GetPagina((archive / "NAOEXISTE" / present.filename()).string(), 1);
        ASSERT_FALSE(missing.ok());
        auto page = client.GetPagina(present.string(), 1);
        ASSERT_FALSE(page.ok()) << present;
        EXPECT_EQ(page.error().code, missing.error().code) << present;
        EXPECT_EQ(page.error().message, missing.error().message) << present;
    }
}

}  // namespace
}  // namespace vellumark::server::testing
