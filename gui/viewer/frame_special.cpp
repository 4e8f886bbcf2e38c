#include "gui/viewer/frame_special.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include "core/catalog/access_control.h"
#include "core/common/paths.h"
#include "core/search/special_run.h"
#include "gui/export/t_frm_descom.h"
#include "gui/print/t_frm_imprim.h"
#include "gui/search/query_dlg.h"
#include "gui/search/t_especial.h"
#include "gui/search/t_executar_especial.h"
#include "gui/search/t_status_form.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_export.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/frame_print.h"
#include "gui/viewer/frame_search.h"
#include "gui/viewer/override_cursor.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {
namespace {

std::string refusalTail(const std::string& path) {
    return catalog::kRefusedSpecialSearch + path;
}

// Unchecks an exclusive radio button, which Qt allows only with its exclusivity lifted.
void uncheck(QRadioButton& radio) {
    QButtonGroup* group = radio.group();
    const bool autoExclusive = radio.autoExclusive();
    if (group != nullptr) group->setExclusive(false);
    radio.setAutoExclusive(false);
    radio.setChecked(false);
    radio.setAutoExclusive(autoExclusive);
    if (group != nullptr) group->setExclusive(true);
}

// The button of the export dialog that writes to `target`.
QPushButton* targetButton(TFrmDescom& descom, exporting::ExportTarget target) {
    switch (target) {
        case exporting::ExportTarget::kClipboard:
            return descom.ButtonClipBoard;
        case exporting::ExportTarget::kWord:
            return descom.ButtonWord;
        case exporting::ExportTarget::kSpreadsheet:
            return descom.ButtonExcel;
        case exporting::ExportTarget::kPdf:
            return descom.ButtonPdf;
        case exporting::ExportTarget::kTextFile:
            break;
    }
    return descom.ButtonArquivo;
}

bool exported(const TFrmDescom& descom) {
    return descom.lastResult() &&
           descom.lastResult()->outcome != exporting::ExportOutcome::kStopped;
}

}  // namespace

// The frame's side of a run: its report windows, the kept query, the export dialog.
class FrameSpecial::RunFront : public search::SpecialRunFront {
  public:
    explicit RunFront(FrameSpecial& special) : special_(special), frame_(special.frame_) {}

    void closeAllReports() override { special_.closeReports(); }

    common::Status openPeriod(const search::SpecialPeriod& period) override {
        window_.clear();
        if (special_.exportRun_ != nullptr) special_.exportRun_->setPeriod(period.name);
        const std::filesystem::path path = common::pathFromOutside(period.dat);
        common::Status opened = frame_.openReport(
            frame_.checkAccess(path), catalog::ReportSource::local(path), refusalTail(period.dat));
        if (!opened) {
            if (opened.error().code == common::ErrorCode::kRefused) return opened;
            // As the window of a local open would, and the run repeats it on its way.
            frame_.interaction().showMessage(opened.error().message);
            return common::makeError(common::ErrorCode::kIo, opened.error().message);
        }
        window_ = frame_.mdiArea().subWindowList().back();
        // The search's commands work on the active window.
        frame_.mdiArea().setActiveSubWindow(window_);
        return common::Ok{};
    }

    common::Result<std::int64_t> searchPeriod(const search::SpecialPeriod&) override {
        auto* report = window_ ? qobject_cast<TEditForm*>(window_->widget()) : nullptr;
        if (report == nullptr) return std::int64_t{0};
        FrameSearch& search = frame_.search();
        if (common::Status ran = search.runKeptQuery(*report); !ran) return ran.error();
        search.RepetePesquisaClick();
        return std::int64_t{report->searchHits().Ocorre};
    }

    // The status window shows every line at the end.
    void periodDone(const search::SpecialPeriod&, const std::string&) override {}

    void closeReport() override {
        if (window_) window_->close();
    }

    bool exportReport(bool firstReport) override {
        TFrmDescom& descom = frame_.exportCommands().descom();
        if (firstReport) {
            special_.exportTarget_.reset();
            frame_.interaction().runModal(descom);
            return special_.exportTarget_.has_value();
        }
        if (!special_.exportTarget_) return false;
        descom.show();
        targetButton(descom, *special_.exportTarget_)->click();
        descom.close();
        return exported(descom);
    }

