#include "server/open_reports.h"

#include <sys/stat.h>

namespace vellumark::server {

common::Result<std::shared_ptr<store::LocalFileSet>> OpenReports::get(
    const std::filesystem::path& dataFile) {
    struct stat st {};
    if (::stat(dataFile.c_str(), &st) != 0) {
        // Let the open report what is wrong, in its own words.
        auto opened = store::LocalFileSet::open(dataFile);
        if (!opened) return opened.error();
        return std::shared_ptr<store::LocalFileSet>(std::move(*opened));
    }
    const Identity now{
        st.st_dev, st.st_ino, st.st_size,
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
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
