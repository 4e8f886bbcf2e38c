/*
 * Keeps an append-only history of queries as fixed-size records, each a length byte followed by
 * the text. A query is stored as a marker record and then four records per condition row. Counting
 * markers gives the number of queries, and walking past markers finds a given one. Reads load the
 * whole file into a list of records first. Writes build every record of a query in memory and then
 * append them in one pass.
 */
#include "core/search/query_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vellumark::search {
namespace {

using common::ErrorCode;
using common::makeError;

// Reads errno when called, so it must come right after the failing call.
common::Error historyError(const std::filesystem::path& file) {
    return makeError(ErrorCode::kIo, "Arquivo de Queries não pode ser aberto: " + file.string() +
                                         ": " + std::strerror(errno));
}

void appendRecord(std::string& out, std::string_view text) {
    std::string record(kHistoryRecordSize, '\0');
    // The first byte holds the length, so the record keeps at most 255 bytes of text; the rest of
    // the record stays zero.
    record[0] = static_cast<char>(text.size());
    text.copy(record.data() + 1, text.size());
    out += record;
}

// Every text record of the history, in order.
common::Result<std::vector<std::string>> readRecords(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return historyError(file);
    std::vector<std::string> records;
    char record[kHistoryRecordSize];
    for (;;) {
        std::size_t filled = 0;
        while (filled < sizeof record) {
            ssize_t n = ::read(fd, record + filled, sizeof record - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ::close(fd);
                return historyError(file);
            }
            if (n == 0) break;
            filled += static_cast<std::size_t>(n);
        }
        // A torn last record was never a whole one.
        if (filled < sizeof record) break;
        auto length = static_cast<unsigned char>(record[0]);
        records.emplace_back(record + 1, length);
    }
    ::close(fd);
    return records;
}

}  // namespace

common::Status appendToQueryHistory(const std::filesystem::path& file,
                                    const std::vector<QueryRow>& rows) {
    if (auto tooLong = cellTooLong(rows)) return makeError(ErrorCode::kInvalidArgument, *tooLong);
    std::string out;
    appendRecord(out, kQueryMarker);
    for (const QueryRow& row : rows) {
        for (const std::string* cell : {&row.campo, &row.operador, &row.valor, &row.conector}) {
            appendRecord(out, *cell);
        }
    }
    // O_APPEND puts every write at the end of the file. Because O_CREAT is not given, a missing
    // history file is an error and is not created.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return historyError(file);
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return historyError(file);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return historyError(file);
    return common::Ok{};
}

common::Result<int> countQueriesInHistory(const std::filesystem::path& file) {
    auto records = readRecords(file);
    if (!records) return records.error();
    int count = 0;
    // Each marker record counts as one query, whatever follows it.
    for (const std::string& r : *records) count += r == kQueryMarker ? 1 : 0;
    return count;
}

common::Result<std::vector<QueryRow>> loadQueryFromHistory(const std::filesystem::path& file,
                                                           int position) {
    auto records = readRecords(file);
    if (!records) return records.error();
    std::size_t at = 0;
    // The first record, then on until `position` further markers are passed.
    for (int markers = 0; at < records->size() && markers < position;) {
        // Example: for position 1, at moves forward until it sits on the second marker. For
        // position 0 the loop does not run, and at stays on the first record.
        ++at;
        if (at < records->size() && (*records)[at] == kQueryMarker) ++markers;
    }
    std::vector<QueryRow> rows;
    // Steps past the marker that opens the chosen query.
    ++at;
    // Rows are read four cells at a time until the next marker, the end of the records or 26 rows.
    // A row cut short by a marker keeps its remaining cells empty.
    while (at < records->size() && (*records)[at] != kQueryMarker && rows.size() < kQueryRows) {
        QueryRow row;
        std::string* cells[] = {&row.campo, &row.operador, &row.valor, &row.conector};
        for (int c = 0; c < 4 && at < records->size() && (*records)[at] != kQueryMarker; ++c) {
            *cells[c] = (*records)[at++];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string historyLabel(int position, int maximum, bool empty) {
    if (empty) return "0 de 0";
    // Both numbers are shown counting from 1, so position 0 of maximum 4 gives "1 de 5".
    return std::to_string(position + 1) + " de " + std::to_string(maximum + 1);
}

}  // namespace vellumark::search
