#pragma once
// The server's one shared database state: the catalogue and events connections (sessions are
// not thread-safe) behind one mutex. Work on them runs only inside `with`.
#include <filesystem>
#include <mutex>

#include "core/catalog/database_connection.h"

namespace vellumark::server {

class GuardedCatalogue {
  public:
    // `dataLinkDirectory`: where the data link files are looked up first.
    explicit GuardedCatalogue(const std::filesystem::path& dataLinkDirectory)
        : databases_(dataLinkDirectory) {}

    template <typename Work>
    auto with(Work work) {
        std::lock_guard lock(mutex_);
        return work(databases_);
    }

  private:
    std::mutex mutex_;
    catalog::DatabaseConnections databases_;
};

}  // namespace vellumark::server
