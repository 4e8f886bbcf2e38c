/*
 * Looks up the effective user's login name in the password database, and derives the upper-case
 * user code from it.
 */
#include "core/common/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/common/text_routines.h"

namespace vellumark::common {

Result<std::string> currentUserName() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, and 16384 bytes are used then.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // rc 0 with no entry means the uid has no password record; any other rc is the lookup's own
    // error.
    if (rc != 0 || found == nullptr || found->pw_name == nullptr) {
        return makeError(ErrorCode::kUnavailable,
                         std::string("Nome do usuário não disponível: ") +
                             (rc != 0 ? std::strerror(rc) : "usuário sem nome"));
    }
    return std::string(found->pw_name);
}

Result<std::string> currentUserCode() {
    auto name = currentUserName();
    if (!name) return name.error();
    // A login name of "ops1" gives the code "OPS1".
    return upperCaseAscii(*name);
}

}  // namespace vellumark::common