    // The first report's dialog settles the run's settings and printer; later reports print
    // with them.
    bool printReport(bool firstReport) override {
        TFrmImprim& imprim = frame_.printCommands().imprim();
        if (!firstReport) {
            imprim.printWithCurrentSettings();
            return true;
        }
        imprim.setResult(QDialog::Rejected);
        frame_.interaction().runModal(imprim);
        if (imprim.result() != QDialog::Accepted) return false;
        imprim.setFirstReport(false);
        return true;
    }

    void finishRun(search::SpecialAction action) override {
        if (action != search::SpecialAction::kExport || special_.exportRun_ == nullptr) return;
        QtInteraction& interaction = frame_.interaction();
        common::Status finished = [this] {
            OverrideCursor hourglass;
            return special_.exportRun_->finish();
        }();
        if (!finished) {
            interaction.showMessage(finished.error().message);
            return;
        }
        using exporting::ExportTarget;
        if (special_.exportTarget_ != ExportTarget::kWord &&
            special_.exportTarget_ != ExportTarget::kSpreadsheet) {
            return;
        }
        frame_.exportCommands().descom().showDocument(special_.exportRun_->written());
        frame_.showMinimized();
    }

  private:
    FrameSpecial& special_;
    TFrameForm& frame_;
    QPointer<QMdiSubWindow> window_;
};

FrameSpecial::FrameSpecial(TFrameForm& frame)
    : QObject(&frame),
      frame_(frame),
      especial_(new TEspecial(frame.interaction(), &frame)),
      chooser_(new TExecutarEspecial(frame.interaction(), &frame)),
      status_(new TStatusForm(&frame)) {
    especial_->setWindowFlag(Qt::Window);
    especial_->setReportFolder([this] { return frame_.reportDialogDirectory(); });
    connect(especial_, &TEspecial::executarClicked, this, &FrameSpecial::ExecutarClick);

    TQueryDlg& query = frame.search().queryDialog();
    query.OkEspBtn().setEnabled(false);
    query.especialAccepted = [this] { especialAccepted(); };

    TFrmDescom& descom = frame.exportCommands().descom();
    using exporting::ExportTarget;
    for (ExportTarget target :
         {ExportTarget::kTextFile, ExportTarget::kClipboard, ExportTarget::kWord,
          ExportTarget::kSpreadsheet, ExportTarget::kPdf}) {
        // Connected after the dialog's own handler: the export has run when this is called.
        connect(targetButton(descom, target), &QPushButton::clicked, this,
                [this, target] { exportPressed(target); });
    }
    const FrameActions& a = frame.actions();
    for (QAction* command : {a.especial, a.toolEspecial})
        connect(command, &QAction::triggered, this, &FrameSpecial::Especial1Click);
    // Commands that start other work end a special search first.
    for (QAction* command : {a.abrir, a.toolAbrir, a.abrirAssistido, a.abrirRemoto, a.descompactar,
                             a.toolDescompactar, a.montarTemplate, a.toolTemplate, a.toolScript}) {
        connect(command, &QAction::triggered, this, &FrameSpecial::FechaEspecial);
    }
    // Before the print dialog shows, which a connection to the command would come after.
    connect(&frame.printCommands(), &FramePrint::printStarting, this, &FrameSpecial::FechaEspecial);
}

bool FrameSpecial::running() const {
    return frame_.interaction().noticeMode();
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
    frame_.interaction().setNoticeMode(true);
    frame_.search().queryDialog().OkEspBtn().setEnabled(true);
    TFrmDescom& descom = frame_.exportCommands().descom();
    for (QWidget* other :
         {static_cast<QWidget*>(descom.RadioPagAtu), static_cast<QWidget*>(descom.RadioPag),
          static_cast<QWidget*>(descom.RadioTudo), static_cast<QWidget*>(descom.Edit1),
          static_cast<QWidget*>(descom.Edit2)}) {
        other->setEnabled(false);
    }
    descom.RadioPesq->setChecked(true);
    frame_.printCommands().imprim().setSpecialMode(true);
}

