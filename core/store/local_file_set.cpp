/*
 * Opens a report's data file together with its page index, whose entries mark where each page
 * starts in the data file, and reads a page's compressed bytes. A single page is read through
 * extent and readCompressedPage. A run of pages is read through LocalStreamRun, which caches
 * blocks of index entries and a window of data bytes. open picks the index file, sets the page
 * count and entry width, and for the .IAPX kind also reads the definition file. Every page read
 * passes through checkedExtent, which turns raw entries into a position and length and rejects
 * damaged ones.
 */
#include "core/store/local_file_set.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/common/paths.h"

namespace vellumark::store {
namespace {

using common::ErrorCode;
using common::makeError;

struct IndexKind {
    // extension is the index file's suffix. wide means 8-byte entries instead of 4, and failure is
    // the message when that file gives no entries.
    const char* extension;
    bool wide;
    const char* failure;
};

// Checked in this order; a later one that exists wins.
constexpr IndexKind kIndexKinds[] = {
    {".IAP", false, "Índice de página não pode ser aberto 1"},
    {".IAPS", true, "Índice de página não pode ser aberto 2"},
    {".IAPX", true, "Índice de página não pode ser aberto 3"},
};

}  // namespace

// Counts pages from file sizes alone, opening nothing. For example, a 4000-byte .IAPS file gives
// 500 pages.
std::optional<std::int64_t> indexedPageCount(const std::filesystem::path& dataFile) {
    const std::filesystem::path directory = dataFile.parent_path();
    // The base is the file name without its extension; the index files are found by
    // case-insensitive lookup beside the data file.
    const std::string base = dataFile.filename().replace_extension().string();
    std::optional<std::int64_t> count;
    for (const IndexKind& kind : kIndexKinds) {
        auto path = common::findFileIgnoringCase(directory, base + kind.extension);
        std::error_code ec;
        const std::uintmax_t size = path ? std::filesystem::file_size(*path, ec) : 0;
        // When a size cannot be read, the count from an earlier kind is kept.
        if (path && !ec) count = static_cast<std::int64_t>(size / (kind.wide ? 8 : 4));
    }
    return count;
}

common::Result<std::unique_ptr<LocalFileSet>> LocalFileSet::open(
    const std::filesystem::path& dataFile) {
    const std::string filename = dataFile.string();
    auto data = ReadOnlyFile::open(dataFile);
    if (!data) {
        return makeError(ErrorCode::kIo, "Relatório não pode ser aberto: " + filename + " Falha " +
                                             data.error().message);
    }
    // An empty data file is a format error, not an I/O error.
    if (data->size() == 0) {
        return makeError(ErrorCode::kFormat,
                         "Relatório não pode ser aberto: " + filename + " Arquivo Vazio");
    }
    std::unique_ptr<LocalFileSet> set(new LocalFileSet(dataFile, std::move(*data)));

    const std::filesystem::path directory = dataFile.parent_path();
    const std::string base = dataFile.filename().replace_extension().string();
    bool iapx = false;
    for (const IndexKind& kind : kIndexKinds) {
        auto path = common::findFileIgnoringCase(directory, base + kind.extension);
        if (!path) continue;
        auto index = ReadOnlyFile::open(*path);
        // An index file that cannot be opened, or that is shorter than one entry (a 3-byte .IAP,
        // say), fails the whole open at once, even when a later kind exists.
        std::int64_t entries = index ? index->size() / (kind.wide ? 8 : 4) : 0;
        if (entries == 0) return makeError(ErrorCode::kIo, kind.failure);
        // Pages are numbered with int32, so no larger page count is accepted.
        if (entries > std::numeric_limits<std::int32_t>::max()) {
            return makeError(ErrorCode::kFormat,
                             std::string(kind.failure) + ": mais páginas do que o suportado");
        }
        // Each kind found replaces the index, path, count and width set by an earlier kind.
        set->index_ = std::move(*index);
        set->indexPath_ = *path;
        set->pageCount_ = static_cast<std::int32_t>(entries);
        set->flags_.pagina64 = kind.wide;
        iapx = kind.wide && std::string_view(kind.extension) == ".IAPX";
    }
    // A data file without any index has nothing to show; say so instead of a blank window.
    if (!set->index_) {
        return makeError(ErrorCode::kIo,
                         "Índice de página não encontrado para o relatório: " + filename);
    }
    // Only an .IAPX set reads the definition file; it supplies carriage control, blank compression
    // and the DefChave of the index fields.
    if (iapx) {
        auto definition = readReportDefinitionFile(definitionFilePath(dataFile));
        if (!definition) return definition.error();
        set->flags_.report133CC = definition->carriageControl();
        set->flags_.comprimeBrancos = definition->blankCompression;
        set->defChave_ = DefChave::fromIndexFields(definition->indexFields);
        set->definition_ = std::move(*definition);
    }
    return set;
}

std::array<std::optional<std::int64_t>, 2> LocalFileSet::entries(std::int64_t k,
                                                                 std::size_t count) const {
    const std::size_t width = flags_.pagina64 ? 8 : 4;
    std::string bytes;
    std::array<std::optional<std::int64_t>, 2> values;
    if (!index_->readAt(k * static_cast<std::int64_t>(width), count * width, bytes)) return values;
    for (std::size_t e = 0; e < count && (e + 1) * width <= bytes.size(); ++e) {
        std::int64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value |= static_cast<std::int64_t>(static_cast<unsigned char>(bytes[e * width + i]))
                     << (8 * i);
        }
        // 4-byte entries are sign-extended, so 0xFFFFFFFF becomes -1, which checkedExtent rejects
        // for narrow indexes.
        if (width == 4) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        values[e] = value;
    }
    return values;
}

