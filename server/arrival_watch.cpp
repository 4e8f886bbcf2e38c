#include "server/arrival_watch.h"

#include <sys/socket.h>

namespace vellumark::server {
namespace {

// How often waiting connections are looked at.
constexpr auto kTick = std::chrono::milliseconds(50);
// A connection waiting this long found no idle worker (one about to take it is not waiting).
constexpr auto kWaitedForAWorker = std::chrono::milliseconds(20);

}  // namespace

ArrivalWatch::ArrivalWatch(Clock::duration grace, Clock::duration idleGrace)
    : grace_(grace), idleGrace_(idleGrace), thread_([this] { watch(); }) {}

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
    slots_.emplace_front(fd, Clock::now());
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

// A worker's own updates take no lock: they come several times a request, from every worker.
void ArrivalWatch::Connection::requestStarts() {
    slot_->since.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    slot_->idle.store(false, std::memory_order_relaxed);
}

void ArrivalWatch::Connection::idleStarts() {
    slot_->since.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    slot_->idle.store(true, std::memory_order_relaxed);
}

void ArrivalWatch::Connection::waitsForBytes(bool waiting) {
    slot_->waitingForBytes.store(waiting, std::memory_order_relaxed);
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
            // An idle connection costs its client only a new connection; a request arriving
            // slowly may be a real one, so it goes only after idle ones, past its own grace.
            Slot* chosen = nullptr;
            bool chosenIdle = false;
            Clock::time_point chosenSince;
            for (Slot& slot : slots_) {
                if (slot.cut || !slot.waitingForBytes.load(std::memory_order_relaxed)) continue;
                const bool idle = slot.idle.load(std::memory_order_relaxed);
                const Clock::time_point since{
                    Clock::duration(slot.since.load(std::memory_order_relaxed))};
                if (now - since < (idle ? idleGrace_ : grace_)) continue;
                if (chosen == nullptr || (idle && !chosenIdle) ||
                    (idle == chosenIdle && since < chosenSince)) {
                    chosen = &slot;
                    chosenIdle = idle;
                    chosenSince = since;
                }
            }
            if (chosen == nullptr) break;
            chosen->cut = true;
            // Reading ends at once; an answer being written still goes out.
            ::shutdown(chosen->fd, SHUT_RD);
        }
    }
}

}  // namespace vellumark::server
