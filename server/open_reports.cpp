#include "server/open_reports.h"

#include <sys/stat.h>

namespace vellumark::server {

common::Result<std::shared_ptr<store::LocalFileSet>> OpenReports::get(
    const std::filesystem::path& dataFile, const struct stat& status) {
    // The status the path check took a moment ago: a second stat would walk the path again.
    const Identity now{
        status.st_dev, status.st_ino, status.st_size,
        static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->dataFile != dataFile) continue;
            if (it->identity == now) {
                entries_.splice(entries_.begin(), entries_, it);
                return it->files;
            }
            entries_.erase(it);
            break;
        }
    }
    // Opened outside the lock: a slow disk must not hold up reads of other reports.
    auto opened = store::LocalFileSet::open(dataFile);
    if (!opened) return opened.error();
    std::shared_ptr<store::LocalFileSet> files(std::move(*opened));
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.dataFile == dataFile; });
    entries_.push_front(Entry{dataFile, now, files});
    if (entries_.size() > capacity_) entries_.pop_back();
    return files;
}

}  // namespace vellumark::server
