/*
 * Opens a regular file for reading and reads byte ranges at explicit offsets with pread, so no
 * shared file position is moved. open turns a failed open into a kIo error whose message is either
 * the not-a-regular-file text or the system error number written as digits. readAt loops until it
 * has the requested count or reaches end of file.
 */
#include "core/store/read_only_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/common/input_file.h"

namespace vellumark::store {

common::Result<ReadOnlyFile> ReadOnlyFile::open(const std::filesystem::path& path) {
    int code = 0;
    auto file = common::openInputFile(path, &code);
    // Only the wrong-kind case keeps the opener's message; in every other case the message is just
    // the digits of the saved error number, which callers format themselves.
    if (!file) {
        // The number for an error of the system, the text for a file of the wrong kind.
        const bool wrongKind = file.error().message == common::kNotRegularFileMessage;
        return common::makeError(common::ErrorCode::kIo,
                                 wrongKind ? file.error().message : std::to_string(code));
    }
    return ReadOnlyFile(std::move(*file));
}

common::Status ReadOnlyFile::readAt(std::int64_t position, std::size_t count,
                                    std::string& out) const {
    // out is sized to count first so pread writes straight into its buffer; it is shrunk to the
    // bytes actually read before returning.
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
        // Each call resumes where the last one stopped: after 100 of 300 bytes at position 1000,
        // the next pread asks for 200 bytes at 1100.
        ssize_t got = ::pread(file_.fd(), out.data() + done, count - done,
                              static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (got < 0) {
            // An interrupted call has read nothing, so the same range is simply asked for again.
            if (errno == EINTR) continue;
            const int code = errno;
            out.clear();
            return common::makeError(common::ErrorCode::kIo, std::strerror(code));
        }
        // Zero bytes means end of file: the result is short, not an error.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    return common::Ok{};
}

}  // namespace vellumark::store
