/*
 * Runs the special search across a script's periods. FrameSpecial owns the script window, the
 * period chooser and the status window, all parented to the frame window. ExecutarClick switches
 * the mode on, opens the first period's report and starts the easy query. That query later calls
 * especialAccepted and then runPeriods. runPeriods gives search::runSpecialSearch a RunFront,
 * which opens, searches, exports, prints and closes one report window per period. exportRun_ and
 * exportTarget_ are shared between runPeriods, RunFront and exported, and are valid only during a
 * run.
 */
#include "gui/viewer/frame_special.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/catalog/access_control.h"
#include "core/common/paths.h"
#include "core/search/special_run.h"
#include "gui/export/t_frm_descom.h"
#include "gui/paint/override_cursor.h"
#include "gui/print/t_frm_imprim.h"
#include "gui/search/t_especial.h"
#include "gui/search/t_executar_especial.h"
#include "gui/search/t_status_form.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"

namespace vellumark::gui {
namespace {

constexpr const char* kCloseReportsQuestion =
    "A pesquisa especial fecha os relatórios abertos. Deseja continuar?";

// The refusal message is the catalog's special-search refusal text followed by the report's path.
std::string refusalTail(const std::string& path) {
    return catalog::kRefusedSpecialSearch + path;
}

}  // namespace

// The frame's side of a run: its report windows, the kept query, the export dialog.
class FrameSpecial::RunFront : public search::SpecialRunFront {
  public:
    // `context_` refers to the FrameSpecial's own context, so it is valid while that object lives;
    // a RunFront exists only inside runPeriods.
    explicit RunFront(FrameSpecial& special) : special_(special), context_(special.context_) {}

    void closeAllReports() override { special_.closeReports(); }

    common::Status openPeriod(const search::SpecialPeriod& period) override {
        // Cleared first, so that after a failed open searchPeriod finds no window and counts 0
        // hits rather than searching the previous period's report.
        window_.clear();
        if (special_.exportRun_ != nullptr) special_.exportRun_->setPeriod(period.name);
        common::Status opened =
            context_.openReport(common::pathFromOutside(period.dat), refusalTail(period.dat));
        if (!opened) {
            // A refusal goes back unchanged so the run can tell it apart; any other failure is
            // shown here and returned as kIo.
            if (opened.error().code == common::ErrorCode::kRefused) return opened;
            // As the window of a local open would, and the run repeats it on its way.
            context_.interaction.showMessage(opened.error().message);
            return common::makeError(common::ErrorCode::kIo, opened.error().message);
        }
        // QMdiArea lists sub-windows in creation order by default, so the one openReport just
        // added is the last.
        window_ = context_.reports.subWindowList().back();
        // The search's commands work on the active window.
        context_.reports.setActiveSubWindow(window_);
        return common::Ok{};
    }

    common::Result<std::int64_t> searchPeriod(const search::SpecialPeriod&) override {
        // `window_` is a QPointer, so a window closed in the meantime reads as null and the period
        // gives 0.
        auto* report = window_ ? qobject_cast<TEditForm*>(window_->widget()) : nullptr;
        if (report == nullptr) return std::int64_t{0};
        return context_.searchReport(*report);
    }

    // The status window shows every line at the end.
    void periodDone(const search::SpecialPeriod&, const std::string&) override {}

    void closeReport() override {
        if (window_) window_->close();
    }

    // For the first report, the export dialog runs modally with no target; exported() sets the
    // target and accepts the dialog, so a target afterwards means the user exported. Later reports
    // write to that target without a modal dialog.
    bool exportReport(bool firstReport) override {
        TFrmDescom& descom = context_.exportDialog();
        if (firstReport) {
            special_.exportTarget_.reset();
            context_.interaction.runModal(descom);
            return special_.exportTarget_.has_value();
        }
        if (!special_.exportTarget_) return false;
        descom.show();
        const bool written = descom.exportTo(*special_.exportTarget_);
        descom.close();
        return written;
    }

