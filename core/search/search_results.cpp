/*
 * Turns a hit list into the search-result file and reads it back: one record per run of hits on
 * the same page, holding the page and the run's first index in the list. Records are written
 * together, read one at a time by index, and hitsOnPage maps a record back to its hits.
 */
#include "core/search/search_results.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vellumark::search {
namespace {

void put32(char* out, std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
}

std::int32_t get32(const unsigned char* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::vector<TgRegPsq> searchResultRecords(const HitList& hits) {
    std::vector<TgRegPsq> records;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        // A new record starts whenever the page differs from the previous hit's. For pages 3, 3,
        // 7, 3 this gives (3,0), (7,2), (3,3).
        if (i == 0 || hits[i].Pagina != hits[i - 1].Pagina) {
            records.push_back({hits[i].Pagina, static_cast<std::int32_t>(i)});
        }
    }
    return records;
}

common::Status writeSearchResultFile(const std::filesystem::path& file,
                                     const std::vector<TgRegPsq>& records) {
    auto failure = [&] {
        return common::makeError(common::ErrorCode::kIo,
                                 "Erro de gravação no arquivo de pesquisa: " + file.string());
    };
    // There is no O_CREAT, so a file that does not exist fails, and O_TRUNC drops the old records.
    int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failure();
    std::string bytes(records.size() * kSearchResultRecordSize, '\0');
    for (std::size_t i = 0; i < records.size(); ++i) {
        put32(&bytes[i * kSearchResultRecordSize], records[i].Pagina);
        put32(&bytes[i * kSearchResultRecordSize + 4], records[i].PosQuery);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // Partial writes continue from where they stopped and an interrupted call is retried; a
        // write of zero bytes ends the loop as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bool ok = done == bytes.size();
    // A failed close also fails the write, since buffered data may not have reached the file.
    if (::close(fd) != 0) ok = false;
    if (!ok) return failure();
    return common::Ok{};
}

common::Result<TgRegPsq> readSearchResultRecord(const std::filesystem::path& file,
                                                std::int64_t index) {
    auto failure = [] {
        return common::makeError(common::ErrorCode::kIo, "Erro de Scrolling Ind");
    };
    if (index < 0) return failure();
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failure();
    unsigned char record[kSearchResultRecordSize];
    // Reads the record at byte index × 8. A record past the end gives a short read, which is
    // reported as failure.
    ssize_t n = ::pread(fd, record, sizeof record,
                        static_cast<off_t>(index) * static_cast<off_t>(sizeof record));
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof record)) return failure();
    return TgRegPsq{get32(record), get32(record + 4)};
}

std::vector<TPesquisa> hitsOnPage(const HitList& hits, const TgRegPsq& record) {
    std::vector<TPesquisa> out;
    // A negative start gives no hits, and so does a start at or past the list's end.
    if (record.PosQuery < 0) return out;
    for (auto i = static_cast<std::size_t>(record.PosQuery);
         i < hits.size() && hits[i].Pagina == record.Pagina; ++i) {
        out.push_back(hits[i]);
    }
    return out;
}

}  // namespace vellumark::search
