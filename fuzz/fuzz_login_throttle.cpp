// The login throttle's bookkeeping under any order of attempts, outcomes, clock steps and
// floods of new names: a wait is never negative nor longer than the longest delay, the table
// stays within its bound (beside the keys of attempts running when room was last made), and
// a success with nothing else running for that user and address lets the next attempt in.
// Input: one byte per step (its low two bits choose the step), then the step's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "server/login_throttle.h"

namespace {

using vellumark::server::LoginThrottle;

constexpr std::size_t kMaxTracked = 16;
constexpr std::size_t kMostRunning = 12;

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    std::string text(std::size_t length) {
        std::string out;
        while (out.size() < length && at_ < size_) out.push_back(static_cast<char>(data_[at_++]));
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

#define CHECK(holds)                                             \
    do {                                                         \
        if (!(holds)) {                                          \
            std::fprintf(stderr, "does not hold: %s\n", #holds); \
            std::abort();                                        \
        }                                                        \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoginThrottle throttle(kMaxTracked);
    LoginThrottle::Clock::time_point now{};
    std::vector<std::pair<std::string, std::string>> running;
    Input in(data, size);
    auto admit = [&](const std::string& user, const std::string& address) {
        auto wait = throttle.admit(user, address, now);
        CHECK(wait >= LoginThrottle::Clock::duration::zero());
        CHECK(wait <= LoginThrottle::kLongestDelay);
        if (wait == LoginThrottle::Clock::duration::zero()) running.emplace_back(user, address);
        return wait;
    };
    while (!in.empty() && running.size() < kMostRunning) {
        std::uint8_t step = in.next();
        switch (step & 3) {
            case 0:
                admit("U" + std::to_string(in.next() % 6),
                      "10.0.0." + std::to_string(in.next() % 4));
                break;
            case 1: {
                if (running.empty()) break;
                std::size_t which = in.next() % running.size();
                auto [user, address] = running[which];
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(which));
                bool succeeded = (step & 0x80) != 0;
                throttle.finished(user, address, succeeded, now);
                bool alone = true;
                for (const auto& [u, a] : running) alone = alone && u != user && a != address;
                if (succeeded && alone) {
                    CHECK(admit(user, address) == LoginThrottle::Clock::duration::zero());
                    running.pop_back();
                    throttle.finished(user, address, true, now);
                }
                break;
            }
            case 2:
                now += (step & 0x80) != 0
                           ? std::chrono::duration_cast<LoginThrottle::Clock::duration>(
                                 std::chrono::minutes(in.next()))
                           : std::chrono::duration_cast<LoginThrottle::Clock::duration>(
                                 std::chrono::milliseconds(in.next() * 40));
                break;
            default:
                // A name or an address never seen before, as a flood sends them.
                admit(in.text(in.next() % 24), in.text(in.next() % 8));
                break;
        }
        // Keys of attempts running when room was last made may stay beside the bound.
        CHECK(throttle.tracked() <= kMaxTracked + 2 * kMostRunning + 2);
    }
    for (const auto& [user, address] : running) throttle.finished(user, address, false, now);
    return 0;
}
