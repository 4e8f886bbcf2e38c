#pragma once
// Writes pages of the page model as a PDF 1.2 document. The document is built in memory
// object by object while pages are added and written out in one step by a save. Fonts are
// the seven standard Type 1 faces in WinAnsi encoding, so page texts are Windows-1252 bytes
// written unchanged; characters without a Windows-1252 form were already replaced by "?"
// where the text entered the program (common::utf8ToCp1252). Content streams and images are
// zlib-compressed at level 9.
//
// Lifecycle: idle after construction or Clear(); converting from the first ConvertToPDF or
// AddDFPage; done after the first save. A done writer builds nothing until Clear().
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "core/export/pdf_primitives.h"
#include "core/render/font_metrics.h"
#include "core/render/page_model.h"

namespace vellumark::exporting {

class TDF6toPDFConverter {
  public:
    using Clock = std::function<DateTime()>;

    // `metrics` measures right-aligned field texts and must outlive the writer. `zone` gives
    // the date suffix; `clock` the local time used when CreationDate is not set.
    explicit TDF6toPDFConverter(const render::FontMetrics& metrics,
                                TimeZoneInfo zone = systemTimeZone(), Clock clock = localNow);

    std::string Author;
    // Both start as the program and its version ("Vellumark 1.2").
    std::string Creator;
    std::string Producer;
    std::string Title;
    std::string Subject;
    std::optional<DateTime> CreationDate;  // unset: the moment of finishing

    int MaxPages() const { return maxPages_; }
    void setMaxPages(int pages) { maxPages_ = pages; }
    const std::vector<std::string>& Comments() const { return comments_; }
    // Header comment lines; ignored while a document is under construction.
    void setComments(std::vector<std::string> lines);

    void Clear();
    // Writes every page of `engine`; an engine without pages gives a valid empty document.
    void ConvertToPDF(const render::Engine& engine);
    // Appends one page while fewer than MaxPages were accepted; otherwise drops it.
    void AddDFPage(const render::Page& page);

    // Finish and write. Both do nothing (and return false) unless a document is under
    // construction with at least one engine or page given; a second save writes nothing.
    common::Result<bool> SaveToFile(const std::filesystem::path& location);
    bool SaveToStream(std::ostream& stream);

    int pagesWritten() const { return static_cast<int>(pageStartList_.size()); }

  private:
    bool readyToFinish() const;
    void writeHeader();
    void setGeometry(const render::Page& page);
    void writePage(const render::Page& page);
    void writeImage(const render::Logo& logo, int imageNumber);
    void writeObject(const std::string& text);
    void finish();
    void widenParentPlaceholders(std::size_t digits);

    std::string frameOps(const render::Frame& frame) const;
    std::string lineOps(const render::Line& line, const render::Line* previous) const;
    std::string logoOps(const render::Logo& logo, int imageNumber) const;
    std::string textOps(const render::TextObject& text) const;
    std::string fieldOps(const render::Field& field) const;

    const render::FontMetrics& metrics_;
    std::string gmtBiasStr_;
    Clock clock_;

    bool engineGiven_ = false;
    bool pageGiven_ = false;
    int pageWidth_ = 612;
    int pageHeight_ = 792;
    int pageTop_ = 791;
    int pixelsPerInch_ = render::kPixelsPerInch;
    int pageNum_ = 0;
    int maxPages_ = 0;
    int currObjNum_ = 1;
    int imageCount_ = 0;
    std::size_t logoBytes_ = 0;  // logo samples rasterised for this document
    bool converting_ = false;
    bool done_ = false;
    double scaleFactor_ = 0.75;
    std::vector<std::size_t> objectPosList_;
    std::vector<int> pageStartList_;
    std::vector<int> pageImgCounts_;
    std::vector<std::size_t> parentPlaceholders_;  // offset of each page's "/Parent" number
    std::string pdf_;
    std::vector<std::string> comments_;
};

}  // namespace vellumark::exporting
