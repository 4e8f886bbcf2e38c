/*
 * Opens one dBase index table and reads its rows. openFile opens the file through the checked
 * input-file path and checks the header and field descriptors itself. Only then does it let the
 * shapefile library open the same descriptor through hooked file access, and it compares the
 * library's record and field counts with the header. The widths and byte offsets of the first four
 * fields are kept, so readRow can slice each raw record into value, page, RELATIVO and line.
 * Handle owns the descriptor and the library handle together and closes both when the table goes
 * away.
 */
#include "core/search/index_table.h"

#include <shapefil.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/common/input_file.h"
#include "core/common/paths.h"

namespace vellumark::search {
namespace {

using common::ErrorCode;
using common::makeError;

// A dBase file starts with a 32-byte header, followed by one 32-byte descriptor per field and a
// 0x0D terminator byte.
constexpr std::size_t kFileHeaderBytes = 32;
constexpr std::size_t kFieldDescriptorBytes = 32;

struct FieldLayout {
    char type = 'C';
    int width = 0;
};

// The little-endian unsigned value of the given number of bytes, which is how the dBase header
// stores its counts.
std::uint32_t le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

// Positioned reads leave the file offset unchanged; an error or an early end of file makes the
// read fail.
bool readAt(int fd, void* out, std::size_t size, off_t offset) {
    auto* bytes = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The library chooses the file by name ("<base>.dbf", then "<base>.DBF"), which would pick
// the wrong table where both exist, and a name can be swapped for a FIFO after it was
// checked. It is handed "<descriptor path>.x" and this hook opens the descriptor the checked
// open made, so it reads that same file; every other name (the code page file) is absent.
SAFile openPinnedDescriptor(const char* name, const char* access) {
    std::string_view n(name);
    if (!n.ends_with(".dbf")) return nullptr;
    return reinterpret_cast<SAFile>(
        std::fopen(std::string(n.substr(0, n.size() - 4)).c_str(), access));
}

// Drops the library's error messages; a failure then shows up as a null handle or a null record.
void quietError(const char*) {}

// Example: " -42 " gives -42. "12a", "-", a blank field or eleven digits are refused, and
// "2147483648" fits in ten digits but fails the range check done in 64 bits.
bool wholeNumber(std::string_view text, std::int32_t& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 10) return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

struct IndexTable::Handle {
    Handle(int f, DBFHandle h) : fd(f), dbf(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        // The library handle is closed before the descriptor it was opened through.
        if (dbf != nullptr) DBFClose(dbf);
        if (fd >= 0) ::close(fd);
    }
    int fd = -1;
    DBFHandle dbf = nullptr;
};

IndexTable::IndexTable() = default;
IndexTable::IndexTable(IndexTable&&) noexcept = default;
IndexTable& IndexTable::operator=(IndexTable&&) noexcept = default;
IndexTable::~IndexTable() = default;

std::filesystem::path IndexTable::expectedPath(const std::filesystem::path& dataFile,
                                               std::string_view fieldName) {
    return dataFile.parent_path() /
           (common::reportBaseName(dataFile.string()) + std::string(fieldName) + ".DBF");
}

common::Result<IndexTable> IndexTable::open(const std::filesystem::path& dataFile,
                                            std::string_view fieldName) {
    std::filesystem::path expected = expectedPath(dataFile, fieldName);
    auto found = common::findFileIgnoringCase(expected.parent_path(), expected.filename().string());
    if (!found) {
        return makeError(ErrorCode::kIo, "Tabela de índice não encontrada: " + expected.string());
    }
    return openFile(*found);
}

common::Error IndexTable::damaged() const {
    return makeError(ErrorCode::kFormat, "Tabela de índice danificada: " + path_.string());
}

common::Result<IndexTable> IndexTable::openFile(const std::filesystem::path& path) {
    IndexTable table;
    table.path_ = path;
    auto file = common::openInputFile(path);
    if (!file) {
        return makeError(ErrorCode::kIo, "Tabela de índice não pode ser aberta: " + path.string() +
                                             " (" + file.error().message + ")");
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(file->size());
    const int fd = file->release();
    // From here the handle owns the descriptor, so each early return below closes it.
    table.handle_ = std::make_unique<Handle>(fd, nullptr);

    unsigned char header[kFileHeaderBytes];
    if (!readAt(fd, header, sizeof header, 0)) return table.damaged();
    const std::uint32_t records = le(header + 4, 4);
    const std::size_t headerLength = le(header + 8, 2);
    const std::size_t recordLength = le(header + 10, 2);
    // The header must leave room for at least four field descriptors and the terminator, which is
    // 32 + 4 × 32 + 1 = 161 bytes. The record count must also fit an int, the type the library
    // counts in.
    if (headerLength < kFileHeaderBytes + 4 * kFieldDescriptorBytes + 1 ||
        records > static_cast<std::uint32_t>(INT32_MAX)) {
        return table.damaged();
    }
    std::vector<unsigned char> descriptors(headerLength - kFileHeaderBytes);
    if (!readAt(fd, descriptors.data(), descriptors.size(), kFileHeaderBytes)) {
        return table.damaged();
    }
    std::vector<FieldLayout> fields;
    // The scan stops at the 0x0D terminator or when no whole descriptor is left. In each
    // descriptor, byte 11 is the type letter and byte 16 is the width.
    for (std::size_t at = 0;
         at + kFieldDescriptorBytes <= descriptors.size() && descriptors[at] != 0x0D;
         at += kFieldDescriptorBytes) {
        fields.push_back({static_cast<char>(descriptors[at + 11]), descriptors[at + 16]});
    }
    // Starts at 1 to count the deletion flag byte. Example: widths 20, 6, 6 and 6 need a record
    // length of 39.
    std::size_t widths = 1;
    for (const FieldLayout& f : fields) {
        if (f.width == 0) return table.damaged();
        widths += static_cast<std::size_t>(f.width);
    }
    // The sum is computed in 64 bits so that record count times record length cannot wrap. A file
    // shorter than the header promises is refused before the library reads any of it.
    if (fields.size() < 4 || widths != recordLength ||
        headerLength + std::uint64_t{records} * recordLength > fileSize) {
        return table.damaged();
    }

    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openPinnedDescriptor;
    hooks.Error = quietError;
    // The /proc/self/fd path names the descriptor already held by the handle, so no second lookup
    // by name takes place.
    std::string pinned = "/proc/self/fd/" + std::to_string(fd) + ".x";
    table.handle_->dbf = DBFOpenLL(pinned.c_str(), "rb", &hooks);
    DBFHandle dbf = table.handle_->dbf;
    // The library's own counts must match the header checked above; otherwise the table is treated
    // as damaged.
    if (dbf == nullptr || DBFGetRecordCount(dbf) != static_cast<int>(records) ||
        DBFGetFieldCount(dbf) != static_cast<int>(fields.size())) {
        return table.damaged();
    }
    // Offsets skip the deletion flag byte. Example: widths 20, 6, 6 and 6 give offsets 1, 21, 27
    // and 33. Fields past the fourth are checked but never read.
    int offset = 1;
    for (int i = 0; i < 4; ++i) {
        table.widths_[i] = fields[static_cast<std::size_t>(i)].width;
        table.offsets_[i] = offset;
        offset += table.widths_[i];
    }
    table.valueType_ = fields[0].type;
    table.rows_ = static_cast<int>(records);
    return table;
}

common::Status IndexTable::readRow(int index, IndexTableRow& row) {
    const char* record = DBFReadTuple(handle_->dbf, index);
    if (record == nullptr) return damaged();
    auto column = [&](int i) {
        return std::string_view(record + offsets_[i], static_cast<std::size_t>(widths_[i]));
    };
    row.value = column(0);
    // A deleted row still gets its value, but its page, RELATIVO and line are neither parsed nor
    // changed, so they keep whatever the previous read left there.
    row.deleted = record[0] == '*';
    if (row.deleted) return common::Ok{};
    if (!wholeNumber(column(1), row.page) || !wholeNumber(column(2), row.relativo) ||
        !wholeNumber(column(3), row.linha)) {
        return damaged();
    }
    return common::Ok{};
}

}  // namespace vellumark::search
