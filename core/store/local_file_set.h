#pragma once
// A report file set on disk: the data file, its page index (.IAPX over .IAPS over .IAP) and,
// with .IAPX, the report definition file. Opening reads only the files' sizes and the
// definition file; page extents are read from the index on demand.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/common/result.h"
#include "core/store/page_source.h"
#include "core/store/read_only_file.h"
#include "core/store/report_definition.h"

namespace vellumark::store {

// Where page N lies: the index entries that start and end it (`RegPag32`/`RegPag64` and
// `NextPag32`/`NextPag64`; for the last page the end is the data file size) and the bytes
// to read.
struct PageExtent {
    std::int64_t startEntry = 0;
    std::int64_t endEntry = 0;
    std::int64_t position = 0;  // first byte in the data file, from 0
    std::int64_t length = 0;    // bytes to read; fewer may be present at the end of the file
};

// A page's compressed stream may be at most this long: a stream longer than the inflated-size
// cap can only come from a damaged index.
inline constexpr std::int64_t kMaxCompressedPageBytes = 65ll * 1024 * 1024;

// The page count of the index a file set opens with, from the index files' sizes alone;
// nothing when the data file has no index beside it.
std::optional<std::int64_t> indexedPageCount(const std::filesystem::path& dataFile);

class LocalFileSet : public PageSource {
  public:
    // `dataFile` as given by the user; the error's message is the one to show (Portuguese).
    static common::Result<std::unique_ptr<LocalFileSet>> open(
        const std::filesystem::path& dataFile);

    std::int32_t pageCount() const override { return pageCount_; }
    const ReportFlags& flags() const override { return flags_; }
    const DefChave& defChave() const override { return defChave_; }
    common::Status readCompressedPage(std::int32_t page, std::string& out) override;
    // Every read is a positioned read of its own.
    bool concurrentReads() const override { return true; }
    std::string inflateErrorMessage(std::int32_t page, std::string_view zlibText) const override;
    // Reads the index for the run in blocks and the data file through a window of 256 KB
    // while pages follow one another, so a pass costs one read per window.
    std::unique_ptr<PageStreamRun> streamRun(std::int32_t first, std::int32_t last) override;

    // Extent of page `page`, 1 to pageCount(); a damaged index gives an error with a message.
    common::Result<PageExtent> extent(std::int32_t page) const;
    const std::filesystem::path& indexPath() const { return indexPath_; }
    // Only when the index is .IAPX.
    const std::optional<ReportDefinition>& definition() const { return definition_; }
    std::int64_t dataFileSize() const { return data_.size(); }

  private:
    friend class LocalStreamRun;
    LocalFileSet(std::filesystem::path dataPath, ReadOnlyFile data)
        : dataPath_(std::move(dataPath)), data_(std::move(data)) {}
    // Index entries k onwards, `count` of them (1 or 2), in one read; a missing one is empty.
    std::array<std::optional<std::int64_t>, 2> entries(std::int64_t k, std::size_t count) const;
    // The extent of `page` from its start and end entries, checked against the data file.
    common::Result<PageExtent> checkedExtent(std::int32_t page, std::optional<std::int64_t> start,
                                             std::optional<std::int64_t> end) const;
    common::Error readError(const common::Error& error) const;

    std::filesystem::path dataPath_;
    ReadOnlyFile data_;
    std::optional<ReadOnlyFile> index_;
    std::filesystem::path indexPath_;
    std::int32_t pageCount_ = 0;
    ReportFlags flags_;
    DefChave defChave_;
    std::optional<ReportDefinition> definition_;
};

}  // namespace vellumark::store
