/*
 * Keeps open web reports in a list ordered by last use, keyed by the session hash and the handle
 * joined with ':'. find moves a hit to the front. open runs the checked open, pushes the result to
 * the front and drops the back entry once over capacity. close removes the key. One mutex guards
 * both the list and the store session.
 */
#include "server/web/open_handles.h"

namespace vellumark::server::web {

// `blocker` is copied from the grant after `report` is built, which depends on `report` being
// declared before `blocker`.
OpenHandle::OpenHandle(std::string reportPath, WebReport checked)
    : path(std::move(reportPath)), report(std::move(checked)), blocker(report.grant.blocker) {}

std::shared_ptr<OpenHandle> OpenHandles::find(const std::string& sessionHash,
                                              const std::string& handle) {
    const std::string key = sessionHash + ":" + handle;
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            // Moving the hit to the front keeps the back entry the least recently used.
            entries_.splice(entries_.begin(), entries_, it);
            return it->report;
        }
    }
    return nullptr;
}

common::Result<std::shared_ptr<OpenHandle>> OpenHandles::open(
    GuardedCatalogue& catalogue, const std::filesystem::path& root, const std::string& userCode,
    const std::string& sessionHash, const std::string& handle, const std::string& path,
    catalog::AuditRow audit) {
    std::lock_guard lock(mutex_);
    // The store session numbers work files one open at a time.
    auto checked = openWebReport(catalogue, root, userCode, path, session_, audit);
    if (!checked) return checked.error();
    auto report = std::make_shared<OpenHandle>(path, std::move(*checked));
    // An existing entry with the same key is not removed; find returns the newer one, since it
    // sits nearer the front.
    entries_.push_front(Entry{sessionHash + ":" + handle, report});
    // An evicted handle stays alive for callers still holding its shared_ptr, but the next find
    // for its key returns null.
    if (entries_.size() > capacity_) entries_.pop_back();
    return report;
}

void OpenHandles::close(const std::string& sessionHash, const std::string& handle) {
    const std::string key = sessionHash + ":" + handle;
    std::lock_guard lock(mutex_);
    // Removes every entry under the key; holders of the shared_ptr keep their copy.
    entries_.remove_if([&](const Entry& e) { return e.key == key; });
}

}  // namespace vellumark::server::web
