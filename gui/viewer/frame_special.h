#pragma once
// The special search in the frame: "Especial..." and the tool button show the script window;
// its "Executar" switches the special-search mode on, opens the first period's report and runs
// the easy query there; "&Especial" in the query dialog shows the period chooser, and the
// query then runs over every chosen period with the chosen action (search::runSpecialSearch,
// with this frame's windows and dialogs as its front). The mode sends messages to the notice
// window and narrows the export and print dialogs to the search scope; every command that starts
// something else (open, export, template, print, extractor, a cancelled query) switches it off.
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/common/result.h"
#include "core/export/export_engine.h"
#include "gui/viewer/qt_interaction.h"

class QMdiArea;

namespace vellumark::gui {

struct FrameActions;
class TEditForm;
class TEspecial;
class TExecutarEspecial;
class TFrmDescom;
class TFrmImprim;
class TStatusForm;

// What the special search needs of the program around it. Everything outlives the object;
// the functions are called only once a command runs.
struct FrameSpecialContext {
    // Parents the three windows; minimised when a run's document opens on the desktop.
    QWidget& window;
    QtInteraction& interaction;
    const FrameActions& actions;
    // Where the report windows live: a run closes them and opens one per period.
    QMdiArea& reports;
    // Where the script window's report dialog starts.
    std::function<std::filesystem::path()> reportFolder;
    // Checks access to a local report and opens it in a new window; the error, not yet shown,
    // is the refusal (ending in `refusalTail`) or why the report does not open.
    std::function<common::Status(const std::filesystem::path& report,
                                 const std::string& refusalTail)>
        openReport;
    // The easy-query command on the active window, which hands its query to this object
    // while the mode is on.
    std::function<void()> composeQuery;
    // Runs the kept query on `report` and shows its first hit page: the number of hit pages.
    std::function<common::Result<std::int64_t>(TEditForm& report)> searchReport;
    std::function<TFrmDescom&()> exportDialog;
    std::function<TFrmImprim&()> printDialog;
    // Between these, every print goes to one output; the end completes it.
    std::function<void()> beginPrintBatch;
    std::function<common::Status()> endPrintBatch;
};

class FrameSpecial : public QObject {
    Q_OBJECT
  public:
    // Connects the commands of the context's actions; the windows belong to its `window`.
    FrameSpecial(FrameSpecialContext context, QObject* parent);
    ~FrameSpecial() override;

    void Especial1Click();
    void ExecutarClick();
    void AbreEspecial();
    void FechaEspecial();
    bool running() const { return mode_.has_value(); }
    // The easy-query command hands over its query once it ran on the report it was composed
    // on: the query runs over every chosen period with the chosen action.
    void runPeriods();
    // "&Especial" accepted in the query dialog: the run flag, and the chooser when the
    // period list is empty.
    void especialAccepted();

    TEspecial& especial() const { return *especial_; }
    TExecutarEspecial& chooser() const { return *chooser_; }
    TStatusForm& status() const { return *status_; }

  signals:
    // The mode went on or off: the easy query is handed over while it is on.
    void modeChanged(bool on);

  private:
    class RunFront;

    void setMode(bool on);
    void closeReports();
    // The export dialog wrote the first report of a run to `target`.
    void exported(exporting::ExportTarget target);

    FrameSpecialContext context_;
    TEspecial* especial_;
    TExecutarEspecial* chooser_;
    TStatusForm* status_;
    // Held while the mode is on: messages go to the notice window.
    std::optional<QtInteraction::NoticeRoute> mode_;
    // The export run of the special search going on; null outside one.
    exporting::ExportRunState* exportRun_ = nullptr;
    // The target of the run's first export, which later reports write to.
    std::optional<exporting::ExportTarget> exportTarget_;
};

}  // namespace vellumark::gui
