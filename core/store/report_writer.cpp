/*
 * Builds a report file set on disk. create checks the options, removes older companion files and
 * opens the data and index files under ".tmp" names, with one IndexTableWriter per index field.
 * addLine builds the current page in memory and feeds the index tables; endPage writes the page's
 * index entry and then its deflated bytes; finish closes everything, writes the definition file
 * for .IAPX and renames each file into place. finished_ is set only after the last rename, and
 * until then the destructor deletes the temporary data, index and definition files.
 */
#include "core/store/report_writer.h"

#include <limits>
#include <system_error>

#include "core/common/byte_reader.h"
#include "core/common/paths.h"
#include "core/common/zlib_stream.h"
#include "core/store/blank_runs.h"
#include "core/store/definition_file_writer.h"

namespace vellumark::store {
namespace {

using common::ErrorCode;
using common::makeError;

common::Error writeError(const std::filesystem::path& path) {
    return makeError(ErrorCode::kIo, "Erro de gravação em " + path.string());
}

// Companion files of an earlier file set with this base name would win over ours or describe
// another report, so they go first.
void removeCompanions(const std::filesystem::path& dataFile) {
    const std::filesystem::path directory = dataFile.parent_path();
    const std::string base = common::reportBaseName(dataFile.string());
    // Each suffix is searched without regard to case and removed in a loop, since several case
    // variants may exist; a failed remove ends that suffix's loop so it cannot find the same file
    // forever.
    for (const char* suffix : {".IAP", ".IAPS", ".IAPX", "Dfn.Dfn"}) {
        while (auto found = common::findFileIgnoringCase(directory, base + suffix)) {
            std::error_code ec;
            if (!std::filesystem::remove(*found, ec)) break;
        }
    }
}

// Every file of the set is written under this suffix and renamed when complete, so a crash
// mid-write never leaves a short file under its real name.
std::filesystem::path writingPath(const std::filesystem::path& path) {
    // The suffix is appended to the whole name: "R.IAP" is written as "R.IAP.tmp".
    return std::filesystem::path(path) += ".tmp";
}

common::Status moveInPlace(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::rename(writingPath(path), path, ec);
    if (ec)
        return makeError(ErrorCode::kIo,
                         "Erro de gravação em " + path.string() + ": " + ec.message());
    return common::Ok{};
}

}  // namespace

ReportWriter::~ReportWriter() {
    if (finished_) return;
    std::error_code ignored;
    // indexPath_ is still empty when create failed before setting it, so it is skipped.
    for (const std::filesystem::path& path : {dataFile_, indexPath_, definitionPath()}) {
        if (!path.empty()) std::filesystem::remove(writingPath(path), ignored);
    }
}

std::filesystem::path ReportWriter::definitionPath() const {
    return dataFile_.parent_path() / (common::reportBaseName(dataFile_.string()) + "Dfn.Dfn");
}

common::Result<std::unique_ptr<ReportWriter>> ReportWriter::create(
    const std::filesystem::path& dataFile, ArchiveOptions options) {
    const bool iapx = options.index == IndexFormat::kIapx;
    // .IAP and .IAPS must keep the defaults (no carriage control, blank compression on, no index
    // fields), since only .IAPX has a definition file to record anything else.
    if (!iapx && (options.carriageControl || !options.blankCompression ||
                  !options.definition.indexFields.empty())) {
        return makeError(ErrorCode::kInvalidArgument,
                         "carriage control, no blank compression and index fields need the "
                         ".IAPX index");
    }
    if (options.definition.indexFields.size() > kMaxIndexFields) {
        return makeError(ErrorCode::kInvalidArgument, "more than 200 index fields");
    }
    std::unique_ptr<ReportWriter> writer(new ReportWriter(dataFile, std::move(options)));
    std::error_code ec;
    // A failure here is not reported directly; it shows up as a write error when the data file
    // cannot be opened.
    if (dataFile.has_parent_path()) std::filesystem::create_directories(dataFile.parent_path(), ec);
    removeCompanions(dataFile);
    const char* extension = writer->options_.index == IndexFormat::kIap    ? ".IAP"
                            : writer->options_.index == IndexFormat::kIaps ? ".IAPS"
                                                                           : ".IAPX";
    // For "R.dat" with kIaps this gives "R.IAPS".
    writer->indexPath_ = std::filesystem::path(dataFile).replace_extension(extension);
    writer->data_.open(writingPath(dataFile), std::ios::binary | std::ios::trunc);
    if (!writer->data_) return writeError(dataFile);
    writer->index_.open(writingPath(writer->indexPath_), std::ios::binary | std::ios::trunc);
    if (!writer->index_) return writeError(writer->indexPath_);
    for (const IndexField& field : writer->options_.definition.indexFields) {
        auto table = IndexTableWriter::create(dataFile, field);
        if (!table) return table.error();
        writer->tables_.push_back(std::move(*table));
    }
    // One RELATIVO counter per table, all zeroed again by endPage.
    writer->rowsOnPage_.assign(writer->tables_.size(), 0);
    return writer;
}

common::Status ReportWriter::addLine(std::string_view text) {
    // Lines count from 1, as firstLine and lastLine of the index fields do.
    ++lineOnPage_;
    // Index values must read as the page shows them, so folding comes first.
    line_.assign(text);
    if (options_.blankCompression) {
        // foldToAscii changes line_ in place and returns how many bytes it replaced.
        summary_.foldedCharacters += static_cast<std::int64_t>(foldToAscii(line_));
    }
    const std::string_view line = line_;
    const auto& fields = options_.definition.indexFields;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const IndexField& field = fields[f];
        if (lineOnPage_ < field.firstLine || lineOnPage_ > field.lastLine) continue;
        if (field.column < 1 || static_cast<std::size_t>(field.column) > line.size()) continue;
        // Column 5, width 8 on "ABCD  1234    X" takes "  1234  ", and trimming below leaves "
        // 1234": trailing blanks go, leading ones stay. A negative width becomes 0, giving an
        // empty value that is skipped, and a width past the line's end just yields a shorter
        // value.
        std::string_view value = line.substr(static_cast<std::size_t>(field.column) - 1,
                                             static_cast<std::size_t>(std::max(field.width, 0)));
        std::size_t end = value.find_last_not_of(' ');
        if (end == std::string_view::npos) continue;
        // The page number is pages + 1 because pages counts only pages already written; the
        // pre-increment makes a field's first row on a page number 1.
        auto row = tables_[f].addRow(value.substr(0, end + 1), summary_.pages + 1, ++rowsOnPage_[f],
                                     lineOnPage_);
        if (!row) return row;
    }
    if (options_.blankCompression) {
        appendWithBlankRuns(line, page_);
    } else {
        page_.append(line);
    }
    page_ += "\r\n";
    // The size is checked after the line and its line end are appended, so the line that crosses
    // the limit is the one that fails.
    if (page_.size() > common::kMaxInflatedPageBytes) {
        return makeError(ErrorCode::kInvalidArgument,
                         "page " + std::to_string(summary_.pages + 1) +
                             " is larger than 64 MiB; split the spool into pages");
    }
    return common::Ok{};
}