    // The first report's dialog settles the run's settings and printer; later reports print
    // with them.
    bool printReport(bool firstReport) override {
        TFrmImprim& imprim = context_.printDialog();
        if (!firstReport) {
            imprim.printWithCurrentSettings();
            return true;
        }
        // Set before the dialog runs, so closing it without accepting counts as a refusal even if
        // an earlier run accepted it.
        imprim.setResult(QDialog::Rejected);
        context_.interaction.runModal(imprim);
        if (imprim.result() != QDialog::Accepted) return false;
        imprim.setFirstReport(false);
        return true;
    }

    void finishRun(search::SpecialAction action) override {
        if (action != search::SpecialAction::kExport || special_.exportRun_ == nullptr) return;
        // The lambda limits the hourglass to finish(), so the cursor is back before any message
        // shows.
        common::Status finished = [this] {
            OverrideCursor hourglass;
            return special_.exportRun_->finish();
        }();
        if (!finished) {
            context_.interaction.showMessage(finished.error().message);
            return;
        }
        using exporting::ExportTarget;
        // An unset target also differs from both values, so only a Word or spreadsheet export
        // opens the written document and minimises the frame.
        if (special_.exportTarget_ != ExportTarget::kWord &&
            special_.exportTarget_ != ExportTarget::kSpreadsheet) {
            return;
        }
        context_.exportDialog().showDocument(special_.exportRun_->written());
        context_.window.showMinimized();
    }

