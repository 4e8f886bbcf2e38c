// The throttle's bookkeeping and the bound on hash checks, on their own with a clock the test
// moves.
#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/hash_check_limit.h"
#include "server/login_throttle.h"
#include "server/users_file.h"

namespace vellumark::server {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

TEST(LoginThrottleTest, FailuresOfAUserOrAnAddressMakeTheNextAttemptWaitWithoutChecking) {
    LoginThrottle throttle;
    Clock::time_point now{};
    auto fail = [&](const std::string& user, const std::string& address) {
        ASSERT_EQ(throttle.admit(user, address, now), Clock::duration::zero());
        throttle.finished(user, address, false, now);
    };
    for (int i = 0; i < LoginThrottle::kFreeAttempts; ++i) fail("ANA", "10.0.0.1");
    // The user is held from any address, the address for any user; others go on.
    EXPECT_EQ(throttle.admit("ANA", "10.0.0.2", now), LoginThrottle::kFirstDelay);
    EXPECT_EQ(throttle.admit("BETO", "10.0.0.1", now), LoginThrottle::kFirstDelay);
    EXPECT_EQ(throttle.admit("BETO", "10.0.0.2", now), Clock::duration::zero());
    throttle.finished("BETO", "10.0.0.2", true, now);

    // Each further failure doubles the wait, up to the longest.
    now += 100ms;
    EXPECT_EQ(throttle.admit("ANA", "10.0.0.2", now), LoginThrottle::kFirstDelay - 100ms);
    Clock::duration expected = LoginThrottle::kFirstDelay;
    for (int i = 0; i < 8; ++i) {
        now += expected;
        fail("ANA", "10.0.0.3");
        expected = std::min<Clock::duration>(expected * 2, LoginThrottle::kLongestDelay);
        EXPECT_EQ(throttle.admit("ANA", "10.0.0.4", now), expected) << i;
    }
    // A success clears the user and its address; a count left alone is forgotten.
    now += LoginThrottle::kLongestDelay;
    ASSERT_EQ(throttle.admit("ANA", "10.0.0.3", now), Clock::duration::zero());
    throttle.finished("ANA", "10.0.0.3", true, now);
    EXPECT_EQ(throttle.admit("ANA", "10.0.0.3", now), Clock::duration::zero());
    throttle.finished("ANA", "10.0.0.3", true, now);
    for (int i = 0; i < LoginThrottle::kFreeAttempts; ++i) fail("CARLA", "10.0.0.5");
    now += LoginThrottle::kForgetAfter;
    fail("CARLA", "10.0.0.5");
    EXPECT_EQ(throttle.admit("CARLA", "10.0.0.5", now), Clock::duration::zero());
    throttle.finished("CARLA", "10.0.0.5", true, now);
}

TEST(LoginThrottleTest, AUserWithFailuresHasAtMostTwoChecksRunningAndFloodsStayBounded) {
    LoginThrottle throttle(10);
    Clock::time_point now{};
    // Without failures a user may log in from several places at once.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(throttle.admit("ANA", "10.0.1." + std::to_string(i), now),
                  Clock::duration::zero());
    }
    // The last of them fails: ANA and that address keep a failure, the others are cleared.
    for (int i = 0; i < 4; ++i) throttle.finished("ANA", "10.0.1." + std::to_string(i), i < 3, now);
    ASSERT_EQ(throttle.tracked(), 2u);
    for (int i = 0; i < LoginThrottle::kMostChecksPerUser; ++i) {
        ASSERT_EQ(throttle.admit("ANA", "10.0.0." + std::to_string(i), now),
                  Clock::duration::zero());
    }
    EXPECT_GT(throttle.admit("ANA", "10.0.0.9", now), Clock::duration::zero());
    // Other users from the same addresses (one office behind one address) are not held.
    EXPECT_EQ(throttle.admit("BETO", "10.0.0.0", now), Clock::duration::zero());
    throttle.finished("BETO", "10.0.0.0", true, now);
    throttle.finished("ANA", "10.0.0.0", false, now);
    EXPECT_EQ(throttle.admit("ANA", "10.0.0.9", now), Clock::duration::zero());
    throttle.finished("ANA", "10.0.0.9", false, now);
    throttle.finished("ANA", "10.0.0.1", false, now);

    for (int i = 0; i < 100; ++i) {
        std::string name = "NOME" + std::to_string(i);
        if (throttle.admit(name, "172.16.0." + std::to_string(i), now) == Clock::duration::zero()) {
            throttle.finished(name, "172.16.0." + std::to_string(i), false, now);
        }
        EXPECT_LE(throttle.tracked(), 12u);
    }
}

TEST(HashCheckLimitTest, ChecksPastTheLimitWaitTheirTurn) {
    HashCheckLimit limit(2);
    std::atomic<bool> release{false};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 5; ++i) {
        threads.emplace_back([&] {
            limit.run([&] {
                while (!release) std::this_thread::yield();
                return true;
            });
            ++done;
        });
    }
    while (limit.running() + limit.waiting() < 5) std::this_thread::yield();
    EXPECT_EQ(limit.running(), 2);
    EXPECT_EQ(limit.waiting(), 3);
    release = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(done, 5);
    EXPECT_EQ(limit.started(), 5u);
    EXPECT_EQ(limit.mostAtOnce(), 2);
    EXPECT_GE(HashCheckLimit::defaultFromMemory(), 1);
}

TEST(UsersFileTest, AnUnknownUserCostsACheckOfAHashLikeTheUsers) {
    ASSERT_GE(sodium_init(), 0);
    // The stand-in hash has the parameters a stored password gets.
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(UsersFile::kUnknownUserHash,
                                             crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
}

}  // namespace
}  // namespace vellumark::server
