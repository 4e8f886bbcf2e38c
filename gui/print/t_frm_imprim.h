#pragma once
// `TFrmImprim`, "Imprimir": the print dialog. Its controls choose the scope (current page,
// search hits, a page range, the whole report), the mode (drawn page, page image with its
// drawings, text) and whether each page's note is printed; the controls follow one another
// by the report system's rules, on clicks and on changes made in code alike.
//
// Run flags shared with a batch run: `cancelRequested` (set by "&Sair", cleared when a print
// starts), `firstReport` and `outputOpen` (the printer was chosen for this run; the search
// scope asks for it only while this is clear).
//
// Special-search runs: `setSpecialMode(true)` leaves only "Imprimir Pesquisa" (checked);
// `setSpecialMode(false)` gives the other scopes back. For the later reports of such a run,
// `printWithCurrentSettings()` presses "&Imprimir" with the controls as the first report left
// them, without showing the dialog.
#include <QDialog>

#include "core/common/interaction.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vellumark::gui {

class TFrmImprim : public QDialog {
    Q_OBJECT
  public:
    // `interaction` outlives the dialog; every message goes through it.
    explicit TFrmImprim(common::Interaction& interaction, QWidget* parent = nullptr);

    void setSpecialMode(bool on);
    bool specialMode() const { return special_; }

    bool cancelRequested() const { return cancel_; }
    bool firstReport() const { return firstReport_; }
    void setFirstReport(bool first) { firstReport_ = first; }
    bool outputOpen() const { return outputOpen_; }
    void setOutputOpen(bool open) { outputOpen_ = open; }
    // True while a print runs inside the press of "&Imprimir".
    bool printing() const { return printing_; }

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

  private:
    void ImpriTudoRdButClick();
    void ImpriPesqRdButClick();
    void ImpriRangeRdButClick();
    void ApenasLinhasComPesquisaCheckBoxClick();
    void ImpGraphRadioButtonClick();
    void Edit1Change();
    void SairButClick();
    void clearEdits();

    common::Interaction& interaction_;
    bool special_ = false;
    bool cancel_ = false;
    bool firstReport_ = false;
    bool outputOpen_ = false;
    bool printing_ = false;
};

}  // namespace vellumark::gui
