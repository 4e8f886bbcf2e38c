#include "server/login_throttle.h"

#include <algorithm>

namespace vellumark::server {
namespace {

constexpr int kFreeAttempts = 3;
constexpr std::chrono::milliseconds kFirstDelay{250};
constexpr std::chrono::milliseconds kLongestDelay{4000};
// Bounds the memory a flood of invented names or addresses can take.
constexpr std::size_t kMaxTracked = 100000;

}  // namespace

std::chrono::milliseconds LoginThrottle::delayFor(const std::string& user,
                                                  const std::string& address) const {
    std::lock_guard lock(mutex_);
    int worst = 0;
    for (const std::string& key : {"u:" + user, "a:" + address}) {
        auto found = failures_.find(key);
        if (found != failures_.end()) worst = std::max(worst, found->second);
    }
    if (worst < kFreeAttempts) return std::chrono::milliseconds{0};
    auto delay = kFirstDelay * (1 << std::min(worst - kFreeAttempts, 8));
    return std::min(delay, kLongestDelay);
}

void LoginThrottle::failed(const std::string& user, const std::string& address) {
    std::lock_guard lock(mutex_);
    if (failures_.size() >= kMaxTracked) failures_.clear();
    ++failures_["u:" + user];
    ++failures_["a:" + address];
}

void LoginThrottle::succeeded(const std::string& user, const std::string& address) {
    std::lock_guard lock(mutex_);
    failures_.erase("u:" + user);
    failures_.erase("a:" + address);
}

}  // namespace vellumark::server
