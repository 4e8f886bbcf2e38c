#pragma once
// `TFrmImprim`, "Imprimir": the print dialog. Its controls choose the scope (current page,
// search hits, a page range, the whole report), the mode (drawn page, page image with its
// drawings, text) and whether each page's note is printed; the controls follow one another
// by the report system's rules, on clicks and on changes made in code alike.
//
// "&Imprimir" asks the frame for a `PrintJob` over the active report window and runs the print
// engine on it, inside the press: the progress bar and the page box follow the pages, and a
// press of "&Sair" between pages stops it. The dialog closes when the print returns.
//
// Run flags shared with a batch run: `cancelRequested` (set by "&Sair", cleared when a print
// starts), `firstReport` and `outputOpen` (the printer was chosen for this run; the search
// scope asks for it only while this is clear).
//
// Special-search runs: `setSpecialMode(true)` leaves only "Imprimir Pesquisa" (checked);
// `setSpecialMode(false)` gives the other scopes back; `endSpecialMode()` does too and leaves
// no scope chosen, as a special search that ends leaves the dialog. For the later reports of such a
// run, `printWithCurrentSettings()` presses "&Imprimir" with the controls as the first report left
// them, without showing the dialog.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/common/interaction.h"
#include "core/print/print_engine.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vellumark::gui {

// One print over the report window the frame chose: the engine's context, filled from the
// window, and the device and search results it refers to, kept for the print.
class PrintJob {
  public:
    virtual ~PrintJob() = default;
    virtual print::PrintContext& context() = 0;
    // The page the window shows.
    virtual std::int32_t currentPage() const = 0;
};

class TFrmImprim : public QDialog {
    Q_OBJECT
  public:
    // Makes the job of a press of "&Imprimir", talking through `interaction` (the dialog's
    // own, with its progress bar and "&Sair"); null when there is no report to print.
    using JobMaker = std::function<std::unique_ptr<PrintJob>(common::Interaction& interaction)>;

    // `interaction` outlives the dialog; every message goes through it.
    TFrmImprim(common::Interaction& interaction, JobMaker jobMaker, QWidget* parent = nullptr);

    // A new print starts on "Imprimir a Página Atual".
    void resetScope();
    void setSpecialMode(bool on);
    void endSpecialMode();
    bool specialMode() const { return special_; }
    void printWithCurrentSettings() { ImprButClick(); }

    bool cancelRequested() const { return cancel_; }
    bool firstReport() const { return firstReport_; }
    void setFirstReport(bool first) { firstReport_ = first; }
    bool outputOpen() const { return runState_.printerChosen; }
    void setOutputOpen(bool open) { runState_.printerChosen = open; }
    // True while a print runs inside the press of "&Imprimir".
    bool printing() const { return printing_; }
    // The last print's result, for the frame and tests.
    const std::optional<print::PrintResult>& lastResult() const { return lastResult_; }

  private:
    void ImpriTudoRdButClick();
    void ImpriPesqRdButClick();
    void ImpriRangeRdButClick();
    void ApenasLinhasComPesquisaCheckBoxClick();
    void ImpGraphRadioButtonClick();
    void Edit1Change();
    void SairButClick();
    void ImprButClick();
    print::PrintRequest requestFor(std::int32_t currentPage) const;
    void clearEdits();

    // The controls, each named as its object name.
    QRadioButton* ImpriAtuRdBut;
    QRadioButton* ImpriPesqRdBut;
    QCheckBox* ApenasLinhasComPesquisaCheckBox;
    QRadioButton* ImpriRangeRdBut;
    QRadioButton* ImpriTudoRdBut;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QRadioButton* ImpGraphRadioButton;
    QRadioButton* ImpGraphAnotRadioButton;
    QRadioButton* ImpTextRadioButton;
    QCheckBox* InclAntTxtCheckBox;
    QPushButton* ImprBut;
    QPushButton* SairBut;
    QProgressBar* ProgressBar1;
    QLineEdit* Edit3;
    common::Interaction& interaction_;
    JobMaker jobMaker_;
    bool special_ = false;
    bool cancel_ = false;
    bool firstReport_ = false;
    print::PrintRunState runState_;
    bool printing_ = false;
    std::optional<print::PrintResult> lastResult_;
};

}  // namespace vellumark::gui
