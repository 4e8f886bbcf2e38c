#pragma once
// What AbreRelatorio hands the viewer for an opened report, and the page source that fetches
// its pages with GetPagina.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/store/def_chave.h"
#include "core/store/page_source.h"

namespace vellumark::remote {

// `StrCampos` as the server writes it: columns 1 to 11 of every field, one line each.
std::string writeFieldList(const store::DefChave& fields);
// Refuses (kFormat) a text whose line count is not a multiple of 11: a partial field would
// shift every later column.
common::Result<store::DefChave> readFieldList(std::string_view text);

// The outputs of a successful AbreRelatorio.
struct OpenedReport {
    std::int32_t QtdPaginas = 0;
    std::string StrCampos;
    std::uint8_t Rel64 = 0;
    std::uint8_t Rel133 = 0;
    std::uint8_t CmprBrncs = 0;
};

// GetPagina's outputs: `Pagina` in hex digits, `QtdBytes` the number of digits to read.
struct FetchedPage {
    std::int32_t QtdBytes = 0;
    std::string Pagina;
    std::string blankedColumns;  // the result text: see blanked_columns.h
};

// Calls GetPagina for one page (from 1); a transport or service error is the message to show.
using PageFetcher = std::function<common::Result<FetchedPage>(std::int32_t page)>;

class RemotePageSource : public store::PageSource {
  public:
    // A field list that does not read is refused with its message.
    static common::Result<std::unique_ptr<RemotePageSource>> create(const OpenedReport& opened,
                                                                    PageFetcher fetch);

    std::int32_t pageCount() const override { return pageCount_; }
    const store::ReportFlags& flags() const override { return flags_; }
    const store::DefChave& defChave() const override { return defChave_; }
    // The stored page bytes: QtdBytes / 2 bytes read from the hex digits.
    common::Status readCompressedPage(std::int32_t page, std::string& out) override;
    std::string inflateErrorMessage(std::int32_t page, std::string_view zlibText) const override;

  private:
    RemotePageSource(std::int32_t pages, store::ReportFlags flags, store::DefChave fields,
                     PageFetcher fetch)
        : pageCount_(pages),
          flags_(flags),
          defChave_(std::move(fields)),
          fetch_(std::move(fetch)) {}

    std::int32_t pageCount_;
    store::ReportFlags flags_;
    store::DefChave defChave_;
    PageFetcher fetch_;
};

}  // namespace vellumark::remote
