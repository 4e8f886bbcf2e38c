#pragma once
// A folder only the process owner can enter (mode 0700), made fresh inside the temp
// directory for one run and removed with everything in it when the object goes.
#include <filesystem>

#include "core/common/result.h"

namespace vellumark::common {

class PrivateDirectory {
  public:
    // Makes "<parent>/vellumark-XXXXXX"; `parent` defaults to tempDirectory().
    static Result<PrivateDirectory> create(const std::filesystem::path& parent = {});

    PrivateDirectory(PrivateDirectory&& other) noexcept;
    PrivateDirectory& operator=(PrivateDirectory&& other) noexcept;
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;
    ~PrivateDirectory();

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit PrivateDirectory(std::filesystem::path path) : path_(std::move(path)) {}
    void removeNow() noexcept;

    std::filesystem::path path_;
};

// Creates `path` exclusively (never through an existing file or link), mode 0600, empty.
Status createFileExclusively(const std::filesystem::path& path);

}  // namespace vellumark::common
