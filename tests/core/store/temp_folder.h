#pragma once
// A fresh folder for one test's files, removed with them afterwards.
#include <filesystem>

#include "core/common/private_directory.h"

namespace vellumark::store {

class TempFolder {
  public:
    TempFolder() : directory_(common::PrivateDirectory::create().value()) {}
    const std::filesystem::path& path() const { return directory_.path(); }

  private:
    common::PrivateDirectory directory_;
};

}  // namespace vellumark::store
