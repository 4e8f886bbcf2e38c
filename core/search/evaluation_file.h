#pragma once
// Evaluation files: page-ordered hits, 16 bytes each, in the private work folder, named
// "<n>.Vellumark" with n the smallest number from 0 not taken. A writer that is dropped
// unfinished removes its file; a reader removes its file as soon as it opens it, so no
// evaluation file outlives the evaluation that made it.
#include <filesystem>
#include <string>

#include "core/common/result.h"
#include "core/search/hit.h"

namespace vellumark::search {

class EvaluationFileWriter {
  public:
    static common::Result<EvaluationFileWriter> create(const std::filesystem::path& workDirectory);

    common::Status write(const TPesquisa& hit);
    // Flushes and closes; the path is then the reader's to open.
    common::Result<std::filesystem::path> finish();

    EvaluationFileWriter(EvaluationFileWriter&& other) noexcept;
    EvaluationFileWriter& operator=(EvaluationFileWriter&& other) noexcept;
    EvaluationFileWriter(const EvaluationFileWriter&) = delete;
    EvaluationFileWriter& operator=(const EvaluationFileWriter&) = delete;
    ~EvaluationFileWriter();

  private:
    EvaluationFileWriter(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    common::Status flush();
    void discard() noexcept;

    int fd_ = -1;
    std::filesystem::path path_;
    std::string buffer_;
};

class EvaluationFileReader {
  public:
    // Opens `path` and removes it from the folder at once.
    static common::Result<EvaluationFileReader> open(const std::filesystem::path& path);

    // The next hit, or a hit whose page is kNoHitPage past the end.
    common::Status read(TPesquisa& hit);

    EvaluationFileReader(EvaluationFileReader&& other) noexcept;
    EvaluationFileReader& operator=(EvaluationFileReader&& other) noexcept;
    EvaluationFileReader(const EvaluationFileReader&) = delete;
    EvaluationFileReader& operator=(const EvaluationFileReader&) = delete;
    ~EvaluationFileReader();

  private:
    explicit EvaluationFileReader(int fd) : fd_(fd) {}

    int fd_ = -1;
    std::string buffer_;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

}  // namespace vellumark::search
