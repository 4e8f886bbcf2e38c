#pragma once
// One open report: its page source (local file set or remote), flags, index fields and work
// files, and the page last read. Pages are read one at a time, on demand.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/common/result.h"
#include "core/common/zlib_stream.h"
#include "core/store/local_file_set.h"
#include "core/store/page_decoder.h"
#include "core/store/page_source.h"
#include "core/store/store_session.h"
#include "core/store/work_files.h"

namespace vellumark::store {

class ReportDocument {
  public:
    // Opens a local file set. The error's message is the system's text for the user.
    static common::Result<ReportDocument> open(const std::filesystem::path& dataFile,
                                               StoreSession& session,
                                               WorkFileOptions workFileOptions = {});
    // Opens a report whose pages come from `source` (the remote service, for one).
    // `filename` is the report's path as the source knows it.
    static common::Result<ReportDocument> open(std::string filename,
                                               std::unique_ptr<PageSource> source,
                                               StoreSession& session,
                                               WorkFileOptions workFileOptions = {});

    const std::string& Filename() const { return filename_; }
    std::int32_t Paginas() const { return source_->pageCount(); }
    const ReportFlags& flags() const { return source_->flags(); }
    const DefChave& defChave() const { return source_->defChave(); }
    bool remote() const { return local_ == nullptr; }
    const WorkFiles& workFiles() const { return workFiles_; }
    // The local file set, or null for a report from another source.
    const LocalFileSet* localFileSet() const { return local_; }

    // Reads page `page` (1 to Paginas()) and decodes it into PaginaNormal()/PaginaAcertada();
    // `orig` keeps carriage-control characters. On an error (its message is the one to show;
    // for a stream that does not inflate, "Erro de descompressão da página...", for a page
    // past the decoded-size budget, decodedPageBudgetMessage()) the page is empty.
    common::Status GetPaginaDoRel(std::int32_t page, bool orig);
    const std::string& PaginaNormal() const { return decoded_.PaginaNormal; }
    const std::string& PaginaAcertada() const { return decoded_.PaginaAcertada; }

    // The inflated bytes of page `page` into `out` (replaced; empty on error), for callers
    // that parse pages themselves.
    common::Status inflatedPage(std::int32_t page, std::string& out);

    // The pieces of a page read, for the page-range reader (which inflates on its threads):
    // the page's stream, the message for a stream that does not inflate, and a reader of
    // the streams of a run of pages.
    common::Status compressedPage(std::int32_t page, std::string& out) {
        return source_->readCompressedPage(page, out);
    }
    std::string inflateErrorMessage(std::int32_t page, std::string_view zlibText) const {
        return source_->inflateErrorMessage(page, zlibText);
    }
    bool concurrentReads() const { return source_->concurrentReads(); }
    std::unique_ptr<PageStreamRun> streamRun(std::int32_t first, std::int32_t last) {
        return source_->streamRun(first, last);
    }

  private:
    ReportDocument(std::string filename, std::unique_ptr<PageSource> source, WorkFiles workFiles)
        : filename_(std::move(filename)),
          source_(std::move(source)),
          workFiles_(std::move(workFiles)) {}

    std::string filename_;
    std::unique_ptr<PageSource> source_;
    const LocalFileSet* local_ = nullptr;
    WorkFiles workFiles_;
    std::string compressed_;
    std::string inflated_;
    common::PageInflater inflater_;
    DecodedPage decoded_;
};

}  // namespace vellumark::store
