#pragma once
// The text of one page as stored, for everything that carries a page out of the program as
// text: text and clipboard exports, document and sheet rows, template rows, hit lines,
// extraction and text printing. Beside the window's display lines (display_lines.h) this is
// the other shape of the one masked line builder: blank runs expanded and, unless the page is
// asked for as stored, carriage control turned into the blank lines it stands for; no padding
// and no line limit. With a blocker every line is masked in place with its number (from 1) on
// the page as shown, so a blocked column comes out blank wherever the screen blanks it; with
// none the text is the decoded bytes, byte for byte.
//
// Lines end at a line feed; a carriage return before it (or at the end of the page) belongs
// to the line end. A carriage return inside a line is an overprint: the line keeps it, and
// with a blocker each piece is masked as the line it prints on.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/field_blocker.h"
#include "core/store/page_decoder.h"

namespace vellumark::render {

enum class PageTextForm {
    kConverted,  // carriage control turned into blank lines (the decoded page)
    kStored,     // carriage-control characters left in their column ("Formato Original")
};

struct PageTextOptions {
    bool comprimeBrancos = false;  // bytes with the high bit set are blank runs
    bool report133CC = false;      // first column is carriage control
    PageTextForm form = PageTextForm::kConverted;
    FieldBlocker blocker;  // the user's field blocking; empty for no rules
};

// One page's text and its lines. Reused from page to page: its buffers keep their room.
class PageText {
  public:
    // The page text with its own line ends.
    const std::string& text() const { return text_; }
    std::size_t lineCount() const { return lines_.size(); }
    // Line `i` (from 0) without its line end; valid until the text next changes.
    std::string_view line(std::size_t i) const {
        return std::string_view(text_).substr(lines_[i].offset, lines_[i].length);
    }
    // The page passed the decoded-size budget (store::kMaxDecodedPageBytes): it is empty.
    bool budgetExceeded() const { return budgetExceeded_; }

    // For passes that build pages on other threads: `moveTextTo` hands the text over (this
    // page is left empty) and `takeText` takes a text built by buildPageText back, swapping
    // the buffers so that both sides keep their room.
    void moveTextTo(std::string& into);
    void takeText(std::string& from);

  private:
    friend void buildPageText(std::string_view, const PageTextOptions&, PageText&);
    struct Span {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    void indexLines();

    std::string text_;
    std::vector<Span> lines_;
    bool budgetExceeded_ = false;
    // Working room of the builder.
    store::DecodedPage decoded_;
    std::string expanded_;
    std::vector<int> numbers_;
};

// The page text of the inflated `pageBytes` into `out`.
void buildPageText(std::string_view pageBytes, const PageTextOptions& options, PageText& out);

}  // namespace vellumark::render