common::Result<PageExtent> LocalFileSet::extent(std::int32_t page) const {
    // Pages are numbered from 1 to pageCount_.
    if (page < 1 || page > pageCount_) {
        return makeError(ErrorCode::kInvalidArgument,
                         "Página " + std::to_string(page) + " fora do relatório");
    }
    // A page's entry and the next one lie side by side: one read for both.
    if (page < pageCount_) {
        // Page p's extent runs from entry p - 1 to entry p.
        auto [start, end] = entries(page - 1, 2);
        return checkedExtent(page, start, end);
    }
    // The last page has no next entry, so it ends at the end of the data file.
    return checkedExtent(page, entries(page - 1, 1)[0], data_.size());
}

common::Result<PageExtent> LocalFileSet::checkedExtent(std::int32_t page,
                                                       std::optional<std::int64_t> start,
                                                       std::optional<std::int64_t> end) const {
    // A missing entry means the index could not be read, not that it is damaged.
    if (!start || !end) {
        return makeError(ErrorCode::kIo,
                         "Índice de página não pode ser lido: " + indexPath_.string());
    }
    const std::string where = "Índice de página danificado: a página " + std::to_string(page);
    // Entries beyond the data file are damage; checking them first keeps the arithmetic
    // below inside 64 bits.
    if (*start < -1 || *start > data_.size() || *end < -1 || *end > data_.size() ||
        (!flags_.pagina64 && *start < 0)) {
        return makeError(ErrorCode::kFormat, where + " aponta para fora do arquivo de dados");
    }
    PageExtent extent;
    extent.startEntry = *start;
    extent.endEntry = *end;
    // A wide entry points one byte before its page's data. For example, wide entries 99 and 199
    // give position 100 and length 100.
    extent.position = flags_.pagina64 ? *start + 1 : *start;
    extent.length = *end - *start;
    // A negative length (an index going backwards) or one above kMaxCompressedPageBytes counts as
    // damage.
    if (extent.length < 0 || extent.length > kMaxCompressedPageBytes) {
        return makeError(ErrorCode::kFormat, where + " tem tamanho inválido (" +
                                                 std::to_string(extent.length) + " bytes)");
    }
    return extent;
}

common::Status LocalFileSet::readCompressedPage(std::int32_t page, std::string& out) {
    out.clear();
    auto where = extent(page);
    if (!where) return where.error();
    // The bytes are read straight into out; any read failure is wrapped with the data file's path.
    auto read = data_.readAt(where->position, static_cast<std::size_t>(where->length), out);
    if (!read) return readError(read.error());
    return common::Ok{};
}

common::Error LocalFileSet::readError(const common::Error& error) const {
    return makeError(ErrorCode::kIo,
                     "Erro de leitura no relatório " + dataPath_.string() + ": " + error.message);
}

// Index entries come in blocks of kIndexBlockEntries; the data file through a window of
// kWindowBytes, refilled when a page starts where the one before it ended and lies past
// the window (so an index that jumps about costs single reads, not windows).
class LocalStreamRun : public PageStreamRun {
  public:
    // last is the run's last page, already clamped by streamRun; it sets how far each block of
    // index entries reaches.
    LocalStreamRun(const LocalFileSet& set, std::int32_t last) : set_(set), last_(last) {}

    common::Status read(std::int32_t page, std::string& out) override {
        // On failure out is emptied; on success out is copied from the view only when the view
        // points into the window rather than into out.
        auto stream = readInPlace(page, out);
        if (!stream) {
            out.clear();
            return stream.error();
        }
        if (stream->data() != out.data()) out.assign(*stream);
        return common::Ok{};
    }

