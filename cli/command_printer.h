#pragma once
// The printer of a printing command, set up once for the whole command: Qt started (offscreen
// without a display), the named printer or the PDF file every document goes into, the print
// font of the display settings. Qt lives in the drawing module, loaded by start(), so commands
// that do not draw never load it. Exists only in builds with the viewer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/annotations/annotation_repository.h"
#include "core/annotations/report_key.h"
#include "core/common/interaction.h"
#include "core/print/print_engine.h"

namespace vellumark::cli {

std::optional<print::PrintMode> printModeNamed(const std::string& name);

// Exactly one of the two is given. A PDF file already there is replaced only with `replace`.
struct PrinterTarget {
    std::optional<std::string> printer;
    std::optional<std::string> pdf;
    bool replace = false;
};

class CommandPrinter {
  public:
    // Shows the message and returns nothing when there is no such printer, when the PDF file
    // is already there and may not be replaced, or when the drawing module cannot be loaded.
    static std::unique_ptr<CommandPrinter> start(const PrinterTarget& target,
                                                 common::Interaction& interaction);
    CommandPrinter() = default;
    virtual ~CommandPrinter() = default;
    CommandPrinter(const CommandPrinter&) = delete;
    CommandPrinter& operator=(const CommandPrinter&) = delete;

    // A context on this printer, drawing graphic pages with the screen's font widths.
    virtual print::PrintContext context(store::ReportDocument& document,
                                        common::Interaction& interaction) = 0;
    // Writes the PDF file whole (nothing once done); a failure removes it.
    virtual common::Status finish() = 0;
    // The sheets of every document closed so far, in order; none once the PDF file was removed.
    virtual const std::vector<int>& documentSheets() const = 0;
};

// The drawing module's one entry point, looked up by the name below in the module file: sets `made`
// to the printer of `target`, or leaves it empty after showing why.
using StartDrawingPrinter = void(const PrinterTarget& target, common::Interaction& interaction,
                                 std::unique_ptr<CommandPrinter>& made);
inline constexpr const char* kStartDrawingPrinterName = "vellumark_start_drawing_printer";
inline constexpr const char* kDrawingModule = "vellumark-cli-draw.so";

// Hooks `context` to the report's annotations: each page's first text note printed before it
// (`notes`) and its first drawing over the image (`drawings`). Damaged drawings and catalogue
// failures are shown; the page still prints.
void attachAnnotations(print::PrintContext& context, annotations::AnnotationRepository& repository,
                       const annotations::ReportKey& key, bool notes, bool drawings,
                       common::Interaction& interaction);

}  // namespace vellumark::cli
