#include "core/store/page_range_reader.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/common/zlib_stream.h"

namespace vellumark::store {
namespace {

// What one thread needs to turn a page number into a RangePage; kept across pages so that
// buffers and inflater state are reused.
class PageWorker {
  public:
    PageWorker(ReportDocument& document, const PageRangeOptions& options, std::mutex* sourceLock)
        : document_(document), options_(options), sourceLock_(sourceLock) {}

    void read(std::int32_t page, RangePage& out) {
        out.page = page;
        out.text.clear();
        out.status = readAndInflate(page, out.bytes);
        if (out.status && options_.prepare) out.status = options_.prepare(out);
        if (!out.status) {
            out.bytes.clear();
            out.text.clear();
        }
    }

  private:
    common::Status readAndInflate(std::int32_t page, std::string& out) {
        {
            std::unique_lock<std::mutex> lock;
            if (sourceLock_ != nullptr) lock = std::unique_lock(*sourceLock_);
            if (auto read = document_.compressedPage(page, compressed_); !read) return read;
        }
        auto inflated = inflater_.inflate(compressed_, out);
        if (inflated) return inflated;
        std::unique_lock<std::mutex> lock;
        if (sourceLock_ != nullptr) lock = std::unique_lock(*sourceLock_);
        return common::makeError(common::ErrorCode::kFormat,
                                 document_.inflateErrorMessage(page, inflated.error().message));
    }

    ReportDocument& document_;
    const PageRangeOptions& options_;
    std::mutex* sourceLock_;
    std::string compressed_;
    common::PageInflater inflater_;
};

// Pages travel through a ring of slots: a worker claims the next page while its slot is
// free, fills it, and the calling thread empties the slots in page order.
class ParallelRange {
  public:
    ParallelRange(ReportDocument& document, std::int32_t first, std::int32_t last,
                  const PageRangeOptions& options)
        : first_(first),
          last_(last),
          slots_(std::size_t{options.threads} * 2),
          nextToClaim_(first),
          nextToDeliver_(first) {
        if (!document.concurrentReads()) sourceLock_ = &sourceMutex_;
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
        for (std::int32_t page = first_; page <= last_; ++page) {
            Slot& slot = slotOf(page);
            {
                std::unique_lock lock(mutex_);
                pageReady_.wait(lock, [&] { return slot.ready; });
            }
            const bool more = consume(slot.page);
            {
                std::lock_guard lock(mutex_);
                slot.ready = false;
                ++nextToDeliver_;
            }
            slotFreed_.notify_all();
            if (!more) return;
        }
    }

  private:
    struct Slot {
        RangePage page;
        bool ready = false;
    };

    Slot& slotOf(std::int32_t page) {
        return slots_[static_cast<std::size_t>(page - first_) % slots_.size()];
    }

    void work(PageWorker& worker) {
        for (;;) {
            std::int32_t page = 0;
            {
                std::unique_lock lock(mutex_);
                slotFreed_.wait(lock, [&] {
                    return stopping_ || nextToClaim_ > last_ ||
                           nextToClaim_ - nextToDeliver_ < static_cast<std::int64_t>(slots_.size());
                });
                if (stopping_ || nextToClaim_ > last_) return;
                page = static_cast<std::int32_t>(nextToClaim_++);
            }
            // The slot is this worker's alone until it is marked ready.
            Slot& slot = slotOf(page);
            worker.read(page, slot.page);
            {
                std::lock_guard lock(mutex_);
                slot.ready = true;
            }
            pageReady_.notify_one();
        }
    }

    const std::int32_t first_;
    const std::int32_t last_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable slotFreed_;
    std::condition_variable pageReady_;
    std::int64_t nextToClaim_;
    std::int64_t nextToDeliver_;
    bool stopping_ = false;
    std::mutex sourceMutex_;
    std::mutex* sourceLock_ = nullptr;
    std::vector<std::thread> threads_;
};

}  // namespace

unsigned PageRangeOptions::defaultThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void readPageRange(ReportDocument& document, std::int32_t first, std::int32_t last,
                   const PageRangeOptions& options,
                   const std::function<bool(RangePage&)>& consume) {
    if (first > last) return;
    if (options.threads == 0) {
        PageWorker worker(document, options, nullptr);
        RangePage page;
        for (std::int32_t p = first; p <= last; ++p) {
            worker.read(p, page);
            if (!consume(page)) return;
        }
        return;
    }
    ParallelRange range(document, first, last, options);
    range.deliver(consume);
}

}  // namespace vellumark::store