    // The returned view points into buffer after a single read, or into window_ otherwise. It
    // stays valid only until the next call on this run or the next change to buffer.
    common::Result<std::string_view> readInPlace(std::int32_t page, std::string& buffer) override {
        auto where = extent(page);
        if (!where) return where.error();
        const std::int64_t position = where->position;
        const auto length = static_cast<std::size_t>(where->length);
        // inWindow is true only when the whole extent lies inside the bytes now held.
        const bool inWindow =
            position >= windowStart_ &&
            position - windowStart_ + where->length <= static_cast<std::int64_t>(window_.size());
        // lastEnd_ starts at -1 and positions are never negative, so the first page is a single
        // read. A second page that follows it then fills the window from its own position.
        const bool follows = position == lastEnd_;
        // lastEnd_ moves before the read, so a failed read still counts as where the last page
        // ended.
        lastEnd_ = position + where->length;
        // A page outside the window is read alone when it does not follow the page before, or when
        // it is longer than a window.
        if (!inWindow && (!follows || length > kWindowBytes)) {
            auto read = set_.data_.readAt(position, length, buffer);
            if (!read) return set_.readError(read.error());
            return std::string_view(buffer);
        }
        if (!inWindow) {
            auto read = set_.data_.readAt(position, kWindowBytes, window_);
            if (!read) {
                window_.clear();
                return set_.readError(read.error());
            }
            // The window starts at the page that filled it, so that page's offset is 0.
            windowStart_ = position;
        }
        // Fewer bytes than the extent when the file ends early, as a single read gives.
        const auto offset = static_cast<std::size_t>(position - windowStart_);
        return std::string_view(window_).substr(offset, length);
    }

  private:
    // One block holds 32768 entries: 128 KiB of a narrow index, 256 KiB of a wide one.
    static constexpr std::int64_t kIndexBlockEntries = std::int64_t{32} * 1024;
    // Every page of the window's memory is touched once, and a first touch costs far more
    // than the bytes read into it: a small window reused costs less than a large one.
    static constexpr std::size_t kWindowBytes = std::size_t{256} * 1024;

    common::Result<PageExtent> extent(std::int32_t page) {
        // A page out of range goes to set_.extent for its error; other pages take their entries
        // from the block cache.
        if (page < 1 || page > set_.pageCount_) return set_.extent(page);
        return set_.checkedExtent(
            page, entry(page - 1),
            page < set_.pageCount_ ? entry(page) : std::optional<std::int64_t>(set_.data_.size()));
    }

    std::optional<std::int64_t> entry(std::int64_t k) {
        const std::int64_t width = set_.flags_.pagina64 ? 8 : 4;
        // The block is refilled only when entry k lies outside the entries it holds.
        if (k < blockFirst_ ||
            k >= blockFirst_ + static_cast<std::int64_t>(block_.size()) / width) {
            // The block runs to the entry after the run's last page, the end of its extent.
            const std::int64_t count =
                std::clamp<std::int64_t>(last_ + 1 - k, 1, kIndexBlockEntries);
            blockFirst_ = k;
            // After a failed read the block is empty, so this entry and the next lookup both come
            // back empty.
            if (!set_.index_->readAt(k * width, static_cast<std::size_t>(count * width), block_)) {
                block_.clear();
            }
            // A partial entry at the end of a short read is dropped.
            block_.resize(block_.size() - block_.size() % static_cast<std::size_t>(width));
            if (block_.empty()) return std::nullopt;
        }
        const auto at = static_cast<std::size_t>((k - blockFirst_) * width);
        std::int64_t value = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(width); ++i) {
            value |= static_cast<std::int64_t>(static_cast<unsigned char>(block_[at + i]))
                     << (8 * i);
        }
        if (width == 4) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return value;
    }

    const LocalFileSet& set_;
    const std::int32_t last_;
    std::string block_;
    std::int64_t blockFirst_ = 0;
    std::string window_;
    std::int64_t windowStart_ = 0;
    std::int64_t lastEnd_ = -1;
};

std::unique_ptr<PageStreamRun> LocalFileSet::streamRun(std::int32_t /*first*/, std::int32_t last) {
    // first is not used. max(pageCount_, 1) keeps the clamp's bounds in order when the set has no
    // pages.
    return std::make_unique<LocalStreamRun>(*this, std::clamp(last, 1, std::max(pageCount_, 1)));
}

std::string LocalFileSet::inflateErrorMessage(std::int32_t page, std::string_view zlibText) const {
    std::string message = "Erro de descompressão da página...";
    auto where = extent(page);
    // zlib's text is added only when the page's extent is known and its position is below 2^31.
    if (where && where->position < (std::int64_t{1} << 31)) message += zlibText;
    return message;
}

}  // namespace vellumark::store
