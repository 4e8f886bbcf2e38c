#pragma once
// What the open reports of one run share: the private work folder, the work-file counter
// and the query file (".555"), made once, by the first report opened, under its number.
// Pass one session to every report opened in the run; tests make as many as they like.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/common/private_directory.h"
#include "core/common/result.h"

namespace vellumark::store {

class StoreSession {
  public:
    // Makes the private work folder (mode 0700) inside `parent` (default: the temp directory).
    static common::Result<StoreSession> create(const std::filesystem::path& parent = {});

    StoreSession(StoreSession&&) noexcept = default;
    StoreSession& operator=(StoreSession&&) noexcept = default;
    // Erases the query file and the work folder.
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
    explicit StoreSession(common::PrivateDirectory directory) : directory_(std::move(directory)) {}

    common::PrivateDirectory directory_;
    std::int64_t nextNumber_ = 0;
    std::optional<std::filesystem::path> queryFile_;
};

}  // namespace vellumark::store
