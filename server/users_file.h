#pragma once
// The server's users file: one "USER:hash" line per user, the hash an Argon2id string
// (libsodium's crypto_pwhash_str). The file must be readable by its owner alone.
#include <filesystem>
#include <map>
#include <string>

#include "core/common/result.h"
#include "server/hash_check_limit.h"

namespace vellumark::server {

// The one answer to a wrong user or password.
inline constexpr const char* kLoginRefused = "Usuário ou senha inválidos";

class UsersFile {
  public:
    // Checked in place of a hash for a user the file does not know, so that a refusal takes
    // as long whether the name exists or not. Made with the parameters `setPassword` uses;
    // nobody knows its password, and a match still refuses.
    static constexpr const char* kUnknownUserHash =
        "$argon2id$v=19$m=65536,t=2,p=1$q858rqgXVCj7yIrlxWJIUQ$"
        "SrSPAD8OkVsEXYnziPf81w/TJuTF6AcxahIYwCiacdI";

    // Refuses a file that is not regular or that group or others may read or write.
    static common::Result<UsersFile> load(const std::filesystem::path& path);

    // Whether `password` is `user`'s (user codes compared in upper case). Slow by design, and
    // as slow for a user the file does not know; runs within `limit`.
    bool verify(const std::string& user, const std::string& password, HashCheckLimit& limit) const;

    // Sets `user`'s password and rewrites the file with mode 0600 (made if missing).
    static common::Status setPassword(const std::filesystem::path& path, const std::string& user,
                                      const std::string& password);

  private:
    std::map<std::string, std::string> hashes_;
};

}  // namespace vellumark::server
