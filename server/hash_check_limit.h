#pragma once
// Bounds how many password hash checks run at once. Each Argon2id check takes 64 MiB for the
// time it runs, so a burst of logins waits here in turn instead of taking the server's memory.
// Counts what it ran, so that callers can be shown to go through it.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vellumark::server {

class HashCheckLimit {
  public:
    // Memory one check takes (the users file's Argon2id parameters).
    static constexpr std::uint64_t kBytesPerCheck = std::uint64_t{64} * 1024 * 1024;

    explicit HashCheckLimit(int maxAtOnce);
    HashCheckLimit(const HashCheckLimit&) = delete;
    HashCheckLimit& operator=(const HashCheckLimit&) = delete;

    // As many checks as an eighth of this machine's memory holds, at least 1, at most the
    // processor count.
    static int defaultFromMemory();

    // Runs `check` once fewer than the limit are running, and returns its result.
    template <typename Check>
    auto run(Check check) {
        Slot slot(*this);
        return check();
    }

    int maxAtOnce() const { return max_; }
    // Checks started since construction; running and waiting now; the most that ran at once.
    std::uint64_t started() const;
    int running() const;
    int waiting() const;
    int mostAtOnce() const;

  private:
    class Slot {
      public:
        explicit Slot(HashCheckLimit& limit);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

      private:
        HashCheckLimit& limit_;
    };

    const int max_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int running_ = 0;
    int waiting_ = 0;
    int most_ = 0;
    std::uint64_t started_ = 0;
};

}  // namespace vellumark::server
