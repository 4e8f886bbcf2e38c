#pragma once
// `TFrmDescom`, "Descompactar": the non-modal export dialog. It reads the scope, template and
// treatments from its controls, asks the person for the output name, runs the export on the
// active report and shows progress; "&Sair" stops it between pages and closes the dialog.
#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/common/interaction.h"
#include "core/export/export_engine.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vellumark::gui {

// What the dialog needs of the active report window at the moment a target is pressed.
struct ExportSource {
    store::ReportDocument* document = nullptr;
    std::int32_t currentPage = 1;
    exporting::HitList* hits = nullptr;  // null without search results
    bool hasBlockingRules = false;
    render::FieldBlocker blocker;
    render::FontSpec screenFont;
    std::filesystem::path workDirectory;
};

// What the dialog needs of the program around it.
struct ExportDialogContext {
    // Shows messages and answers the file choices; outlives the dialog.
    common::Interaction& interaction;
    // The active report window at the moment a target is pressed; nothing without one.
    std::function<std::optional<ExportSource>()> source;
    // Opens a finished document with the desktop's default application; false when none.
    std::function<bool(const std::filesystem::path&)> opener;
};

class TFrmDescom : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmDescom(ExportDialogContext context, QWidget* parent = nullptr);

    // The last export's result, for the frame and tests.
    const std::optional<exporting::ExportResult>& lastResult() const { return lastResult_; }
    bool running() const { return running_; }
    // Exports the active report to `target` as that target's button does; true when the
    // output was written.
    bool exportTo(exporting::ExportTarget target);
    // Opens a finished document or spreadsheet with the desktop, or says where it was written.
    void showDocument(const std::filesystem::path& written);
    // A new export starts on "A Página Atual".
    void resetScope();
    // The special search: only "A Pesquisa" (chosen) while on; off gives the other scopes back
    // and leaves none chosen.
    void setSpecialMode(bool on);
    // A run over several reports (the special search), null outside one: the first export
    // makes its output, later ones write to it without asking for a name, and the run
    // finishes and shows it.
    void setRun(exporting::ExportRunState* run) { run_ = run; }

  signals:
    // An export to `target` was written.
    void exported(exporting::ExportTarget target);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The request from the controls, after every refusal that comes before the output name
    // (field blocking, the template, the target and scope); false once one was shown.
    bool prepareRequest(const ExportSource& source, exporting::ExportTarget target,
                        exporting::ExportRequest& request);
    void SairButClick();
    std::optional<exporting::ExportScope> scopeFor(const ExportSource& source);

    // The controls, each named as its object name.
    QRadioButton* RadioPagAtu;
    QRadioButton* RadioPesq;
    QCheckBox* CheckPesq;
    QRadioButton* RadioPag;
    QRadioButton* RadioTudo;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* ArqTempl;
    QCheckBox* RemLinBran;
    QCheckBox* CheckOrig;
    QPushButton* ButtonArquivo;
    QPushButton* ButtonClipBoard;
    QPushButton* ButtonWord;
    QPushButton* ButtonExcel;
    QPushButton* ButtonPdf;
    QPushButton* SairBut;
    QProgressBar* ProgressBar1;
    QLineEdit* Edit3;
    ExportDialogContext context_;
    common::Interaction& interaction_;
    bool cancel_ = false;
    bool running_ = false;
    exporting::ExportRunState* run_ = nullptr;
    std::optional<exporting::ExportResult> lastResult_;
};

}  // namespace vellumark::gui
