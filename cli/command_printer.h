#pragma once
// The printer of a printing command, set up once for the whole command: Qt started (offscreen
// without a display), the named printer or the PDF file every document goes into, the print
// font of the display settings. Exists only in builds with the viewer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/annotations/annotation_repository.h"
#include "core/annotations/report_key.h"
#include "core/common/interaction.h"
#include "core/print/print_engine.h"

class QGuiApplication;
class QPrinter;

namespace vellumark::gui {
class QtPrintDevice;
class QtFontMetrics;
}  // namespace vellumark::gui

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
    // Shows the message and returns nothing when there is no such printer, or when the PDF
    // file is already there and may not be replaced.
    static std::unique_ptr<CommandPrinter> start(const PrinterTarget& target,
                                                 common::Interaction& interaction);
    CommandPrinter();
    ~CommandPrinter();
    CommandPrinter(const CommandPrinter&) = delete;
    CommandPrinter& operator=(const CommandPrinter&) = delete;

    // A context on this printer, drawing graphic pages with the screen's font widths.
    print::PrintContext context(store::ReportDocument& document, common::Interaction& interaction);
    // Writes the PDF file whole (nothing once done); a failure removes it.
    common::Status finish();
    // The sheets of every document closed so far, in order; none once the PDF file was removed.
    const std::vector<int>& documentSheets() const;

  private:
    std::unique_ptr<QGuiApplication> qt_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<gui::QtPrintDevice> device_;
    std::unique_ptr<gui::QtFontMetrics> metrics_;
};

// Hooks `context` to the report's annotations: each page's first text note printed before it
// (`notes`) and its first drawing over the image (`drawings`). Damaged drawings and catalogue
// failures are shown; the page still prints.
void attachAnnotations(print::PrintContext& context, annotations::AnnotationRepository& repository,
                       annotations::ReportKey key, bool notes, bool drawings,
                       common::Interaction& interaction);

}  // namespace vellumark::cli
