#include "core/store/page_range_reader.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/common/zlib_stream.h"

namespace vellumark::store {
namespace {

// Pages travel in batches: one claim and one hand-back per batch rather than per page. A
// batch ends at kBatchPages pages or once its streams pass kBatchStreamBytes. A stream
// inflates to at most about 1 032 times its size, so the stream budget keeps a batch of
// hostile pages near two pages at the inflated-size cap.
constexpr std::size_t kBatchPages = 32;
constexpr std::size_t kBatchStreamBytes = std::size_t{64} * 1024;

// Turns streams into RangePages on one thread; kept across pages so that buffers and
// inflater state are reused.
class PageWorker {
  public:
    PageWorker(ReportDocument& document, const PageRangeOptions& options, std::mutex* sourceLock)
        : document_(document), options_(options), sourceLock_(sourceLock) {}

    // `read` is the outcome of reading the page's stream into `compressed`.
    void process(std::int32_t page, common::Status read, std::string_view compressed,
                 RangePage& out) {
        out.page = page;
        out.status = read ? inflate(page, compressed, out.bytes) : std::move(read);
        if (out.status && options_.prepare) {
            out.status = options_.prepare(out);
        } else if (out.status) {
            out.text.clear();
        }
        if (!out.status) {
            out.bytes.clear();
            out.text.clear();
        }
    }

  private:
    common::Status inflate(std::int32_t page, std::string_view compressed, std::string& out) {
        auto inflated = inflater_.inflate(compressed, out);
        if (inflated) return inflated;
        std::unique_lock<std::mutex> lock;
        if (sourceLock_ != nullptr) lock = std::unique_lock(*sourceLock_);
        return common::makeError(common::ErrorCode::kFormat,
                                 document_.inflateErrorMessage(page, inflated.error().message));
    }

    ReportDocument& document_;
    const PageRangeOptions& options_;
    std::mutex* sourceLock_;
    common::PageInflater inflater_;
};

struct Batch {
    std::int32_t first = 0;
    std::size_t count = 0;
    std::vector<std::string> streams = std::vector<std::string>(kBatchPages);
    std::vector<common::Status> reads = std::vector<common::Status>(kBatchPages, common::Ok{});
    std::vector<RangePage> pages = std::vector<RangePage>(kBatchPages);
    bool ready = false;
};

// Reads the streams of the pages from `next` on into `batch`, up to `last`; returns the page
// after the batch.
std::int32_t fillBatch(PageStreamRun& run, std::int32_t next, std::int32_t last, Batch& batch) {
    batch.first = next;
    batch.count = 0;
    std::size_t bytes = 0;
    while (next <= last && batch.count < kBatchPages && bytes < kBatchStreamBytes) {
        std::string& stream = batch.streams[batch.count];
        batch.reads[batch.count] = run.read(next, stream);
        bytes += stream.size();
        ++batch.count;
        ++next;
    }
    return next;
}

// Batches travel through a ring of slots, two per thread: a worker claims the next batch
// while a slot is free and reads its streams (claims take turns, so the source is read in
// page order), inflates and prepares its pages, and the calling thread empties the slots in
// order, taking batches itself while the next one is not ready.
class ParallelRange {
  public:
    ParallelRange(ReportDocument& document, std::int32_t first, std::int32_t last,
                  const PageRangeOptions& options)
        : last_(last),
          run_(document.streamRun(first, last)),
          slots_((std::size_t{options.threads} + 1) * 2),
          nextPage_(first),
          sourceLock_(document.concurrentReads() ? nullptr : &sourceMutex_),
          caller_(document, options, sourceLock_) {
        for (unsigned i = 0; i < options.threads; ++i) {
            threads_.emplace_back([this, &document, &options] {
                PageWorker worker(document, options, sourceLock_);
                work(worker);
            });
        }
    }

    ~ParallelRange() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        slotFreed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    void deliver(const std::function<bool(RangePage&)>& consume) {
        for (std::size_t k = 0;; ++k) {
            Batch& batch = slots_[k % slots_.size()];
            if (!awaitBatch(k)) return;
            bool more = true;
            for (std::size_t i = 0; i < batch.count && more; ++i) more = consume(batch.pages[i]);
            {
                std::lock_guard lock(mutex_);
                batch.ready = false;
                ++delivered_;
            }
            slotFreed_.notify_all();
            if (!more) return;
        }
    }

  private:
    bool allDelivered(std::size_t k) const { return finished_ && k >= claimed_; }

