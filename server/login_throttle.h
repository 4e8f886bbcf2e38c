#pragma once
// Keeps count of failed logins per user name and per client address. After three failures a
// key must wait before its next attempt, twice as long after each further failure, up to a
// few seconds; an attempt that comes too early is refused at once, without a password check,
// so the waiting costs the server nothing. A user name with failures has at most two checks
// running at once (one without failures may log in from many places at once). A success
// clears the user's and the address's count; a count left alone for a quarter of an hour is
// forgotten.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vellumark::server {

class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeAttempts = 3;
    static constexpr int kMostChecksPerUser = 2;
    static constexpr std::chrono::milliseconds kFirstDelay{250};
    static constexpr std::chrono::milliseconds kLongestDelay{4000};
    static constexpr std::chrono::minutes kForgetAfter{15};

    // `maxTracked` bounds the memory a flood of invented names or addresses can take.
    explicit LoginThrottle(std::size_t maxTracked = 100000) : maxTracked_(maxTracked) {}

    // Zero when the attempt may check its password now, which the caller must then end with
    // `finished`; otherwise how long the user or the address must still wait.
    Clock::duration admit(const std::string& user, const std::string& address,
                          Clock::time_point now);
    // What a refused attempt is told: the wait in whole seconds, at least one.
    static std::string waitMessage(Clock::duration wait);
    static std::int64_t waitSeconds(Clock::duration wait);

    // Ends an admitted attempt.
    void finished(const std::string& user, const std::string& address, bool succeeded,
                  Clock::time_point now);

    // Keys kept now (users and addresses): at most `maxTracked` beside those of attempts
    // still running.
    std::size_t tracked() const;

  private:
    struct Count {
        int failures = 0;
        int checking = 0;  // admitted attempts not yet finished
        Clock::time_point notBefore{};
        Clock::time_point last{};
    };
    Count& countOf(const std::string& key, Clock::time_point now);
    void makeRoom(Clock::time_point now);

    std::size_t maxTracked_;
    mutable std::mutex mutex_;
    std::map<std::string, Count> counts_;
};

}  // namespace vellumark::server
