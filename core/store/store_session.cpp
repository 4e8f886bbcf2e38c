/*
 * Sets up and tears down one run's private work folder. create first sweeps the parent folder: it
 * removes each "vellumark-" folder of this user whose lock file no process holds. It then makes a
 * new private folder and takes an exclusive flock on a lock file inside it. Lock keeps that
 * descriptor open for the session's life, so a sweep by any other process finds the lock taken and
 * leaves the folder alone. Work-file paths are number plus extension in the folder, and the query
 * file is made only by the first successful ensureQueryFile.
 */
#include "core/store/store_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/common/paths.h"

namespace vellumark::store {
namespace {

// Work folders are "vellumark-XXXXXX" (common::PrivateDirectory); only those holding this
// lock file are work folders of a session.
constexpr const char* kLockFile = "session.lock";
// Checked before any stat, so only folders with this prefix are examined.
constexpr std::string_view kFolderPrefix = "vellumark-";

// True when `folder` (a name inside `parent`) is a real folder of this user whose session
// lock no process holds. Links are never followed.
bool abandonedWorkFolder(int parentFd, const char* folder) {
    // With AT_SYMLINK_NOFOLLOW a link named like a work folder reports as a link rather than a
    // folder, and is skipped; folders of other users are skipped too.
    struct stat info {};
    if (::fstatat(parentFd, folder, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return false;
    }
    // Opening the folder and looking up the lock through its descriptor keeps the lookup in the
    // folder just checked; O_NOFOLLOW refuses a final component that is a link.
    const int folderFd =
        ::openat(parentFd, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) return false;
    // O_NONBLOCK keeps the open from blocking on a FIFO named like the lock; the S_ISREG test
    // below then rejects it.
    const int lockFd =
        ::openat(folderFd, kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(folderFd);
    // No lock file means either not a session folder or one whose lock is still under its
    // temporary name, so the folder is kept.
    if (lockFd < 0) return false;
    struct stat lockInfo {};
    // A non-blocking exclusive flock succeeds only when no open descriptor holds the lock; closing
    // lockFd right after drops this probe's own lock.
    const bool abandoned = ::fstat(lockFd, &lockInfo) == 0 && S_ISREG(lockInfo.st_mode) &&
                           ::flock(lockFd, LOCK_EX | LOCK_NB) == 0;
    ::close(lockFd);
    return abandoned;
}

void removeAbandonedWorkFolders(const std::filesystem::path& parent) {
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return;
    DIR* entries = ::fdopendir(parentFd);
    if (entries == nullptr) {
        ::close(parentFd);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kFolderPrefix)) continue;
        if (!abandonedWorkFolder(parentFd, entry->d_name)) continue;
        // remove_all deletes links inside, never what they point to.
        std::error_code ignored;
        // Errors are ignored, so a folder that cannot be fully removed stays for a later sweep.
        std::filesystem::remove_all(parent / name, ignored);
    }
    ::closedir(entries);
}

}  // namespace

// Closing the old descriptor releases its lock before this object takes over the other one's; the
// other is left at -1 so its destructor closes nothing.
StoreSession::Lock& StoreSession::Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

StoreSession::Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);
}

common::Result<StoreSession> StoreSession::create(const std::filesystem::path& parent) {
    const std::filesystem::path base =
        parent.empty() ? std::filesystem::path(common::tempDirectory()) : parent;
    removeAbandonedWorkFolders(base);
    auto directory = common::PrivateDirectory::create(base);
    if (!directory) return directory.error();
    // Locked under another name first: a cleanup running now never sees the lock file free.
    const std::filesystem::path taking = directory->path() / "session.lock.new";
    const int fd = ::open(taking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The lock is taken before the file gets its final name. A concurrent sweep therefore either
    // finds no "session.lock" and keeps the folder, or finds it already locked.
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
        ::rename(taking.c_str(), (directory->path() / kLockFile).c_str()) != 0) {
        // errno is saved before close can overwrite it; it comes from whichever of open, flock or
        // rename failed.
        const int code = errno;
        if (fd >= 0) ::close(fd);
        return common::makeError(common::ErrorCode::kIo,
                                 "Não foi possível criar a pasta de trabalho em " + base.string() +
                                     ": " + std::strerror(code));
    }
    return StoreSession(std::move(*directory), Lock(fd));
}

// Only the first successful call creates the file, under its own number: with report 0 first,
// "0.555" is made and later reports reuse it.
common::Status StoreSession::ensureQueryFile(std::int64_t number) {
    if (queryFile_) return common::Ok{};
    auto path = workFilePath(number, ".555");
    // On failure queryFile_ stays empty, so a later call tries again under its own number.
    if (!common::createFileExclusively(path)) {
        return common::makeError(common::ErrorCode::kIo, "Arquivo de Queries não pode ser aberto");
    }
    queryFile_ = path;
    return common::Ok{};
}

// For example number 3 and ".111" give "<work folder>/3.111".
std::filesystem::path StoreSession::workFilePath(std::int64_t number, const char* extension) const {
    return directory_.path() / (std::to_string(number) + extension);
}

}  // namespace vellumark::store