common::Status ReportWriter::writeIndexEntry(std::int64_t offset) {
    std::string bytes;
    if (options_.index == IndexFormat::kIap) {
        // .IAP entries store the offset itself; 64-bit entries store it minus one, so a page at
        // offset 1000 is 1000 in .IAP and 999 in the others.
        if (offset > std::numeric_limits<std::int32_t>::max()) {
            return makeError(ErrorCode::kInvalidArgument,
                             "the .IAP index cannot reach past 2 GiB; use --index iaps or iapx");
        }
        common::appendInt32LE(bytes, static_cast<std::int32_t>(offset));
    } else {
        // 64-bit entries hold the page's offset minus one.
        common::appendInt64LE(bytes, offset - 1);
    }
    if (!index_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return writeError(indexPath_);
    }
    return common::Ok{};
}

common::Status ReportWriter::endPage() {
    // No lines since the last endPage means nothing is written, so repeated calls and consecutive
    // page breaks never make an empty page.
    if (lineOnPage_ == 0) return common::Ok{};
    // dataBytes is the sum of the compressed pages already written, which is exactly where this
    // page's stream starts.
    if (auto entry = writeIndexEntry(summary_.dataBytes); !entry) return entry;
    std::string compressed = common::deflateZlib(page_, options_.compressionLevel);
    if (!data_.write(compressed.data(), static_cast<std::streamsize>(compressed.size()))) {
        return writeError(dataFile_);
    }
    summary_.dataBytes += static_cast<std::int64_t>(compressed.size());
    ++summary_.pages;
    page_.clear();
    lineOnPage_ = 0;
    std::fill(rowsOnPage_.begin(), rowsOnPage_.end(), 0);
    return common::Ok{};
}

common::Result<ArchiveSummary> ReportWriter::finish() {
    if (auto last = endPage(); !last) return last.error();
    data_.close();
    // close() sets failbit when its final flush fails, so checking after it catches late write
    // errors.
    if (data_.fail()) return writeError(dataFile_);
    index_.close();
    if (index_.fail()) return writeError(indexPath_);
    for (IndexTableWriter& table : tables_) {
        if (auto done = table.finish(); !done) return done.error();
    }
    if (options_.index == IndexFormat::kIapx) {
        // A copy keeps options_ unchanged; the header flag is forced on so that reading the file
        // back passes requireHeader, and line format 1 is what carriageControl() tests for.
        ReportDefinition definition = options_.definition;
        definition.hasHeaderRecord = true;
        definition.lineFormat = options_.carriageControl ? 1 : 0;
        definition.blankCompression = options_.blankCompression;
        const std::filesystem::path path = definitionPath();
        std::ofstream out(writingPath(path), std::ios::binary | std::ios::trunc);
        std::string bytes = encodeReportDefinition(definition);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
            (out.close(), out.fail())) {
            return writeError(path);
        }
        if (auto moved = moveInPlace(path); !moved) return moved.error();
    }
    // The index last: it is what makes the set readable.
    if (auto moved = moveInPlace(dataFile_); !moved) return moved.error();
    if (auto moved = moveInPlace(indexPath_); !moved) return moved.error();
    // If a rename above fails, finished_ stays false and the destructor removes the ".tmp" files
    // left, while files already renamed stay in place.
    finished_ = true;
    return summary_;
}

}  // namespace vellumark::store
