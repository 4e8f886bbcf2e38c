#pragma once
// A word-processor document (.docx, WordprocessingML in a zip made with libzip) written as a
// stream of report lines: one paragraph and one run per line, spaces kept, the whole text in
// one font. The page is the A4 sheet enlarged by half, made wider (landscape) when the
// longest line would not fit, so no report line wraps. The body grows in a file of the
// private work folder; the document itself is written only by finish().
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/export/output_file.h"
#include "core/render/page_model.h"

namespace vellumark::exporting {

class DocxWriter {
  public:
    static common::Result<DocxWriter> create(const std::filesystem::path& path,
                                             const std::filesystem::path& workDirectory,
                                             render::FontSpec font);
    DocxWriter(DocxWriter&&) noexcept = default;
    DocxWriter& operator=(DocxWriter&&) noexcept = default;
    ~DocxWriter();

    // A paragraph holding `line` (Windows-1252); a pending page break goes in front of it.
    common::Status addParagraph(std::string_view line);
    // The next paragraph starts a new page.
    void breakPage() { pageBreakPending_ = true; }
    common::Status finish();

  private:
    DocxWriter(std::filesystem::path path, std::filesystem::path bodyPath, OutputFile body,
               render::FontSpec font)
        : path_(std::move(path)),
          bodyPath_(std::move(bodyPath)),
          body_(std::move(body)),
          font_(std::move(font)) {}
    std::string stylesXml() const;
    std::string sectionXml() const;

    std::filesystem::path path_;
    std::filesystem::path bodyPath_;
    OutputFile body_;
    render::FontSpec font_;
    bool pageBreakPending_ = false;
    std::size_t widestLine_ = 0;
};

}  // namespace vellumark::exporting
