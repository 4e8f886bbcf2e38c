/*
 * Converts an opened remote report's field list to and from its line form, and supplies compressed
 * pages fetched from the server. RemotePageSource::create reads the field list and the flags from
 * the open reply. readCompressedPage then fetches a page by number and decodes its hex digits into
 * compressed bytes for the caller to inflate.
 */
#include "core/remote/report_opening.h"

#include <algorithm>

#include "core/common/packed_text.h"
#include "core/remote/packed_text.h"
#include "core/store/local_file_set.h"

namespace vellumark::remote {

using common::ErrorCode;
using common::makeError;

std::string writeFieldList(const store::DefChave& fields) {
    std::vector<std::string> lines;
    // Row 0 and column 0 are skipped, so each field row gives kColumns - 1 lines, written row by
    // row.
    for (std::size_t row = 1; row < fields.rowCount(); ++row) {
        for (std::size_t column = 1; column < store::DefChave::kColumns; ++column) {
            lines.push_back(fields.cell(row, column));
        }
    }
    return joinLines(lines);
}

common::Result<store::DefChave> readFieldList(std::string_view text) {
    const std::size_t lines = splitLines(text).size();
    // A line count that is not a whole number of fields is refused before fromFieldListText sees
    // the text. An empty text has zero lines and passes this check.
    if (lines % (store::DefChave::kColumns - 1) != 0) {
        return makeError(ErrorCode::kFormat,
                         "Lista de campos do relatório remoto inválida: " + std::to_string(lines) +
                             " linhas não formam campos de 11 linhas.");
    }
    return store::DefChave::fromFieldListText(text);
}

common::Result<std::unique_ptr<RemotePageSource>> RemotePageSource::create(
    const OpenedReport& opened, PageFetcher fetch) {
    auto fields = readFieldList(opened.StrCampos);
    if (!fields) return fields.error();
    store::ReportFlags flags;
    // Any nonzero value sets a flag.
    flags.pagina64 = opened.Rel64 != 0;
    flags.report133CC = opened.Rel133 != 0;
    flags.comprimeBrancos = opened.CmprBrncs != 0;
    // A negative page count from the server becomes 0.
    return std::unique_ptr<RemotePageSource>(new RemotePageSource(
        std::max<std::int32_t>(opened.QtdPaginas, 0), flags, std::move(*fields), std::move(fetch)));
}

common::Status RemotePageSource::readCompressedPage(std::int32_t page, std::string& out) {
    out.clear();
    auto fetched = fetch_(page);
    if (!fetched) return fetched.error();
    // A count beyond what a real page can hold, or beyond the digits sent, is cut, never trusted.
    const std::int64_t digits = std::clamp<std::int64_t>(
        fetched->QtdBytes, 0,
        std::min<std::int64_t>(static_cast<std::int64_t>(fetched->Pagina.size()),
                               2 * store::kMaxCompressedPageBytes));
    // Example: QtdBytes 1001 with 2000 digits sent is clamped to 1001, rounded down to 1000
    // digits, and decoded to 500 bytes. A negative count gives an empty page.
    out = common::decodeHexBytes(
        std::string_view(fetched->Pagina).substr(0, static_cast<std::size_t>(digits / 2 * 2)));
    return common::Ok{};
}

// The page number is not used; the zlib text follows a fixed first line.
std::string RemotePageSource::inflateErrorMessage(std::int32_t, std::string_view zlibText) const {
    return "Erro de descompressão da página...\n" + std::string(zlibText);
}

}  // namespace vellumark::remote
