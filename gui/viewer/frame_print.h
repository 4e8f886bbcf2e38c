#pragma once
// The frame's print commands: "Imprimir Relatório..." (menu, tool button and every report
// window's pop-up "Imprimir") shows the print dialog over the active report window, and
// "Configurar Impressora..." runs the printer set-up. The frame keeps one printer for the run,
// so the printer and settings chosen once are those of every later print. A batch (the special
// search's print run) sends the prints of several reports to one output, so a PDF file holds
// them all.
#include <QObject>
#include <functional>
#include <memory>

#include "core/common/interaction.h"
#include "core/common/result.h"

class QFont;
class QPrinter;

namespace vellumark::render {
struct DisplaySettings;
}

namespace vellumark::gui {

struct FrameActions;
class PrintJob;
class QtInteraction;
class QtPrintDevice;
class TEditForm;
class TFrmImprim;

// What the print commands need of the program around them. Everything outlives the object;
// the functions are called only once a command runs.
struct FramePrintContext {
    // Owns this object and parents the print dialog.
    QWidget& window;
    QtInteraction& interaction;
    const FrameActions& actions;
    // The printer font is read at each print, so a change shows in the next one.
    const render::DisplaySettings& display;
    // The report window the commands act on; null without one.
    std::function<TEditForm*()> activeReport;
};

// A print of `report` on `printer` in `printFont`, talking through `talk`: the window's field
// blocker, search results, layout (its designed form while shown), the page text it shows,
// and each page's note and drawing as the window would show them. The printer is chosen
// through `chooser` when the print asks for it. Everything given outlives the job. With
// `batchDevice` the job prints through it and leaves finishing it to its owner.
std::unique_ptr<PrintJob> makeWindowPrintJob(TEditForm& report, common::Interaction& talk,
                                             QPrinter& printer, const QFont& printFont,
                                             QtInteraction& chooser,
                                             QtPrintDevice* batchDevice = nullptr);

class FramePrint : public QObject {
    Q_OBJECT
  public:
    // Connects the context's commands.
    explicit FramePrint(FramePrintContext context);
    ~FramePrint() override;

    void ImprimirClick();
    void ConfigurarImpressora1Click();
    // Between these, every print goes to one output; the end completes it (a PDF file is
    // written then) and tells what failed.
    void beginBatch();
    common::Status endBatch();
    // Hooks a new report window's pop-up "Imprimir" to the print command.
    void watch(TEditForm& report);

    TFrmImprim& imprim() const { return *imprim_; }
    // Made on first use: asking the system for its printers may take a moment.
    QPrinter& printer();

  signals:
    // "Imprimir Relatório..." over a report, before its dialog shows.
    void printStarting();

  private:
    FramePrintContext context_;
    TFrmImprim* imprim_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QtPrintDevice> batch_;
};

}  // namespace vellumark::gui
