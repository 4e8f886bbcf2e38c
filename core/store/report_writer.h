#pragma once
// Writes a report file set in the archive's layouts: the data file (one zlib stream per page),
// the page index and, with .IAPX, the definition file and one index table per field. Pages
// are given line by line and written as they complete, so nothing but the page being built
// is held in memory. Each file is written under a temporary name and renamed once complete;
// a writer dropped before finish() removes what it wrote.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/store/index_table_writer.h"
#include "core/store/report_definition.h"

namespace vellumark::store {

enum class IndexFormat { kIap, kIaps, kIapx };

struct ArchiveOptions {
    IndexFormat index = IndexFormat::kIap;
    // Lines begin with a carriage-control character (133-column reports); needs kIapx.
    bool carriageControl = false;
    // Blank runs in page bytes; only kIapx can switch it off.
    bool blankCompression = true;
    // Written with kIapx: the header values (report code, group, subgroup, flags), access,
    // system code and the index fields. Line format and blank compression come from above.
    ReportDefinition definition;
    // zlib level of the page streams (1 fastest, 9 smallest).
    int compressionLevel = 6;
};

struct ArchiveSummary {
    std::int32_t pages = 0;
    std::int64_t dataBytes = 0;
    // Bytes of 0x80 and above replaced because blank compression cannot carry them.
    std::int64_t foldedCharacters = 0;
};

class ReportWriter {
  public:
    // Replaces any file set of the same base name in the folder of `dataFile`.
    static common::Result<std::unique_ptr<ReportWriter>> create(
        const std::filesystem::path& dataFile, ArchiveOptions options);

    // One line of the current page, without its line end (Windows-1252).
    common::Status addLine(std::string_view line);
    std::int32_t linesOnPage() const { return lineOnPage_; }
    // Ends the current page; a page without lines is not written.
    common::Status endPage();
    // Ends the last page and completes the file set.
    common::Result<ArchiveSummary> finish();

    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;
    ~ReportWriter();

  private:
    ReportWriter(std::filesystem::path dataFile, ArchiveOptions options)
        : dataFile_(std::move(dataFile)), options_(std::move(options)) {}
    common::Status writeIndexEntry(std::int64_t offset);
    std::filesystem::path definitionPath() const;

    std::filesystem::path dataFile_;
    ArchiveOptions options_;
    std::ofstream data_;
    std::ofstream index_;
    std::filesystem::path indexPath_;
    std::vector<IndexTableWriter> tables_;
    std::vector<std::int32_t> rowsOnPage_;  // RELATIVO counters, one per field
    std::string page_;
    std::string line_;
    std::int32_t lineOnPage_ = 0;
    ArchiveSummary summary_;
    bool finished_ = false;
};

}  // namespace vellumark::store
