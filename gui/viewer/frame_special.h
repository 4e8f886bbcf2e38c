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
#include <optional>

#include "core/export/export_engine.h"

namespace vellumark::gui {

class TEditForm;
class TEspecial;
class TExecutarEspecial;
class TFrameForm;
class TStatusForm;

class FrameSpecial : public QObject {
    Q_OBJECT
  public:
    // Connects the frame's commands; `frame` owns this object and the three windows.
    explicit FrameSpecial(TFrameForm& frame);

    void Especial1Click();
    void ExecutarClick();
    void AbreEspecial();
    void FechaEspecial();
    bool running() const;
    // The easy-query command calls this once the query ran on the report it was composed on:
    // the query runs over every chosen period with the chosen action.
    void runPeriods();

    TEspecial& especial() const { return *especial_; }
    TExecutarEspecial& chooser() const { return *chooser_; }
    TStatusForm& status() const { return *status_; }

  private:
    class RunFront;

    // "&Especial" accepted in the query dialog: the run flag, and the chooser when the
    // period list is empty.
    void especialAccepted();
    void closeReports();
    // A target button of the export dialog finished its export.
    void exportPressed(exporting::ExportTarget target);

    TFrameForm& frame_;
    TEspecial* especial_;
    TExecutarEspecial* chooser_;
    TStatusForm* status_;
    // The export run of the special search going on; null outside one.
    exporting::ExportRunState* exportRun_ = nullptr;
    // The target of the run's first export, whose button later reports press.
    std::optional<exporting::ExportTarget> exportTarget_;
};

}  // namespace vellumark::gui
