#pragma once
// The report file sets the server has open, shared by every call that reads them, so a page
// costs a couple of positioned reads instead of opening the data file and finding its index
// again. Holds file handles only: every call still passes the access check of its own
// connection first. A data file that was replaced or rewritten since it was opened is opened
// again.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "core/common/result.h"
#include "core/store/local_file_set.h"

namespace vellumark::server {

class OpenReports {
  public:
    // At most `capacity` file sets stay open; the least recently used is closed first.
    explicit OpenReports(std::size_t capacity) : capacity_(capacity) {}

    // The file set of `dataFile` (a canonical path) whose status the path check found as
    // `status`, opened now or earlier; the open's error.
    common::Result<std::shared_ptr<store::LocalFileSet>> get(const std::filesystem::path& dataFile,
                                                             const struct stat& status);

  private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        std::filesystem::path dataFile;
        Identity identity;
        std::shared_ptr<store::LocalFileSet> files;
    };

    std::size_t capacity_;
    std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
};

}  // namespace vellumark::server
