/*
 * Resolves where the system reads and keeps files: the temp folder, the per-user data and config
 * folders from the XDG variables, and the program's own folder. Configuration files are searched
 * in three folders in turn, each by exact name and then ignoring case. An unset environment
 * variable and an empty one are treated alike.
 */
#include "core/common/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace vellumark::common {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::filesystem::path homeDirectory() {
    std::string home = environment("HOME");
    // An empty or unset HOME falls back to the password entry of the effective user, then to "/".
    if (!home.empty()) return home;
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

std::filesystem::path xdgDirectory(const char* variable, const char* fallbackBelowHome) {
    std::string value = environment(variable);
    std::filesystem::path base =
        !value.empty() ? std::filesystem::path(value) : homeDirectory() / fallbackBelowHome;
    return base / "vellumark";
}

char lowerAscii(char c) {
    // ASCII only: the bytes of multibyte UTF-8 letters pass unchanged, so accented names match
    // only in the same case.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string tempDirectory() {
    std::string dir;
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        dir = environment(name);
        if (!dir.empty()) break;
    }
    if (dir.empty()) dir = "/tmp";
    // Callers append names to this string directly: TMPDIR=/var/tmp gives "/var/tmp/".
    if (dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string reportBaseName(std::string_view path) {
    std::size_t separator = path.find_last_of("/\\");
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    std::size_t period = name.rfind('.');
    // Only the last period is cut, and a leading one leaves nothing: "notes." gives "notes",
    // ".profile" gives "".
    if (period != std::string_view::npos) name = name.substr(0, period);
    return std::string(name);
}

std::filesystem::path pathFromOutside(std::string_view text) {
    std::string native(text);
    for (char& c : native) {
        // Every backslash becomes a separator, so a name that really contains a backslash cannot
        // come through here.
        if (c == '\\') c = '/';
    }
    return std::filesystem::path(native);
}

std::optional<std::filesystem::path> findFileIgnoringCase(const std::filesystem::path& directory,
                                                          std::string_view name) {
    std::error_code ec;
    std::filesystem::path exact = directory / std::string(name);
    // The exact name wins even when other entries differ from it only in case.
    if (std::filesystem::exists(exact, ec)) return exact;
    // An empty directory means the current folder: `exact` is then just the name, and listing uses
    // ".".
    std::filesystem::directory_iterator it(directory.empty() ? "." : directory, ec);
    if (ec) return std::nullopt;
    // Directory order is unspecified, so among several case-only variants, which one is returned
    // is not fixed.
    for (const auto& entry : it) {
        if (equalIgnoringCase(entry.path().filename().string(), name)) return entry.path();
    }
    return std::nullopt;
}

std::filesystem::path userDataDirectory() {
    return xdgDirectory("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path userConfigDirectory() {
    return xdgDirectory("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path programDirectory() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Failure gives an empty path, which findConfigurationFile skips.
    return ec ? std::filesystem::path() : self.parent_path();
}

std::optional<std::filesystem::path> findConfigurationFile(
    const std::filesystem::path& programDirectory, std::string_view name) {
    for (const std::filesystem::path& dir :
         {programDirectory, userConfigDirectory(), std::filesystem::path("/etc/vellumark")}) {
        // The first folder that holds the name wins, in the order shown.
        if (dir.empty()) continue;
        if (auto found = findFileIgnoringCase(dir, name)) return found;
    }
    return std::nullopt;
}

}  // namespace vellumark::common
