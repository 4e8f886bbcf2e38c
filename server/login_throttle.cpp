/*
 * Each attempt touches two counts in one map under `mutex_`: "u:" plus the user and "a:" plus the
 * address. `admit` decides from both and marks both as checking; `finished` clears or lengthens
 * their delay.
 */
#include "server/login_throttle.h"

#include <algorithm>

namespace vellumark::server {
namespace {

std::string userKey(const std::string& user) {
    return "u:" + user;
}
std::string addressKey(const std::string& address) {
    return "a:" + address;
}

}  // namespace

LoginThrottle::Count& LoginThrottle::countOf(const std::string& key, Clock::time_point now) {
    Count& count = counts_[key];
    // A count with no running check, untouched for 15 minutes, starts over, so old failures stop
    // delaying.
    if (count.checking == 0 && now - count.last >= kForgetAfter) count = Count{};
    return count;
}

// Idle counts go first; only a flood of keys all waiting at once empties the table.
void LoginThrottle::makeRoom(Clock::time_point now) {
    if (counts_.size() < maxTracked_) return;
    std::erase_if(counts_, [&](const auto& entry) {
        const Count& c = entry.second;
        return c.checking == 0 && (c.notBefore <= now || now - c.last >= kForgetAfter);
    });
    // This second pass also drops counts that are still delaying; counts with running checks
    // always stay.
    if (counts_.size() >= maxTracked_) {
        std::erase_if(counts_, [](const auto& entry) { return entry.second.checking == 0; });
    }
}

LoginThrottle::Clock::duration LoginThrottle::admit(const std::string& user,
                                                    const std::string& address,
                                                    Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // The sweep runs only when a key is new, so attempts by keys already tracked never trigger it.
    if (!counts_.contains(userKey(user)) || !counts_.contains(addressKey(address))) {
        makeRoom(now);
    }
    Count& byUser = countOf(userKey(user), now);
    Count& byAddress = countOf(addressKey(address), now);
    Clock::duration wait = std::max(byUser.notBefore, byAddress.notBefore) - now;
    // A user with failures and two checks already running waits 250 ms, even with no delay
    // pending.
    if (wait <= Clock::duration::zero() && byUser.failures > 0 &&
        byUser.checking >= kMostChecksPerUser) {
        wait = kFirstDelay;
    }
    if (wait > Clock::duration::zero()) return wait;
    for (Count* c : {&byUser, &byAddress}) {
        ++c->checking;
        c->last = now;
    }
    return Clock::duration::zero();
}

void LoginThrottle::finished(const std::string& user, const std::string& address, bool succeeded,
                             Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (const std::string& key : {userKey(user), addressKey(address)}) {
        auto found = counts_.find(key);
        if (found == counts_.end()) continue;  // dropped by a flood while the check ran
        Count& c = found->second;
        c.checking = std::max(0, c.checking - 1);
        c.last = now;
        if (succeeded) {
            c.failures = 0;
            c.notBefore = {};
        } else if (++c.failures >= kFreeAttempts) {
            // The third failure waits 250 ms, then 500, 1000 and 2000 ms, then the 4000 ms cap
            // from the seventh on. The shift stops at 8.
            auto delay = kFirstDelay * (1 << std::min(c.failures - kFreeAttempts, 8));
            c.notBefore = now + std::min<Clock::duration>(delay, kLongestDelay);
        }
        if (c.checking == 0 && c.failures == 0) counts_.erase(found);
    }
}

std::size_t LoginThrottle::tracked() const {
    std::lock_guard lock(mutex_);
    return counts_.size();
}

std::int64_t LoginThrottle::waitSeconds(Clock::duration wait) {
    // Rounds up: 250 ms gives 1 s and 1.2 s gives 2 s; zero or negative still gives 1.
    return std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::seconds>(wait).count());
}

std::string LoginThrottle::waitMessage(Clock::duration wait) {
    return "Muitas tentativas de login; aguarde " + std::to_string(waitSeconds(wait)) +
           " s e tente de novo";
}

}  // namespace vellumark::server
