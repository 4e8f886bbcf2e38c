// The HTTP transport keeps its connection between calls: against a plain HTTP server here, what
// a kept connection must not change (the method and headers of each call, the body cap, no
// redirect) and that copies, in any thread, never share one.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "core/remote/http_transport.h"
#include "server/listener.h"

namespace vellumark::server::testing {
namespace {

using namespace std::chrono_literals;

class KeptConnections : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each answer names the client's port: the same port is the same connection.
        http.Get("/porta", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        http.Get("/grande", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        http.Get("/desvio", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/porta");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.get_header_value("SOAPAction") + " " + req.body,
                            "text/plain");
        };
        http.Get("/eco", echo);
        http.Post("/eco", echo);
        http.set_keep_alive_max_count(1000);
        // Every thread of a test holds a connection, and calls that find one in use open more.
        http.new_task_queue = [] { return new httplib::ThreadPool(16); };
        port = bindListener(http, "127.0.0.1", 0);
        ASSERT_GT(port, 0);
        serving = std::thread([this] { http.listen_after_bind(); });
    }
    void TearDown() override {
        http.stop();
        if (serving.joinable()) serving.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string body(const remote::HttpTransport& transport, const std::string& path) const {
        auto reply = transport.get(url(path), std::size_t{1024} * 1024);
        EXPECT_TRUE(reply.ok()) << path << ": " << reply.error().message;
        return reply.ok() ? reply->body : std::string();
    }

    httplib::Server http;
    int port = 0;
    std::thread serving;
    remote::TransportSettings settings;
};

TEST_F(KeptConnections, EachCallIsSentAsItSaysOverTheSameConnection) {
    remote::HttpTransport transport(settings);
    const std::string first = body(transport, "/porta");
    ASSERT_FALSE(first.empty());

    const std::string envelope = "<Envelope/>";
    auto posted = transport.postSoap(url("/eco"), "urn:x#LogIn", envelope, 1024);
    ASSERT_TRUE(posted.ok()) << posted.error().message;
    EXPECT_EQ(posted->body, "POST \"urn:x#LogIn\" <Envelope/>");
    // The next call is a plain GET again, with nothing of the POST before it.
    EXPECT_EQ(body(transport, "/eco"), "GET  ");
    EXPECT_EQ(body(transport, "/porta"), first);

    // A body over the cap ends the transfer (and its connection); the next call still answers.
    auto tooLong = transport.get(url("/grande"), 100);
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().code, common::ErrorCode::kFormat);
    EXPECT_EQ(body(transport, "/grande").size(), 4096U);

    auto redirected = transport.get(url("/desvio"), 1024);
    ASSERT_TRUE(redirected.ok()) << redirected.error().message;
    EXPECT_EQ(redirected->status, 302);
}

TEST_F(KeptConnections, AConnectionTheServerClosedIsOpenedAgain) {
    http.set_keep_alive_timeout(1);
    remote::HttpTransport transport(settings);
    const std::string first = body(transport, "/porta");
    std::this_thread::sleep_for(1500ms);
    const std::string again = body(transport, "/porta");
    ASSERT_FALSE(again.empty());
    EXPECT_NE(again, first);
}

TEST_F(KeptConnections, CopiesInOtherThreadsHaveTheirOwnAndASharedOneStillAnswers) {
    const remote::HttpTransport original(settings);
    const std::string originalPort = body(original, "/porta");
    constexpr int kThreads = 6;
    constexpr int kCalls = 20;
    std::vector<std::set<std::string>> ports(kThreads);
    std::vector<int> sharedAnswers(kThreads, 0);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the subject
            const remote::HttpTransport copy = original;
            for (int call = 0; call < kCalls; ++call) {
                ports[static_cast<std::size_t>(t)].insert(body(copy, "/porta"));
                // Several threads on one transport: whoever finds its connection in use
                // goes out on one of its own.
                sharedAnswers[static_cast<std::size_t>(t)] += !body(original, "/porta").empty();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> all;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(ports[static_cast<std::size_t>(t)].size(), 1U) << "thread " << t;
        EXPECT_EQ(sharedAnswers[static_cast<std::size_t>(t)], kCalls) << "thread " << t;
        all.insert(ports[static_cast<std::size_t>(t)].begin(),
                   ports[static_cast<std::size_t>(t)].end());
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(all.count(originalPort), 0U);
}

}  // namespace
}  // namespace vellumark::server::testing
