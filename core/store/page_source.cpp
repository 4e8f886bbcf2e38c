/*
 * Gives PageSource a default stream run that reads each page with one readCompressedPage call, and
 * gives PageStreamRun a default readInPlace that reads into the caller's buffer and returns a view
 * of it.
 */
#include "core/store/page_source.h"

namespace vellumark::store {
namespace {

class PageByPageRun : public PageStreamRun {
  public:
    explicit PageByPageRun(PageSource& source) : source_(source) {}
    common::Status read(std::int32_t page, std::string& out) override {
        return source_.readCompressedPage(page, out);
    }

  private:
    PageSource& source_;
};

}  // namespace

common::Result<std::string_view> PageStreamRun::readInPlace(std::int32_t page,
                                                            std::string& buffer) {
    auto read = this->read(page, buffer);
    if (!read) return read.error();
    return std::string_view(buffer);
}

std::unique_ptr<PageStreamRun> PageSource::streamRun(std::int32_t /*first*/,
                                                     std::int32_t /*last*/) {
    // Nothing is read ahead, so the page bounds go unused.
    return std::make_unique<PageByPageRun>(*this);
}

}  // namespace vellumark::store