void FrameSpecial::FechaEspecial() {
    frame_.interaction().setNoticeMode(false);
    TFrmDescom& descom = frame_.exportCommands().descom();
    for (QWidget* other :
         {static_cast<QWidget*>(descom.RadioPagAtu), static_cast<QWidget*>(descom.RadioPag),
          static_cast<QWidget*>(descom.RadioTudo), static_cast<QWidget*>(descom.Edit1),
          static_cast<QWidget*>(descom.Edit2)}) {
        other->setEnabled(true);
    }
    uncheck(*descom.RadioPesq);
    TFrmImprim& imprim = frame_.printCommands().imprim();
    imprim.setSpecialMode(false);
    uncheck(*imprim.ImpriPesqRdBut);
}

void FrameSpecial::closeReports() {
    for (QMdiSubWindow* window : frame_.mdiArea().subWindowList()) window->close();
}

void FrameSpecial::ExecutarClick() {
    AbreEspecial();
    const std::vector<search::SpecialPeriod> periods = especial_->script().periods();
    QtInteraction& interaction = frame_.interaction();
    if (periods.empty() || periods.front().dat.empty()) {
        interaction.showMessageBox(std::string(search::kNoSpecialScriptMessage));
        return;
    }
    closeReports();
    const std::string& dat = periods.front().dat;
    const std::filesystem::path report = common::pathFromOutside(dat);
    common::Status opened = frame_.openReport(
        frame_.checkAccess(report), catalog::ReportSource::local(report), refusalTail(dat));
    if (!opened && opened.error().code == common::ErrorCode::kRefused) {
        interaction.showMessageBox(opened.error().message);
        return;
    }
    // A report that does not open says why; the query then finds no window to run on.
    if (!opened) interaction.showMessage(opened.error().message);
    // The whole run happens inside the easy-query command.
    frame_.search().AbreQueryFacilClick();
    especial_->close();
}

void FrameSpecial::especialAccepted() {
    frame_.interaction().setNoticeMode(true);
    if (chooser_->hasPeriods()) return;
    std::vector<std::string> names;
    for (const search::SpecialPeriod& period : especial_->script().periods())
        names.push_back(period.name);
    chooser_->setPeriods(names);
    chooser_->resetAction();
    frame_.interaction().runModal(*chooser_);
}

void FrameSpecial::runPeriods() {
    const std::vector<search::SpecialPeriod> periods = especial_->script().periods();
    exporting::ExportRunState exportRun;
    exportRun_ = &exportRun;
    exportTarget_.reset();
    TFrmDescom& descom = frame_.exportCommands().descom();
    descom.run = &exportRun;
    const search::SpecialChoice choice = chooser_->choice();
    const bool printing = choice.action == search::SpecialAction::kPrint;
    FramePrint& print = frame_.printCommands();
    if (printing) {
        print.imprim().setFirstReport(true);
        print.imprim().setOutputOpen(false);
        print.beginBatch();
    }
    RunFront front(*this);
    const search::SpecialRunResult result =
        search::runSpecialSearch(periods, choice, front, frame_.interaction());
    descom.run = nullptr;
    exportRun_ = nullptr;
    if (printing) {
        // What the first dialog printed before "&Sair" goes out too.
        if (common::Status finished = print.endBatch(); !finished)
            frame_.interaction().showMessage(finished.error().message);
    }
    if (result.completed) {
        status_->setLines(result.statusLines);
        frame_.interaction().runModal(*status_);
    }
    FechaEspecial();
}

void FrameSpecial::exportPressed(exporting::ExportTarget target) {
    // Only the first report's export settles the run's target; a failed one leaves the
    // dialog up for another try.
    if (exportRun_ == nullptr || exportTarget_) return;
    TFrmDescom& descom = frame_.exportCommands().descom();
    if (!exported(descom) || !exportRun_->outputOpen()) return;
    exportTarget_ = target;
    descom.done(QDialog::Accepted);
}

}  // namespace vellumark::gui
