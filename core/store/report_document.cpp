/*
 * Opens a report and reads its pages on demand. Both open paths create the session's work files;
 * the path-based one builds a LocalFileSet and remembers it. A page moves from the source into
 * compressed_, through inflater_ into inflated_, and through Decripta into decoded_, and these
 * buffers are reused from call to call, so the object holds only the last page read.
 */
#include "core/store/report_document.h"

namespace vellumark::store {

common::Result<ReportDocument> ReportDocument::open(const std::filesystem::path& dataFile,
                                                    StoreSession& session,
                                                    WorkFileOptions workFileOptions) {
    auto set = LocalFileSet::open(dataFile);
    if (!set) return set.error();
    // The pointer is taken before the unique_ptr moves into the document; moving a unique_ptr does
    // not move the object, so local_ stays valid while source_ owns it.
    const LocalFileSet* local = set->get();
    auto document = open(dataFile.string(), std::move(*set), session, workFileOptions);
    // Only the path-based open sets local_; documents from the other open keep it null, which
    // remote() reports as remote.
    if (document) document->local_ = local;
    return document;
}

common::Result<ReportDocument> ReportDocument::open(std::string filename,
                                                    std::unique_ptr<PageSource> source,
                                                    StoreSession& session,
                                                    WorkFileOptions workFileOptions) {
    auto workFiles = WorkFiles::create(session, workFileOptions);
    if (!workFiles) return workFiles.error();
    return ReportDocument(std::move(filename), std::move(source), std::move(*workFiles));
}

common::Status ReportDocument::inflatedPage(std::int32_t page, std::string& out) {
    // Cleared first so that every error return leaves out empty.
    out.clear();
    if (auto read = source_->readCompressedPage(page, compressed_); !read) return read;
    if (auto inflated = inflater_.inflate(compressed_, out); !inflated) {
        return common::makeError(common::ErrorCode::kFormat,
                                 source_->inflateErrorMessage(page, inflated.error().message));
    }
    return common::Ok{};
}

common::Status ReportDocument::GetPaginaDoRel(std::int32_t page, bool orig) {
    // Cleared first so a failed read or decode leaves both page texts empty.
    decoded_.clear();
    if (auto read = inflatedPage(page, inflated_); !read) return read;
    const ReportFlags& f = source_->flags();
    // A false return from Decripta is reported as the page being past the decoded-size budget.
    if (!Decripta(inflated_, f.comprimeBrancos, f.report133CC, orig, decoded_)) {
        return common::makeError(common::ErrorCode::kFormat, decodedPageBudgetMessage(page));
    }
    return common::Ok{};
}

}  // namespace vellumark::store
