#pragma once
// Reads a range of pages of a report on a small pool of threads and hands them back in page
// order: page streams are independent, so inflating (and whatever else a page needs) runs in
// parallel while the caller writes the pages out one after the other. Workers take runs of
// pages (at most 32, fewer once their streams pass 64 KB) and hand each run back whole, so
// threads meet once per run; while the next run is not ready the calling thread takes runs
// itself rather than sleep. The streams come from the source's PageStreamRun, which reads
// ahead. Memory is bounded by the runs in flight (two per thread, the caller's included),
// whatever the report's size.
// This is how commands and engines walk many pages; the window reads one page at a time
// through ReportDocument.
#include <cstdint>
#include <functional>
#include <string>

#include "core/common/result.h"
#include "core/store/report_document.h"

namespace vellumark::store {

// One page as handed back.
struct RangePage {
    std::int32_t page = 0;
    std::string bytes;  // the inflated page; empty when the page failed
    std::string text;   // what `PageRangeOptions::prepare` made of it, if anything
    // The page's own error (the same message a single read gives); `bytes` and `text` are
    // then empty and the pages around it still come.
    common::Status status = common::Ok{};
};

struct PageRangeOptions {
    // Worker threads; 0 does everything on the calling thread.
    unsigned threads = defaultThreads();
    // Runs on the thread that inflated the page (a worker, or the calling thread when it
    // takes a run), so per-page work (decoding, laying out lines) runs in parallel too; it may fill
    // `text` and reuse `bytes`. An error fails the page as a read error would.
    std::function<common::Status(RangePage&)> prepare;

    // One per processor besides the calling thread's (at least one), at most 8.
    static unsigned defaultThreads();
};

// Reads pages `first` to `last` (1 ≤ first ≤ last ≤ Paginas()) of `document`, calling
// `consume` on the calling thread for each in page order; `consume` returning false stops the
// walk. The RangePage given to `consume` is reused afterwards: move out what is to be kept.
void readPageRange(ReportDocument& document, std::int32_t first, std::int32_t last,
                   const PageRangeOptions& options, const std::function<bool(RangePage&)>& consume);

}  // namespace vellumark::store
