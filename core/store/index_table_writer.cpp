/*
 * Writes one dBase index table per indexed field through shapelib, converting each report value to
 * the column type chosen from the field's type. Calls go in order: create opens the file under a
 * ".dbf" name and adds the four columns, addRow writes each value with its page numbers, and
 * finish closes the file and renames it to ".DBF". addRow must not be called after finish, since
 * table_ is null by then.
 */
#include "core/store/index_table_writer.h"

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "core/common/paths.h"

namespace vellumark::store {
namespace {

using common::ErrorCode;
using common::makeError;

// Cuts blanks at both ends; empty or all-blank text gives an empty string.
std::string trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

bool allDigits(std::string_view text) {
    // Empty text counts as not digits, so "/03/2020" is no date.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// dd/mm/yyyy or dd/mm/yy to the dBase form yyyymmdd; empty when it is no date.
std::string dBaseDate(std::string_view text) {
    std::string t = trimmed(text);
    std::size_t a = t.find('/');
    std::size_t b = a == std::string::npos ? a : t.find('/', a + 1);
    // A date needs two slashes; b stays npos when there is no first slash.
    if (b == std::string::npos) return {};
    // Everything after the second slash is the year, so a third slash makes the year fail the
    // digit test.
    std::string day = t.substr(0, a), month = t.substr(a + 1, b - a - 1), year = t.substr(b + 1);
    if (!allDigits(day) || !allDigits(month) || !allDigits(year) || day.size() > 2 ||
        month.size() > 2 || (year.size() != 2 && year.size() != 4)) {
        return {};
    }
    int d = std::stoi(day), m = std::stoi(month), y = std::stoi(year);
    // Two-digit years pivot at 50: "05/03/49" gives 20490305 and "05/03/50" gives 19500305.
    if (year.size() == 2) y += y < 50 ? 2000 : 1900;
    // Day and month are checked only against their ranges, not against the length of the month.
    if (d < 1 || d > 31 || m < 1 || m > 12) return {};
    char out[9];
    // Four-digit years and two-digit day and month fill exactly eight characters plus the
    // terminator in out.
    std::snprintf(out, sizeof out, "%04d%02d%02d", y, m, d);
    return out;
}

// "1.234,56" or "1234.56" or "-12"; nullopt when it is no number.
std::optional<double> number(std::string_view text) {
    std::string t = trimmed(text);
    // With a comma, dots are thousands marks: "1.234,56" becomes "1234,56" and then "1234.56".
    // Without a comma, a dot stays the decimal mark.
    if (t.find(',') != std::string::npos) {
        t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
        std::replace(t.begin(), t.end(), ',', '.');
    }
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(t.c_str(), &end);
    // strtod must use up the whole text, so "12abc" is no number.
    if (end != t.c_str() + t.size()) return std::nullopt;
    return value;
}

}  // namespace

// Owns the DBFHandle and closes it when destroyed; copying is deleted so the handle is closed only
// once.
struct IndexTableWriter::Table {
    explicit Table(DBFHandle h) : handle(h) {}
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table() { DBFClose(handle); }
    DBFHandle handle;
};

// These are defaulted here, where Table is complete, because unique_ptr<Table> needs the full type
// to destroy it.
IndexTableWriter::IndexTableWriter() = default;
IndexTableWriter::IndexTableWriter(IndexTableWriter&&) noexcept = default;
IndexTableWriter& IndexTableWriter::operator=(IndexTableWriter&&) noexcept = default;
IndexTableWriter::~IndexTableWriter() = default;

std::filesystem::path IndexTableWriter::tablePath(const std::filesystem::path& dataFile,
                                                  std::string_view fieldName) {
    // The table sits in the data file's directory: reportBaseName of the data file, then the field
    // name, then ".DBF".
    return dataFile.parent_path() /
           (common::reportBaseName(dataFile.string()) + std::string(fieldName) + ".DBF");
}

common::Result<IndexTableWriter> IndexTableWriter::create(const std::filesystem::path& dataFile,
                                                          const IndexField& field) {
    IndexTableWriter writer;
    writer.finalPath_ = tablePath(dataFile, field.name);
    // The library names what it creates ".dbf"; the table is renamed when complete.
    writer.writingPath_ = std::filesystem::path(writer.finalPath_).replace_extension(".dbf");
    // Language driver 3: Windows ANSI.
    DBFHandle handle = DBFCreateEx(writer.writingPath_.c_str(), "LDID/3");
    if (handle == nullptr) {
        return makeError(ErrorCode::kIo,
                         "Tabela de índice não pode ser criada: " + writer.finalPath_.string());
    }
    writer.table_ = std::make_unique<Table>(handle);
    // An empty type counts as text, like "C".
    writer.valueKind_ = field.type == "DT"                          ? 'D'
                        : (field.type == "C" || field.type.empty()) ? 'C'
                                                                    : 'N';
    // A date column is 8 wide (yyyymmdd), and a number column is 20 wide with 4 decimals. A text
    // column takes the field's width, clamped to 1..254.
    const int valueWidth = writer.valueKind_ == 'D'   ? 8
                           : writer.valueKind_ == 'N' ? 20
                                                      : std::clamp(field.width, 1, 254);
    const int decimals = writer.valueKind_ == 'N' ? 4 : 0;
    // The columns are added in this order, which gives the field indices 0 (VALOR) to 3 (LINHA)
    // that addRow writes to.
    if (DBFAddNativeFieldType(writer.table_->handle, "VALOR", writer.valueKind_, valueWidth,
                              decimals) < 0 ||
        DBFAddNativeFieldType(writer.table_->handle, "PAGINA", 'N', 10, 0) < 0 ||
        DBFAddNativeFieldType(writer.table_->handle, "RELATIVO", 'N', 10, 0) < 0 ||
        DBFAddNativeFieldType(writer.table_->handle, "LINHA", 'N', 10, 0) < 0) {
        return makeError(ErrorCode::kIo,
                         "Tabela de índice não pode ser criada: " + writer.finalPath_.string());
    }
    return writer;
}

common::Status IndexTableWriter::addRow(std::string_view value, std::int32_t page,
                                        std::int32_t relativo, std::int32_t linha) {
    DBFHandle t = table_->handle;
    // rows_ is the index of the next record and grows only after a fully written row, so a failed
    // row's index is used again by the next call.
    const int row = rows_;
    bool ok = true;
    if (valueKind_ == 'C') {
        // The copy gives the value the terminating null byte that the C call needs.
        ok = DBFWriteStringAttribute(t, row, 0, std::string(value).c_str()) != 0;
    } else if (valueKind_ == 'D') {
        std::string date = dBaseDate(value);
        // A value that is no date is stored as null; a date's eight yyyymmdd bytes are written
        // straight into the field.
        ok = date.empty() ? DBFWriteNULLAttribute(t, row, 0) != 0
                          : DBFWriteAttributeDirectly(t, row, 0, date.data()) != 0;
    } else if (auto n = number(value)) {
        ok = DBFWriteDoubleAttribute(t, row, 0, *n) != 0;
    } else {
        // A value that does not read as a number is stored as null.
        ok = DBFWriteNULLAttribute(t, row, 0) != 0;
    }
    // The && chain stops at the first failed write, and any failure gives one error naming the
    // table.
    ok = ok && DBFWriteIntegerAttribute(t, row, 1, page) != 0 &&
         DBFWriteIntegerAttribute(t, row, 2, relativo) != 0 &&
         DBFWriteIntegerAttribute(t, row, 3, linha) != 0;
    if (!ok) {
        return makeError(ErrorCode::kIo,
                         "Erro de gravação na tabela de índice: " + finalPath_.string());
    }
    ++rows_;
    return common::Ok{};
}

common::Status IndexTableWriter::finish() {
    // Resetting table_ calls DBFClose, so the file is complete and closed before it is renamed.
    table_.reset();
    std::error_code ec;
    // The std::error_code overload reports a failed rename in ec instead of throwing.
    if (writingPath_ != finalPath_) std::filesystem::rename(writingPath_, finalPath_, ec);
    if (ec) {
        return makeError(ErrorCode::kIo, "Tabela de índice não pode ser gravada: " +
                                             finalPath_.string() + ": " + ec.message());
    }
    return common::Ok{};
}

}  // namespace vellumark::store
