#pragma once
// The connections the workers serve, and which of them are still sending their request. When
// accepted connections wait for a worker and every worker is busy, a kept-alive connection
// idle between requests (past a short grace) gives its worker up first, then the connection
// that has been sending its request the longest (past a longer grace) is cut, so that neither
// idle clients nor clients sending slowly on purpose hold every worker while others wait.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace vellumark::server {

class ArrivalWatch {
    // Its worker updates the atomics without the watch's lock; the watch only reads them.
    struct Slot {
        Slot(int socket, std::chrono::steady_clock::time_point now)
            : fd(socket), since(now.time_since_epoch().count()) {}
        int fd;
        // When the request (or, while idle, the wait for the next one) began.
        std::atomic<std::chrono::steady_clock::rep> since;
        std::atomic<bool> idle{false};
        std::atomic<bool> waitingForBytes{false};
        bool cut = false;  // under the lock
    };

  public:
    using Clock = std::chrono::steady_clock;

    // A connection a worker took; it leaves the watch when this goes, before its socket closes.
    class Connection {
      public:
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection();
        // The next request begins (or the first is awaited): its arrival time counts from now.
        void requestStarts();
        // A kept-alive connection waits for its next request, none of whose bytes has come.
        void idleStarts();
        // Whether the worker waits for bytes of the request (only then is cutting it useful).
        void waitsForBytes(bool waiting);

      private:
        friend class ArrivalWatch;
        Connection(ArrivalWatch& watch, std::list<Slot>::iterator slot)
            : watch_(watch), slot_(slot) {}
        ArrivalWatch& watch_;
        std::list<Slot>::iterator slot_;
    };

    // Connections are cut only once their request has been arriving for `grace`, or once
    // they have been idle between requests for `idleGrace`.
    ArrivalWatch(Clock::duration grace, Clock::duration idleGrace);
    ArrivalWatch(const ArrivalWatch&) = delete;
    ArrivalWatch& operator=(const ArrivalWatch&) = delete;
    ~ArrivalWatch();

    // An accepted connection waits for a worker.
    void queued();
    // A worker took the connection on socket `fd`.
    Connection enter(int fd);
    // The server stops: every connection is cut, now and as it enters.
    void cutAll();

  private:
    void watch();

    const Clock::duration grace_;
    const Clock::duration idleGrace_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Slot> slots_;
    std::deque<Clock::time_point> queuedAt_;
    bool stopping_ = false;
    bool closing_ = false;
    std::thread thread_;
};

// The server's worker pool, telling the watch about connections that wait for a worker.
class WatchedPool : public httplib::TaskQueue {
  public:
    WatchedPool(std::size_t threads, ArrivalWatch& watch) : pool_(threads), watch_(watch) {}
    void enqueue(std::function<void()> fn) override {
        watch_.queued();
        pool_.enqueue(std::move(fn));
    }
    void shutdown() override { pool_.shutdown(); }

  private:
    httplib::ThreadPool pool_;
    ArrivalWatch& watch_;
};

}  // namespace vellumark::server
