/*
 * Bounds concurrent hash checks with a counting gate. `run` builds a Slot; its constructor blocks
 * until fewer than `max_` checks run, and its destructor frees the place and wakes one waiter. All
 * counters share `mutex_`.
 */
#include "server/hash_check_limit.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

namespace vellumark::server {

// A limit of zero or less becomes 1; with 0, every Slot would wait forever.
HashCheckLimit::HashCheckLimit(int maxAtOnce) : max_(std::max(1, maxAtOnce)) {}

int HashCheckLimit::defaultFromMemory() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGE_SIZE);
    std::uint64_t memory = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                           static_cast<std::uint64_t>(pageSize)
                                                     : 0;
    // Example: 16 GiB is 16384 MiB / 8 / 64 MiB = 32 checks, then clamped to the processor count.
    // If sysconf fails, memory is 0 and the clamp yields 1.
    auto fit = static_cast<int>(std::min<std::uint64_t>(memory / 8 / kBytesPerCheck, 4096));
    int processors = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return std::clamp(fit, 1, processors);
}

HashCheckLimit::Slot::Slot(HashCheckLimit& limit) : limit_(limit) {
    std::unique_lock lock(limit_.mutex_);
    ++limit_.waiting_;
    // `waiting_` counts only the time spent blocked here.
    limit_.freed_.wait(lock, [&] { return limit_.running_ < limit_.max_; });
    --limit_.waiting_;
    ++limit_.running_;
    ++limit_.started_;
    limit_.most_ = std::max(limit_.most_, limit_.running_);
}

HashCheckLimit::Slot::~Slot() {
    {
        std::lock_guard lock(limit_.mutex_);
        --limit_.running_;
    }
    // Notifying after the lock is released lets the woken waiter take the mutex at once.
    limit_.freed_.notify_one();
}

std::uint64_t HashCheckLimit::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

int HashCheckLimit::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int HashCheckLimit::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

int HashCheckLimit::mostAtOnce() const {
    std::lock_guard lock(mutex_);
    return most_;
}

}  // namespace vellumark::server