  private:
    FrameSpecial& special_;
    const FrameSpecialContext& context_;
    QPointer<QMdiSubWindow> window_;
};

// The three windows have the frame window as parent, so Qt deletes them with it; the destructor
// owns nothing more.
FrameSpecial::FrameSpecial(FrameSpecialContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      especial_(new TEspecial({context_.interaction, context_.reportFolder}, &context_.window)),
      chooser_(new TExecutarEspecial(context_.interaction, &context_.window)),
      status_(new TStatusForm(&context_.window)) {
    // Makes the script window a separate top-level window although it has a parent.
    especial_->setWindowFlag(Qt::Window);
    connect(especial_, &TEspecial::executarClicked, this, &FrameSpecial::ExecutarClick);

    const FrameActions& a = context_.actions;
    for (QAction* command : {a.especial, a.toolEspecial})
        connect(command, &QAction::triggered, this, &FrameSpecial::Especial1Click);
    // Commands that start other work end a special search first.
    for (QAction* command : {a.abrir, a.toolAbrir, a.abrirAssistido, a.abrirRemoto, a.descompactar,
                             a.toolDescompactar, a.montarTemplate, a.toolTemplate, a.toolScript}) {
        connect(command, &QAction::triggered, this, &FrameSpecial::FechaEspecial);
    }
}

FrameSpecial::~FrameSpecial() = default;

void FrameSpecial::setMode(bool on) {
    // Asking for the current state does nothing and emits nothing. Holding the NoticeRoute routes
    // messages while the mode is on, and resetting it ends the routing.
    if (running() == on) return;
    if (on) {
        mode_.emplace(context_.interaction);
    } else {
        mode_.reset();
    }
    emit modeChanged(on);
}

void FrameSpecial::Especial1Click() {
    especial_->show();
    especial_->raise();
    especial_->activateWindow();
}

void FrameSpecial::AbreEspecial() {
    // An emptied period list keeps no action of an earlier run either.
    chooser_->clearPeriods();
    chooser_->resetAction();
    setMode(true);
    context_.exportDialog().setSpecialMode(true);
    context_.printDialog().setSpecialMode(true);
}

// The print dialog leaves special mode through endSpecialMode, not through a false flag.
void FrameSpecial::FechaEspecial() {
    setMode(false);
    context_.exportDialog().setSpecialMode(false);
    context_.printDialog().endSpecialMode();
}

void FrameSpecial::closeReports() {
    for (QMdiSubWindow* window : context_.reports.subWindowList()) window->close();
}

void FrameSpecial::ExecutarClick() {
    AbreEspecial();
    const std::vector<search::SpecialPeriod> periods = especial_->script().periods();
    QtInteraction& interaction = context_.interaction;
    if (periods.empty() || periods.front().dat.empty()) {
        interaction.showMessageBox(std::string(search::kNoSpecialScriptMessage));
        return;
    }
    // The user's own windows are not closed behind their back.
    if (!context_.reports.subWindowList().isEmpty() &&
        !interaction.askYesNo(kCloseReportsQuestion)) {
        FechaEspecial();
        return;
    }
    closeReports();
    // This opens only the first period's report, for composing the query; the run later opens one
    // window per period itself.
    const std::string& dat = periods.front().dat;
    common::Status opened = context_.openReport(common::pathFromOutside(dat), refusalTail(dat));
    // A refusal stops here without starting the query; other failures still go on to the query.
    if (!opened && opened.error().code == common::ErrorCode::kRefused) {
        interaction.showMessageBox(opened.error().message);
        return;
    }
    // A report that does not open says why; the query then finds no window to run on.
    if (!opened) interaction.showMessage(opened.error().message);
    // The whole run happens inside the easy-query command.
    context_.composeQuery();
    especial_->close();
}

void FrameSpecial::especialAccepted() {
    setMode(true);
    // A chooser that already holds periods is not shown again; otherwise it is filled with the
    // script's period names and run modally.
    if (chooser_->hasPeriods()) return;
    std::vector<std::string> names;
    for (const search::SpecialPeriod& period : especial_->script().periods())
        names.push_back(period.name);
    chooser_->setPeriods(names);
    chooser_->resetAction();
    context_.interaction.runModal(*chooser_);
}

void FrameSpecial::runPeriods() {
    const std::vector<search::SpecialPeriod> periods = especial_->script().periods();
    // The export state lives on this stack frame; `exportRun_` points to it only until the run
    // returns and is nulled before leaving, which exported() checks.
    exporting::ExportRunState exportRun;
    exportRun_ = &exportRun;
    exportTarget_.reset();
    TFrmDescom& descom = context_.exportDialog();
    descom.setRun(&exportRun);
    const QMetaObject::Connection heard =
        connect(&descom, &TFrmDescom::exported, this, &FrameSpecial::exported);
    // The chosen action and periods are read once, before the run begins.
    const search::SpecialChoice choice = chooser_->choice();
    const bool printing = choice.action == search::SpecialAction::kPrint;
    if (printing) {
        TFrmImprim& imprim = context_.printDialog();
        // The first report shows the print dialog, and no output is open until it does.
        imprim.setFirstReport(true);
        imprim.setOutputOpen(false);
        context_.beginPrintBatch();
    }
    RunFront front(*this);
    const search::SpecialRunResult result =
        search::runSpecialSearch(periods, choice, front, context_.interaction);
    disconnect(heard);
    descom.setRun(nullptr);
    exportRun_ = nullptr;
    if (printing) {
        // What the first dialog printed before "&Sair" goes out too.
        if (common::Status finished = context_.endPrintBatch(); !finished)
            context_.interaction.showMessage(finished.error().message);
    }
    // The status window shows only for a completed run, but the mode ends after every run.
    if (result.completed) {
        status_->setLines(result.statusLines);
        context_.interaction.runModal(*status_);
    }
    FechaEspecial();
}

void FrameSpecial::exported(exporting::ExportTarget target) {
    // Only the first report's export settles the run's target; a failed one leaves the
    // dialog up for another try.
    if (exportRun_ == nullptr || exportTarget_ || !exportRun_->outputOpen()) return;
    // Accepting closes the modal dialog that exportReport is running, which then sees the target
    // set.
    exportTarget_ = target;
    context_.exportDialog().accept();
}

}  // namespace vellumark::gui
