#pragma once
// The file an export writes into, held open for the run. Every write failure (a full disk,
// a lost folder) comes back with a message that names the file as incomplete.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::exporting {

enum class OpenMode {
    kCreate,   // the file must not exist
    kReplace,  // a new file replaces a regular file or a link (never what the link points at)
    kAppend,   // writes go to the end of an existing regular file, never through a link
               // (a missing one is created)
};

// "Erro ao gravar o arquivo NAME (reason). O arquivo NAME ficou incompleto."
std::string incompleteFileMessage(const std::filesystem::path& path, std::string_view reason);

class OutputFile {
  public:
    // Write failures name `reportedName` (default: `path`), the file the person asked for
    // when `path` is a work file that becomes part of it.
    static common::Result<OutputFile> open(const std::filesystem::path& path, OpenMode mode,
                                           std::filesystem::path reportedName = {});
    // Standard output, for a text export to the terminal or a pipe.
    static OutputFile standardOutput();

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    const std::filesystem::path& path() const { return path_; }
    common::Status write(std::string_view bytes);
    // Flushes and closes; a failure here also leaves the file incomplete.
    common::Status close();

  private:
    OutputFile(int fd, std::filesystem::path path, std::filesystem::path reportedName, bool owned)
        : fd_(fd), path_(std::move(path)), reportedName_(std::move(reportedName)), owned_(owned) {}
    common::Status flushBuffer();

    int fd_ = -1;
    std::filesystem::path path_;
    std::filesystem::path reportedName_;
    bool owned_ = true;
    std::string buffer_;
};

}  // namespace vellumark::exporting
