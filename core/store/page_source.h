#pragma once
// Where an open report's pages come from: the local file set, or the remote service. The
// report document inflates and decodes what a source hands out.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/store/def_chave.h"

namespace vellumark::store {

// The three flags of an open report.
struct ReportFlags {
    bool pagina64 = false;        // `Pagina64`: the page index has 64-bit entries
    bool report133CC = false;     // `Report133CC`: lines begin with a carriage-control character
    bool comprimeBrancos = true;  // `ComprimeBrancos`: page bytes carry blank runs
};

// Hands out the streams of a run of pages, for passes over many pages. Used by one thread at
// a time; pages are asked for in increasing order.
class PageStreamRun {
  public:
    virtual ~PageStreamRun() = default;
    // As PageSource::readCompressedPage.
    virtual common::Status read(std::int32_t page, std::string& out) = 0;
    // The same stream, left where the run holds it when it can: the view points into the
    // run or into `buffer` and lasts until the next call. By default a read into `buffer`.
    virtual common::Result<std::string_view> readInPlace(std::int32_t page, std::string& buffer);
};

class PageSource {
  public:
    virtual ~PageSource() = default;

    virtual std::int32_t pageCount() const = 0;
    virtual const ReportFlags& flags() const = 0;
    virtual const DefChave& defChave() const = 0;

    // The zlib stream of page `page` (1 to pageCount()) into `out` (replaced). An error carries
    // the message to show; `out` is then empty.
    virtual common::Status readCompressedPage(std::int32_t page, std::string& out) = 0;
    // True when several threads may call readCompressedPage and inflateErrorMessage at once;
    // otherwise the page-range reader calls them one at a time.
    virtual bool concurrentReads() const { return false; }
    // A reader for pages `first` to `last` (1 ≤ first ≤ last ≤ pageCount()) that may read
    // ahead; the source must outlive it. By default every page is a readCompressedPage call.
    virtual std::unique_ptr<PageStreamRun> streamRun(std::int32_t first, std::int32_t last);

    // The message shown when the stream of `page` does not inflate; `zlibText` is the
    // inflater's own text ("data error", ...).
    virtual std::string inflateErrorMessage(std::int32_t page, std::string_view zlibText) const = 0;
};

}  // namespace vellumark::store
