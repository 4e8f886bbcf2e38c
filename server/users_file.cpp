/*
 * Reads, checks and rewrites the users file. readEntries refuses anything but a regular file
 * closed to group and others, and maps upper-cased user names to hash strings. load keeps that map
 * for verify. setPassword re-reads the file, replaces one entry and writes every entry back
 * through a temporary file renamed over the original. libsodium is initialised before each use.
 */
#include "server/users_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/common/text_routines.h"

namespace vellumark::server {
namespace {

using common::ErrorCode;
using common::makeError;

// Lines of the file, or an error for a file that is unsafe to trust.
common::Result<std::map<std::string, std::string>> readEntries(const std::filesystem::path& path,
                                                               bool missingIsEmpty) {
    std::map<std::string, std::string> entries;
    struct stat info {};
    // lstat does not follow links, so a symbolic link fails the regular-file test below instead of
    // being read through.
    if (::lstat(path.c_str(), &info) != 0) {
        if (missingIsEmpty && errno == ENOENT) return entries;
        return makeError(ErrorCode::kIo, "Arquivo de usuários não encontrado: " + path.string());
    }
    if (!S_ISREG(info.st_mode)) {
        return makeError(ErrorCode::kIo,
                         "Arquivo de usuários não é um arquivo comum: " + path.string());
    }
    // Any group or other permission bit refuses the file: 0640 fails, 0600 passes.
    if ((info.st_mode & 077) != 0) {
        return makeError(
            ErrorCode::kRefused,
            "Arquivo de usuários acessível a outros (o modo deve ser 0600): " + path.string());
    }
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto colon = line.find(':');
        // Blank lines, '#' comments and lines without a colon are skipped. The hash is everything
        // after the first colon, and a repeated name keeps its last line.
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        entries[common::upperCaseAscii(line.substr(0, colon))] = line.substr(colon + 1);
    }
    return entries;
}

}  // namespace

common::Result<UsersFile> UsersFile::load(const std::filesystem::path& path) {
    if (sodium_init() < 0) return makeError(ErrorCode::kUnavailable, "libsodium não iniciou");
    auto entries = readEntries(path, false);
    if (!entries) return entries.error();
    UsersFile file;
    file.hashes_ = std::move(*entries);
    return file;
}

bool UsersFile::verify(const std::string& user, const std::string& password,
                       HashCheckLimit& limit) const {
    auto found = hashes_.find(common::upperCaseAscii(user));
    // A stored hash too long for crypto_pwhash_STRBYTES counts as unknown and is never passed to
    // the verifier.
    bool known = found != hashes_.end() && found->second.size() < crypto_pwhash_STRBYTES;
    const char* hash = known ? found->second.c_str() : kUnknownUserHash;
    // The verification runs whether or not the user is known, against kUnknownUserHash in the
    // unknown case, so both refusals cost one Argon2 check.
    bool matches = limit.run(
        [&] { return crypto_pwhash_str_verify(hash, password.data(), password.size()) == 0; });
    return known && matches;
}

common::Status UsersFile::setPassword(const std::filesystem::path& path, const std::string& user,
                                      const std::string& password) {
    if (sodium_init() < 0) return makeError(ErrorCode::kUnavailable, "libsodium não iniciou");
    // A colon would split the line at the wrong place on reading, and a CR or LF would break it
    // into several lines.
    if (user.empty() || user.find_first_of(":\r\n") != std::string::npos) {
        return makeError(ErrorCode::kInvalidArgument, "Nome de usuário inválido");
    }
    // A missing file reads as empty here, so the first password set creates it.
    auto entries = readEntries(path, true);
    if (!entries) return entries.error();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return makeError(ErrorCode::kUnavailable, "Memória insuficiente para o hash da senha");
    }
    (*entries)[common::upperCaseAscii(user)] = hash;
    std::ostringstream text;
    // Names come out in the map's sorted order, so the whole file is rewritten sorted by
    // upper-cased name.
    for (const auto& [name, h] : *entries) text << name << ':' << h << '\n';

    // Written beside the file under a fresh name and renamed over it, so a crash never leaves
    // half a file, and what an interrupted run left behind never blocks the next one.
    std::string temporary = path.string() + ".XXXXXX";
    // mkostemp replaces the XXXXXX in `temporary` with a unique suffix and creates the file with
    // mode 0600, so the new file has its permissions before any data goes in.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        return makeError(ErrorCode::kIo,
                         "Não foi possível criar um arquivo temporário ao lado de " +
                             path.string() + ": " + std::strerror(code));
    }
    const std::string data = text.str();
    const ssize_t put = ::write(fd, data.data(), data.size());
    int code = put < 0 ? errno : 0;
    // A short write also counts as failure; it leaves no errno, so the message falls back to
    // ENOSPC.
    bool written = put == static_cast<ssize_t>(data.size());
    // fsync runs before rename, so the file's name never points at data not yet on disk.
    if (written && ::fsync(fd) != 0) {
        written = false;
        code = errno;
    }
    ::close(fd);
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return makeError(ErrorCode::kIo, "Não foi possível gravar " + path.string() + ": " +
                                             std::strerror(code != 0 ? code : ENOSPC));
    }
    return common::Ok{};
}

}  // namespace vellumark::server
