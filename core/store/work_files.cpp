/*
 * Creates one report's work files in a fixed order. ".111" search results come first, then the
 * session's query file, the optional ".777" page cache and the ".888" page text. Each path member
 * is set only after its file was created, so eraseAll removes only files this object made. On an
 * early error return the local object is destroyed and erases what it had already created.
 */
#include "core/store/work_files.h"

#include <system_error>

namespace vellumark::store {
namespace {

common::Error failure(const char* message) {
    return common::makeError(common::ErrorCode::kIo, message);
}

}  // namespace

common::Result<WorkFiles> WorkFiles::create(StoreSession& session, WorkFileOptions options) {
    WorkFiles files;
    // The number is used up even when creation fails later, so it is never reused.
    files.number_ = session.takeWorkFileNumber();
    files.searchResults_ = session.workFilePath(files.number_, ".111");

    // A leftover search-result file means another program uses the same folder.
    std::error_code ec;
    // Removing a missing file is not an error; ec is set only when an existing file cannot be
    // removed.
    std::filesystem::remove(files.searchResults_, ec);
    if (ec) {
        return failure(
            "ArqPsq não pode ser aberto, verifique se o programa já está sendo executado nesta "
            "máquina...");
    }
    if (!common::createFileExclusively(files.searchResults_)) {
        // Cleared so the destructor does not erase a file this object failed to create.
        files.searchResults_.clear();
        return failure("ArqPsq não pode ser aberto");
    }
    if (auto query = session.ensureQueryFile(files.number_); !query) return query.error();

    if (options.pageCache) {
        auto pageCache = session.workFilePath(files.number_, ".777");
        if (!common::createFileExclusively(pageCache)) {
            return failure("Arquivo auxiliar não pode ser criado");
        }
        files.pageCache_ = pageCache;
    }
    auto pageText = session.workFilePath(files.number_, ".888");
    if (!common::createFileExclusively(pageText)) {
        return failure("Arquivo de Impressão não pode ser criado");
    }
    files.pageText_ = pageText;
    return files;
}

// Moved-from paths are cleared explicitly so the source's destructor erases nothing.
WorkFiles::WorkFiles(WorkFiles&& other) noexcept
    : number_(other.number_),
      searchResults_(std::move(other.searchResults_)),
      pageCache_(std::move(other.pageCache_)),
      pageText_(std::move(other.pageText_)) {
    other.searchResults_.clear();
    other.pageCache_.clear();
    other.pageText_.clear();
}

WorkFiles& WorkFiles::operator=(WorkFiles&& other) noexcept {
    if (this != &other) {
        // Files this object already owns are erased before it takes over the other's.
        eraseAll();
        number_ = other.number_;
        searchResults_ = std::move(other.searchResults_);
        pageCache_ = std::move(other.pageCache_);
        pageText_ = std::move(other.pageText_);
        other.searchResults_.clear();
        other.pageCache_.clear();
        other.pageText_.clear();
    }
    return *this;
}

WorkFiles::~WorkFiles() {
    eraseAll();
}

void WorkFiles::eraseAll() noexcept {
    // Empty paths are skipped and removal errors ignored, keeping the function noexcept.
    for (std::filesystem::path* path : {&searchResults_, &pageCache_, &pageText_}) {
        if (path->empty()) continue;
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
        path->clear();
    }
}

}  // namespace vellumark::store
