#pragma once
// Printing pages of an open report: the current page, the pages of the search results
// (optionally their hit lines only), a range or the whole report, as the drawn page, as the
// page image with its drawing, or as text in the print font; each page's text note can go
// first. Every printed text is masked: text pages outside the current page are the page text
// as stored (render::readPageText, whole, however long); the current page and the drawn pages
// come from the window's display lines. The person is reached
// through common::Interaction (messages, progress, cancel between pages); the printer through
// PrintDevice.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/annotations/bitmap.h"
#include "core/common/interaction.h"
#include "core/export/export_engine.h"
#include "core/print/print_device.h"
#include "core/render/field_blocker.h"
#include "core/render/graphic_page.h"
#include "core/store/report_document.h"

namespace vellumark::print {

inline constexpr std::string_view kPrintEndMessage = "Fim da Impressão!";
inline constexpr std::string_view kNoSearchMessage = "Nenhuma pesquisa realizada???";
inline constexpr std::string_view kHitLinesInFormModeMessage =
    "Este tipo de impressão não é permitida neste modo...";
inline constexpr std::string_view kSeekErrorMessage = "Erro de Seek Prn";
inline constexpr std::string_view kNoteHeading = "   ANOTAÇÔES DE TEXTO - PÁGINA: ";
// Image documents are closed and a new one opened every this many pages.
inline constexpr int kImagePagesPerDocument = 10;

enum class PrintScope { kCurrentPage, kSearch, kRange, kAll };
enum class PrintMode { kGraphic, kImage, kText };

struct PrintRequest {
    PrintScope scope = PrintScope::kCurrentPage;
    PrintMode mode = PrintMode::kGraphic;
    bool onlyHitLines = false;  // search scope: "Apenas as Linhas com Pesquisa"
    bool notes = false;         // "Com as anotações de texto"
    // Where notes go. The window prints the note of the page it has loaded (the current page's
    // before it, a range's all before the first page, none for the search); a print without a
    // loaded page (the command line) puts each printed page's note right before that page.
    bool noteBeforeEachPage = false;
    std::int32_t currentPage = 1;
    std::string firstPage;  // range, as typed
    std::string lastPage;
};

// What lasts across the reports of one run (a special search prints several): the printer is
// asked for once for the search scope.
struct PrintRunState {
    bool printerChosen = false;
};

struct PrintContext {
    PrintContext(store::ReportDocument& document, common::Interaction& interaction,
                 PrintDevice& device)
        : document(document), interaction(interaction), device(device) {}

    store::ReportDocument& document;
    common::Interaction& interaction;
    PrintDevice& device;
    render::FieldBlocker blocker;        // the user's field blocking; empty for no rules
    exporting::HitList* hits = nullptr;  // the window's search results
    bool formMode = false;               // the window lays lines over a designed form
    PrintRunState* runState = nullptr;   // none: the printer is asked for every time

    // The printer choice; false when the person cancels (nothing is printed). None: the
    // device's printer as it is.
    std::function<bool()> choosePrinter;
    // The page text file of the page shown (masked, hit lines marked); the current page in text
    // mode prints it. None: the current page's masked display lines, without marks.
    std::optional<std::string> shownPageText;
    // The drawn page of graphic and image modes from the page's masked display lines. None:
    // the lines laid out with `graphic`.
    std::function<render::Page(std::int32_t page, const render::PageDisplayLines& lines)> layout;
    render::GraphicPageInput graphic;
    // The lines of the text note of a page (UTF-8); none or empty for a page without one.
    std::function<std::vector<std::string>(std::int32_t page)> noteLines;
    // The drawing over a page for image mode; none for a page without one.
    std::function<std::optional<annotations::Bitmap>(std::int32_t page)> drawing;
    std::function<void(std::int32_t page)> showPage;  // the page being printed
    // Completes the output once the pages went out, before the end is announced (a PDF file is
    // written whole then); a failure stops the print with its message. None: the output stays
    // open for later prints of the same run.
    std::function<common::Status()> finishOutput;
    // Called once the run ends, with the page the window showed before, to show it again.
    std::function<void(std::int32_t page)> redisplay;
};

enum class PrintOutcome {
    kFinished,   // every page of the scope went to the printer
    kCancelled,  // stopped between pages by the person
    kStopped,    // refused, cancelled at the printer choice, or failed; the message was shown
};

struct PrintResult {
    PrintOutcome outcome = PrintOutcome::kStopped;
    int pagesPrinted = 0;  // report pages that reached the printer
    int pageErrors = 0;    // pages whose message was shown and that were left out
    int documents = 0;     // printer documents (text jobs included) closed
};

PrintResult runPrint(PrintContext& context, const PrintRequest& request);

// One line of a text job (trailing blanks removed): a leading code 1 prints it in bold; for
// 133-column reports the first column is carriage control ("0" adds an empty line before,
// "-" one after) and prints as a blank.
common::Status printLine(PrintDevice& device, std::string_view line, bool report133CC);

}  // namespace vellumark::print
