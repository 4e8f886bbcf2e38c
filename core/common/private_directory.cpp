/*
 * Creates a uniquely named private folder and ties its lifetime to a move-only owner. create makes
 * the folder, and a move hands over the path and empties the source. The destructor, or a move
 * assignment, deletes the whole folder tree. createFileExclusively makes an empty file without
 * following links.
 */
#include "core/common/private_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "core/common/paths.h"

namespace vellumark::common {

Result<PrivateDirectory> PrivateDirectory::create(const std::filesystem::path& parent) {
    std::filesystem::path base = parent.empty() ? std::filesystem::path(tempDirectory()) : parent;
    // mkdtemp overwrites the XXXXXX inside this buffer, so `pattern` holds the real folder name
    // afterwards.
    std::string pattern = (base / "vellumark-XXXXXX").string();
    // mkdtemp makes the folder with mode 0700 and fails rather than reuse anything.
    if (mkdtemp(pattern.data()) == nullptr) {
        const int code = errno;  // before anything else can change it
        return makeError(ErrorCode::kIo, "Não foi possível criar a pasta de trabalho em " +
                                             base.string() + ": " + std::strerror(code));
    }
    return PrivateDirectory(std::filesystem::path(pattern));
}

PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept
    : path_(std::move(other.path_)) {
    // Emptying the source keeps its destructor from deleting the folder that now belongs to this
    // object.
    other.path_.clear();
}

PrivateDirectory& PrivateDirectory::operator=(PrivateDirectory&& other) noexcept {
    if (this != &other) {
        // The folder this object owned so far is deleted before it takes over the other's.
        removeNow();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

PrivateDirectory::~PrivateDirectory() {
    removeNow();
}

void PrivateDirectory::removeNow() noexcept {
    if (path_.empty()) return;
    std::error_code ignored;
    // Errors are ignored because the destructor cannot report them; anything that resists deletion
    // stays on disk.
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

Status createFileExclusively(const std::filesystem::path& path) {
    // With O_CREAT|O_EXCL, anything already at the path, including a link, makes open fail with
    // EEXIST. The file's mode is 0600 less the umask.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int code = errno;  // before anything else can change it
        return makeError(ErrorCode::kIo, path.string() + ": " + std::strerror(code));
    }
    ::close(fd);
    return Ok{};
}

}  // namespace vellumark::common
