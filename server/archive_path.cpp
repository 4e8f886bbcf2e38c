#include "server/archive_path.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>

#include "core/common/text_routines.h"

namespace vellumark::server {

namespace fs = std::filesystem;

namespace {

struct Descriptor {
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

// `given` opened (O_PATH) only when none of its components is a symbolic link, which the
// kernel checks in the same lookup; -1 otherwise (a link on the way, or an older kernel).
int openWithoutLinks(const fs::path& given) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, given.c_str(), &how, sizeof how));
}

// The regular file `given` names, with every link resolved. A path without links is its
// file's own name once "." and ".." are taken out as the kernel took them, so one lookup
// settles it. Otherwise the kernel names the open file (/proc/self/fd), where resolving a path
// component by component looks up every prefix again (a third of a page call's time went
// there); without /proc, or for a file removed meanwhile, the component walk answers.
std::optional<fs::path> resolvedRegularFile(const fs::path& given, struct stat& info) {
    if (const Descriptor plain{openWithoutLinks(given)}; plain.fd >= 0) {
        if (::fstat(plain.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
        return given.lexically_normal();
    }
    const Descriptor file{::open(given.c_str(), O_PATH | O_CLOEXEC)};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    constexpr std::string_view kRemoved = " (deleted)";
    std::array<char, PATH_MAX> name{};
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + std::to_string(file.fd)).c_str(), name.data(), name.size());
    if (length > 0 && static_cast<std::size_t>(length) < name.size() && name[0] == '/') {
        std::string_view resolved(name.data(), static_cast<std::size_t>(length));
        if (!resolved.ends_with(kRemoved)) return fs::path(resolved);
    }
    std::error_code ec;
    fs::path real = fs::canonical(given, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

}  // namespace

std::optional<fs::path> insideArchive(const fs::path& root, const std::string& path,
                                      struct stat* status) {
    fs::path given(path);
    if (!given.is_absolute()) return std::nullopt;
    struct stat info {};
    std::optional<fs::path> real = resolvedRegularFile(given, status != nullptr ? *status : info);
    if (!real) return std::nullopt;
    auto [r, p] = std::mismatch(root.begin(), root.end(), real->begin(), real->end());
    if (r != root.end() || p == real->end()) return std::nullopt;
    return real;
}

std::optional<fs::path> insideArchiveRelative(const fs::path& root, const std::string& relative) {
    if (relative.empty() || relative.size() > 4096 || relative.front() == '/') return std::nullopt;
    fs::path joined = root;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of(std::string("\\\0", 2)) != std::string::npos) {
            return std::nullopt;
        }
        joined /= part;
        start = end + 1;
    }
    return insideArchive(root, joined.string());
}

bool isReportDataFile(const fs::path& file) {
    return common::upperCaseAscii(file.extension().string()) == ".DAT";
}

}  // namespace vellumark::server
