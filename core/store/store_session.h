#pragma once
// What the open reports of one run share: the private work folder, the work-file counter
// and the query file (".555"), made once, by the first report opened, under its number.
// Pass one session to every report opened in the run; tests make as many as they like.
// The session holds a lock in its folder for as long as it lives, so that the folder of a
// run that crashed is known by its free lock and removed by the next session.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/common/private_directory.h"
#include "core/common/result.h"

namespace vellumark::store {

class StoreSession {
  public:
    // Removes the work folders that crashed runs of this user left in `parent` (default: the
    // temp directory), then makes the private work folder (mode 0700) there.
    static common::Result<StoreSession> create(const std::filesystem::path& parent = {});

    StoreSession(StoreSession&&) noexcept = default;
    StoreSession& operator=(StoreSession&&) noexcept = default;
    // Erases the query file and the work folder, then frees the lock.
    ~StoreSession() = default;

    const std::filesystem::path& workDirectory() const { return directory_.path(); }

    // The next work-file number: 0 for the first report of the run, never reused.
    std::int64_t takeWorkFileNumber() { return nextNumber_++; }

    // Creates the query file under `number` unless the session has one already.
    // The message on failure is "Arquivo de Queries não pode ser aberto".
    common::Status ensureQueryFile(std::int64_t number);
    // The query file, once made.
    const std::optional<std::filesystem::path>& queryFile() const { return queryFile_; }

    // "<work folder>/<number><extension>".
    std::filesystem::path workFilePath(std::int64_t number, const char* extension) const;

  private:
    // The descriptor of the held lock file, closed (and so released) last.
    class Lock {
      public:
        explicit Lock(int fd = -1) : fd_(fd) {}
        Lock(Lock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
        Lock& operator=(Lock&& other) noexcept;
        ~Lock();

      private:
        int fd_;
    };

    StoreSession(common::PrivateDirectory directory, Lock lock)
        : lock_(std::move(lock)), directory_(std::move(directory)) {}

    Lock lock_;  // declared first: released after the folder is gone
    common::PrivateDirectory directory_;
    std::int64_t nextNumber_ = 0;
    std::optional<std::filesystem::path> queryFile_;
};

}  // namespace vellumark::store
