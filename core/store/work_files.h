#pragma once
// The work files of one open report, in the session's private folder, named by the report's
// work-file number: ".111" search results, ".777" page cache, ".888" page text. They are
// created empty at open and erased when this object goes.
#include <cstdint>
#include <filesystem>

#include "core/common/result.h"
#include "core/store/store_session.h"

namespace vellumark::store {

struct WorkFileOptions {
    // False for a user with field-blocking rules: the raw page must not lie on disk, so the
    // window keeps it in memory and no ".777" is made (pageCacheFile() is then empty).
    bool pageCache = true;
};

class WorkFiles {
  public:
    // Takes the next number of `session` and creates the files (and the session's query file
    // when it has none yet). The error's message is the one to show.
    static common::Result<WorkFiles> create(StoreSession& session, WorkFileOptions options = {});

    WorkFiles(WorkFiles&& other) noexcept;
    WorkFiles& operator=(WorkFiles&& other) noexcept;
    WorkFiles(const WorkFiles&) = delete;
    WorkFiles& operator=(const WorkFiles&) = delete;
    ~WorkFiles();

    std::int64_t number() const { return number_; }
    const std::filesystem::path& searchResultFile() const { return searchResults_; }  // .111
    const std::filesystem::path& pageCacheFile() const { return pageCache_; }  // .777, or empty
    const std::filesystem::path& pageTextFile() const { return pageText_; }    // .888

  private:
    WorkFiles() = default;
    void eraseAll() noexcept;

    std::int64_t number_ = -1;
    std::filesystem::path searchResults_;
    std::filesystem::path pageCache_;
    std::filesystem::path pageText_;
};

}  // namespace vellumark::store
