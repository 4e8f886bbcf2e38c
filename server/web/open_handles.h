#pragma once
// The reports this server holds open for web sessions, by session and handle. A handle made
// on another server of the same catalogue is opened here on its first use, through the
// checked open. At most `capacity` stay open; the least recently used is closed first (and
// opened again when asked for).
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/render/field_blocker.h"
#include "core/search/hit.h"
#include "core/search/text_find.h"
#include "core/store/store_session.h"
#include "server/web/checked_open.h"

namespace vellumark::server::web {

struct OpenHandle {
    OpenHandle(std::string path, WebReport report);

    std::string path;  // relative to the archive root, "/" separators
    WebReport report;
    render::FieldBlocker blocker;
    // The document reads one page at a time: every use of it or of the fields below holds
    // this lock.
    std::mutex mutex;
    search::HitList hits;  // of the last easy query on this handle
    search::TextFind find;
};

class OpenHandles {
  public:
    OpenHandles(std::size_t capacity, store::StoreSession session)
        : capacity_(capacity), session_(std::move(session)) {}

    std::shared_ptr<OpenHandle> find(const std::string& sessionHash, const std::string& handle);
    // Opens `path` for `userCode` through the checked open and keeps it under the handle.
    common::Result<std::shared_ptr<OpenHandle>> open(
        GuardedCatalogue& catalogue, const std::filesystem::path& root, const std::string& userCode,
        const std::string& sessionHash, const std::string& handle, const std::string& path,
        catalog::AuditRow audit);
    void close(const std::string& sessionHash, const std::string& handle);

  private:
    struct Entry {
        std::string key;
        std::shared_ptr<OpenHandle> report;
    };
    std::size_t capacity_;
    std::mutex mutex_;
    store::StoreSession session_;  // work files of every report opened here
    std::list<Entry> entries_;     // most recently used first
};

}  // namespace vellumark::server::web
