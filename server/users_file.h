#pragma once
// The server's users file: one "USER:hash" line per user, the hash an Argon2id string
// (libsodium's crypto_pwhash_str). The file must be readable by its owner alone.
#include <filesystem>
#include <map>
#include <string>

#include "core/common/result.h"

namespace vellumark::server {

class UsersFile {
  public:
    // Refuses a file that is not regular or that group or others may read or write.
    static common::Result<UsersFile> load(const std::filesystem::path& path);

    // Whether `password` is `user`'s (user codes compared in upper case). Slow by design.
    bool verify(const std::string& user, const std::string& password) const;

    // Sets `user`'s password and rewrites the file with mode 0600 (made if missing).
    static common::Status setPassword(const std::filesystem::path& path, const std::string& user,
                                      const std::string& password);

  private:
    std::map<std::string, std::string> hashes_;
};

}  // namespace vellumark::server
