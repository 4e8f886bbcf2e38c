/*
 * Builds print jobs over report windows and ties the frame's print commands to one print dialog.
 * FramePrint makes the dialog when it is built and gives it a job factory. At each print, the
 * factory looks up the active report window and builds a WindowPrintJob from that window, the
 * shared printer and the current printer font. A WindowPrintJob fills a print context from the
 * window's state. It prints through its own device, or through the batch device that beginBatch
 * makes and endBatch finishes and drops.
 */
#include "gui/viewer/frame_print.h"

#include <QAction>
#include <QPrinter>
#include <QRadioButton>
#include <optional>

#include "core/export/search_hits.h"
#include "core/render/display_settings.h"
#include "gui/paint/qt_conversions.h"
#include "gui/paint/qt_print_device.h"
#include "gui/print/t_frm_imprim.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/qt_interaction.h"
#include "gui/viewer/report_annotations.h"

namespace vellumark::gui {
namespace {

class WindowPrintJob : public PrintJob {
  public:
    // Without a batch device the job makes and owns its own device. device_ binds to whichever
    // device exists, which works because own_ is declared, and so initialised, before device_.
    WindowPrintJob(TEditForm& report, common::Interaction& talk, QPrinter& printer,
                   const QFont& printFont, QtInteraction& chooser, QtPrintDevice* batchDevice)
        : report_(report),
          // The print dialog asked before a PDF file already there is replaced.
          own_(batchDevice ? nullptr : std::make_unique<QtPrintDevice>(printer, printFont, true)),
          device_(batchDevice ? *batchDevice : *own_),
          context_(report.document(), talk, device_) {
        context_.blocker = report.blocker();
        context_.formMode = report.isFormShown();
        const ReportHits& found = report.searchHits();
        // Hits go into the context only when a search was made and found at least one occurrence.
        // hits_ keeps them for the job's lifetime, so the context's pointer stays valid.
        if (found.temPesquisa && found.Ocorre > 0) {
            hits_.emplace(found.gridQueryFacil, report.document().workFiles().searchResultFile(),
                          found.Ocorre);
            context_.hits = &*hits_;
        }
        // The chooser is called only if the print asks for a printer, and it sets up the shared
        // printer.
        context_.choosePrinter = [&chooser, &printer] { return chooser.choosePrinter(printer); };
        // Only a device the job owns is finished by it; a batch device is finished by endBatch.
        if (own_) context_.finishOutput = [this] { return own_->finish(); };
        // What the window shows: masked, its hit lines marked.
        context_.shownPageText = report.displayLines().pageText;
        // Each page is laid out by the window itself from its display lines, so the print follows
        // the window's layout.
        context_.layout = [&report](std::int32_t, const render::PageDisplayLines& lines) {
            return report.pageModelFor(lines);
        };
        if (ReportAnnotations* annotated = ReportAnnotations::of(report)) {
            // An empty note gives no lines; otherwise each line of the note becomes one entry, so
            // "a\nb" gives two.
            context_.noteLines = [annotated](std::int32_t page) {
                std::vector<std::string> lines;
                const QString note = annotated->noteShownFor(page);
                if (note.isEmpty()) return lines;
                for (const QString& line : note.split(QLatin1Char('\n')))
                    lines.push_back(line.toStdString());
                return lines;
            };
            context_.drawing = [annotated](std::int32_t page) {
                return annotated->drawingShownFor(page);
            };
        }
    }

    print::PrintContext& context() override { return context_; }
    std::int32_t currentPage() const override { return report_.currentPage(); }

  private:
    TEditForm& report_;
    std::unique_ptr<QtPrintDevice> own_;
    QtPrintDevice& device_;
    std::optional<exporting::SearchResultHits> hits_;
    print::PrintContext context_;
};

}  // namespace

std::unique_ptr<PrintJob> makeWindowPrintJob(TEditForm& report, common::Interaction& talk,
                                             QPrinter& printer, const QFont& printFont,
                                             QtInteraction& chooser, QtPrintDevice* batchDevice) {
    // A window without an open report gives no job: the result is null.
    if (!report.isOpen()) return nullptr;
    return std::make_unique<WindowPrintJob>(report, talk, printer, printFont, chooser, batchDevice);
}

FramePrint::FramePrint(FramePrintContext context)
    : QObject(&context.window), context_(std::move(context)) {
    // This runs at each print, so the active window, the printer font and any running batch are
    // those of that moment.
    auto jobs = [this](common::Interaction& talk) -> std::unique_ptr<PrintJob> {
        TEditForm* report = context_.activeReport();
        if (report == nullptr) return nullptr;
        return makeWindowPrintJob(*report, talk, printer(), toQFont(context_.display.printer),
                                  context_.interaction, batch_.get());
    };
    imprim_ = new TFrmImprim(context_.interaction, jobs, &context_.window);
    const FrameActions& a = context_.actions;
    for (QAction* command : {a.imprimirRelatorio, a.toolImprimir})
        connect(command, &QAction::triggered, this, &FramePrint::ImprimirClick);
    connect(a.configurarImpressora, &QAction::triggered, this,
            &FramePrint::ConfigurarImpressora1Click);
}

FramePrint::~FramePrint() = default;

QPrinter& FramePrint::printer() {
    // The printer is made once, in high resolution, and every later print and set-up uses it.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void FramePrint::watch(TEditForm& report) {
    connect(report.PrintPageBMP1(), &QAction::triggered, this, &FramePrint::ImprimirClick);
}

void FramePrint::ImprimirClick() {
    if (context_.activeReport() == nullptr) return;
    // The dialog is reset for a fresh print: no output open and the first report. Listeners of
    // printStarting run before the scope reset and before the modal dialog shows.
    imprim_->setOutputOpen(false);
    imprim_->setFirstReport(true);
    emit printStarting();
    imprim_->resetScope();
    context_.interaction.runModal(*imprim_);
}

void FramePrint::beginBatch() {
    // While batch_ is set, every job made by the factory prints through this device.
    batch_ = std::make_unique<QtPrintDevice>(printer(), toQFont(context_.display.printer), true);
}

common::Status FramePrint::endBatch() {
    // With no batch running, ending one succeeds and does nothing.
    if (!batch_) return common::Ok{};
    common::Status finished = batch_->finish();
    // The device is dropped even when finishing failed, so the next print uses its own device
    // again.
    batch_.reset();
    return finished;
}

void FramePrint::ConfigurarImpressora1Click() {
    context_.interaction.setUpPrinter(printer());
}

}  // namespace vellumark::gui