    // Until batch `k` is ready the calling thread takes batches of its own rather than
    // sleep, while a slot is free: a sleep and a wake-up per batch cost more than the pages
    // the caller would otherwise leave to the workers. False when no batch `k` will come.
    bool awaitBatch(std::size_t k) {
        const Batch& batch = slots_[k % slots_.size()];
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (batch.ready) return true;
                if (allDelivered(k)) return false;
            }
            if (!takeBatch(caller_, false)) break;
        }
        std::unique_lock lock(mutex_);
        pageReady_.wait(lock, [&] { return batch.ready || allDelivered(k); });
        return batch.ready;
    }

    void work(PageWorker& worker) {
        while (takeBatch(worker, true)) {
        }
    }

    // Claims the next batch, reads its streams and turns them into pages. A worker (`wait`)
    // waits for a free slot; the caller takes one only when it is free at once. False when
    // nothing was taken.
    bool takeBatch(PageWorker& worker, bool wait) {
        Batch* batch = nullptr;
        std::size_t sequence = 0;
        bool claimedLast = false;
        {
            // One claim at a time: the batch's slot, then its streams, in page order.
            std::unique_lock claim(claimMutex_, std::defer_lock);
            if (wait) {
                claim.lock();
            } else if (!claim.try_lock()) {
                return false;
            }
            {
                std::unique_lock lock(mutex_);
                const auto slotFree = [&] { return claimed_ - delivered_ < slots_.size(); };
                if (wait) {
                    slotFreed_.wait(lock, [&] { return stopping_ || finished_ || slotFree(); });
                }
                if (stopping_ || finished_ || !slotFree()) return false;
                sequence = claimed_;
                batch = &slots_[sequence % slots_.size()];
            }
            std::unique_lock<std::mutex> source;
            if (sourceLock_ != nullptr) source = std::unique_lock(*sourceLock_);
            nextPage_ = fillBatch(*run_, nextPage_, last_, *batch);
            source = {};
            std::lock_guard lock(mutex_);
            ++claimed_;
            finished_ = claimedLast = nextPage_ > last_;
        }
        // The caller may be waiting for a batch that will never come.
        if (claimedLast) pageReady_.notify_all();
        // The batch is this thread's alone until it is marked ready.
        for (std::size_t i = 0; i < batch->count; ++i) {
            worker.process(batch->first + static_cast<std::int32_t>(i), std::move(batch->reads[i]),
                           batch->streams[i], batch->pages[i]);
        }
        bool awaited = false;
        {
            std::lock_guard lock(mutex_);
            batch->ready = true;
            awaited = sequence == delivered_;
        }
        // The caller waits for the next batch in order only; waking it for a later one
        // costs a switch for nothing.
        if (awaited) pageReady_.notify_all();
        return true;
    }

    const std::int32_t last_;
    std::unique_ptr<PageStreamRun> run_;
    std::vector<Batch> slots_;
    std::mutex claimMutex_;  // held while a batch is claimed and its streams are read
    std::int32_t nextPage_;  // guarded by claimMutex_
    std::mutex mutex_;
    std::condition_variable slotFreed_;
    std::condition_variable pageReady_;
    std::size_t claimed_ = 0;
    std::size_t delivered_ = 0;
    bool finished_ = false;  // every page is claimed
    bool stopping_ = false;
    std::mutex sourceMutex_;
    std::mutex* sourceLock_;
    PageWorker caller_;  // the calling thread's, for the batches it takes
    std::vector<std::thread> threads_;
};

}  // namespace

unsigned PageRangeOptions::defaultThreads() {
    // The calling thread takes batches too: a worker per processor as well would leave one
    // thread more than processors, all of them competing with the reader of the output.
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 8u);
}

void readPageRange(ReportDocument& document, std::int32_t first, std::int32_t last,
                   const PageRangeOptions& options,
                   const std::function<bool(RangePage&)>& consume) {
    if (first > last) return;
    if (options.threads == 0) {
        auto run = document.streamRun(first, last);
        PageWorker worker(document, options, nullptr);
        std::string buffer;
        RangePage page;
        for (std::int32_t p = first; p <= last; ++p) {
            // Inflated where the run holds it: no copy of the stream on the way.
            auto stream = run->readInPlace(p, buffer);
            if (stream) {
                worker.process(p, common::Ok{}, *stream, page);
            } else {
                worker.process(p, stream.error(), {}, page);
            }
            if (!consume(page)) return;
        }
        return;
    }
    ParallelRange range(document, first, last, options);
    range.deliver(consume);
}

}  // namespace vellumark::store
