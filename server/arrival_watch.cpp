#include "server/arrival_watch.h"

#include <sys/socket.h>

namespace vellumark::server {
namespace {

// How often waiting connections are looked at.
constexpr auto kTick = std::chrono::milliseconds(50);
// A connection waiting this long found no idle worker (one about to take it is not waiting).
constexpr auto kWaitedForAWorker = std::chrono::milliseconds(20);

}  // namespace

ArrivalWatch::ArrivalWatch(Clock::duration grace) : grace_(grace), thread_([this] { watch(); }) {}

ArrivalWatch::~ArrivalWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ArrivalWatch::queued() {
    std::lock_guard lock(mutex_);
    queuedAt_.push_back(Clock::now());
}

ArrivalWatch::Connection ArrivalWatch::enter(int fd) {
    std::lock_guard lock(mutex_);
    if (!queuedAt_.empty()) queuedAt_.pop_front();
    slots_.push_front(Slot{fd, Clock::now()});
    if (closing_) {
        slots_.front().cut = true;
        ::shutdown(fd, SHUT_RDWR);
    }
    return Connection(*this, slots_.begin());
}

void ArrivalWatch::cutAll() {
    std::lock_guard lock(mutex_);
    closing_ = true;
    for (Slot& slot : slots_) {
        slot.cut = true;
        ::shutdown(slot.fd, SHUT_RDWR);
    }
}

ArrivalWatch::Connection::~Connection() {
    std::lock_guard lock(watch_.mutex_);
    watch_.slots_.erase(slot_);
}

void ArrivalWatch::Connection::requestStarts() {
    std::lock_guard lock(watch_.mutex_);
    slot_->requestStarted = Clock::now();
}

void ArrivalWatch::Connection::waitsForBytes(bool waiting) {
    std::lock_guard lock(watch_.mutex_);
    slot_->waitingForBytes = waiting;
}

void ArrivalWatch::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        changed_.wait_for(lock, kTick);
        // Workers already freed by a cut take waiting connections without another cut.
        int freeing = 0;
        for (const Slot& slot : slots_) freeing += slot.cut;
        const Clock::time_point now = Clock::now();
        int wanted = -freeing;
        for (Clock::time_point at : queuedAt_) wanted += now - at >= kWaitedForAWorker;
        while (wanted-- > 0) {
            Slot* oldest = nullptr;
            for (Slot& slot : slots_) {
                if (slot.cut || !slot.waitingForBytes || now - slot.requestStarted < grace_) {
                    continue;
                }
                if (oldest == nullptr || slot.requestStarted < oldest->requestStarted) {
                    oldest = &slot;
                }
            }
            if (oldest == nullptr) break;
            oldest->cut = true;
            // Reading ends at once; an answer being written still goes out.
            ::shutdown(oldest->fd, SHUT_RD);
        }
    }
}

}  // namespace vellumark::server
