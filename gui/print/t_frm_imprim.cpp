/*
 * The print dialog. The constructor lays out the scope box, the mode box, the notes box, the
 * progress row and the buttons. It ties each control's rule to its change signal, so rules chain
 * through changes made in code. requestFor turns the checked controls into a PrintRequest.
 * ImprButClick asks jobMaker_ for a job and runs print::runPrint inside the press, using the
 * shared runState_ and cancel_ flag. The dialog is then accepted unless "&Sair" rejected it.
 */
#include "gui/print/t_frm_imprim.h"

#include "gui/paint/dialog_interaction.h"
#include "gui/paint/radio_button.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdint>
#include <utility>

namespace vellumark::gui {

TFrmImprim::TFrmImprim(common::Interaction& interaction, JobMaker jobMaker, QWidget* parent)
    : QDialog(parent), interaction_(interaction), jobMaker_(std::move(jobMaker)) {
    setWindowTitle("Imprimir");

    // The four scope buttons share scopeBox, so their auto-exclusivity covers only one another and
    // not the mode buttons.
    auto* scopeBox = new QGroupBox(QStringLiteral("Páginas"), this);
    ImpriAtuRdBut = new QRadioButton("Imprimir a Página Atual", scopeBox);
    ImpriPesqRdBut = new QRadioButton("Imprimir Pesquisa", scopeBox);
    ApenasLinhasComPesquisaCheckBox = new QCheckBox("Apenas as Linhas com Pesquisa", scopeBox);
    ImpriRangeRdBut = new QRadioButton("Imprimir Páginas de", scopeBox);
    ImpriTudoRdBut = new QRadioButton("Imprimir todo o Relatório", scopeBox);
    Edit1 = new QLineEdit(scopeBox);
    Edit2 = new QLineEdit(scopeBox);
    auto* scopeLayout = new QGridLayout(scopeBox);
    scopeLayout->addWidget(ImpriAtuRdBut, 0, 0, 1, 4);
    scopeLayout->addWidget(ImpriPesqRdBut, 1, 0);
    scopeLayout->addWidget(ApenasLinhasComPesquisaCheckBox, 1, 1, 1, 3);
    scopeLayout->addWidget(ImpriRangeRdBut, 2, 0);
    scopeLayout->addWidget(Edit1, 2, 1);
    auto* until = new QLabel("Até", scopeBox);
    until->setBuddy(Edit2);
    // Edit1 has no label of its own, so the range button's text names it.
    Edit1->setAccessibleName(ImpriRangeRdBut->text());
    scopeLayout->addWidget(until, 2, 2);
    scopeLayout->addWidget(Edit2, 2, 3);
    scopeLayout->addWidget(ImpriTudoRdBut, 3, 0, 1, 4);

    // The modes sit on a panel of their own, so exactly one of them is checked.
    auto* modeBox = new QGroupBox(QStringLiteral("Modo de Impressão"), this);
    ImpGraphRadioButton = new QRadioButton("Impressão Gráfica", modeBox);
    ImpGraphAnotRadioButton = new QRadioButton("Impressão Gráfica com anotações gráficas", modeBox);
    ImpTextRadioButton = new QRadioButton("Impressão Texto", modeBox);
    ImpGraphRadioButton->setChecked(true);
    auto* modeLayout = new QVBoxLayout(modeBox);
    for (QRadioButton* mode : {ImpGraphRadioButton, ImpGraphAnotRadioButton, ImpTextRadioButton})
        modeLayout->addWidget(mode);
    InclAntTxtCheckBox = new QCheckBox("Com as anotações de texto", this);

    ImprBut = new QPushButton("&Imprimir", this);
    ImprBut->setDefault(true);
    SairBut = new QPushButton("&Sair", this);
    ProgressBar1 = new QProgressBar(this);
    // A range of 0..1 at value 0 shows an empty bar, whereas 0..0 would show a busy indicator.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Edit3 = new QLineEdit(this);
    Edit3->setReadOnly(true);
    Edit3->setMaximumWidth(80);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ImprBut);
    buttons->addWidget(SairBut);
    auto* progress = new QHBoxLayout;
    auto* progressLabel = new QLabel(QStringLiteral("Progresso:"), this);
    progressLabel->setBuddy(ProgressBar1);
    progress->addWidget(progressLabel);
    progress->addWidget(ProgressBar1, 1);
    auto* pageLabel = new QLabel(QStringLiteral("Página:"), this);
    pageLabel->setBuddy(Edit3);
    progress->addWidget(pageLabel);
    progress->addWidget(Edit3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scopeBox);
    layout->addWidget(modeBox);
    layout->addWidget(InclAntTxtCheckBox);
    layout->addLayout(progress);
    layout->addLayout(buttons);

    // The rules run on changes made in code too: one control's rule may check another, whose
    // rule then runs in turn.
    auto whenChecked = [this](QRadioButton* radio, void (TFrmImprim::*rule)()) {
        connect(radio, &QRadioButton::toggled, this, [this, rule](bool on) {
            if (on) (this->*rule)();
        });
    };
    // The current page and the whole report share one rule: no page range and no hit-line filter.
    whenChecked(ImpriAtuRdBut, &TFrmImprim::ImpriTudoRdButClick);
    whenChecked(ImpriTudoRdBut, &TFrmImprim::ImpriTudoRdButClick);
    whenChecked(ImpriPesqRdBut, &TFrmImprim::ImpriPesqRdButClick);
    whenChecked(ImpriRangeRdBut, &TFrmImprim::ImpriRangeRdButClick);
    // Both graphic modes share one rule. ImpTextRadioButton has none, so choosing text mode
    // changes nothing else.
    whenChecked(ImpGraphRadioButton, &TFrmImprim::ImpGraphRadioButtonClick);
    whenChecked(ImpGraphAnotRadioButton, &TFrmImprim::ImpGraphRadioButtonClick);
    connect(ApenasLinhasComPesquisaCheckBox, &QCheckBox::toggled, this,
            &TFrmImprim::ApenasLinhasComPesquisaCheckBoxClick);
    // Turning the notes box on or off runs the same rule, keeping notes and hit lines only apart.
    connect(InclAntTxtCheckBox, &QCheckBox::toggled, this, &TFrmImprim::ImpGraphRadioButtonClick);
    // Typing in either edit runs Edit1Change, but only Edit1's text decides the scope.
    for (QLineEdit* edit : {Edit1, Edit2})
        connect(edit, &QLineEdit::textChanged, this, &TFrmImprim::Edit1Change);
    connect(SairBut, &QPushButton::clicked, this, &TFrmImprim::SairButClick);
    const std::pair<QWidget*, const char*> named[] = {
        {ImpriAtuRdBut, "ImpriAtuRdBut"},
        {ImpriPesqRdBut, "ImpriPesqRdBut"},
        {ApenasLinhasComPesquisaCheckBox, "ApenasLinhasComPesquisaCheckBox"},
        {ImpriRangeRdBut, "ImpriRangeRdBut"},
        {ImpriTudoRdBut, "ImpriTudoRdBut"},
        {Edit1, "Edit1"},
        {Edit2, "Edit2"},
        {ImpGraphRadioButton, "ImpGraphRadioButton"},
        {ImpGraphAnotRadioButton, "ImpGraphAnotRadioButton"},
        {ImpTextRadioButton, "ImpTextRadioButton"},
        {InclAntTxtCheckBox, "InclAntTxtCheckBox"},
        {ImprBut, "ImprBut"},
        {SairBut, "SairBut"},
        {ProgressBar1, "ProgressBar1"},
        {Edit3, "Edit3"}};
    // Each control's object name equals its member name.
    for (const auto& [widget, name] : named) widget->setObjectName(QString::fromLatin1(name));
    connect(ImprBut, &QPushButton::clicked, this, &TFrmImprim::ImprButClick);

    // Checked last, after every connection, so its rule runs: the edits are cleared and the
    // hit-line box is unchecked.
    ImpriAtuRdBut->setChecked(true);
}

// Clearing emits textChanged and so runs Edit1Change; with Edit1 empty, that checks nothing.
void TFrmImprim::clearEdits() {
    Edit1->clear();
    Edit2->clear();
}

void TFrmImprim::ImpriTudoRdButClick() {
    clearEdits();
    ApenasLinhasComPesquisaCheckBox->setChecked(false);
}

// The search scope keeps the hit-line box as it is, while page range edits are dropped.
void TFrmImprim::ImpriPesqRdButClick() {
    clearEdits();
}

void TFrmImprim::ImpriRangeRdButClick() {
    ApenasLinhasComPesquisaCheckBox->setChecked(false);
}

// Acts only when the box is checked. Checking the search scope runs ImpriPesqRdButClick, which
// clears the edits again. Unchecking the notes box runs ImpGraphRadioButtonClick, which then finds
// notes off and does nothing.
void TFrmImprim::ApenasLinhasComPesquisaCheckBoxClick() {
    if (!ApenasLinhasComPesquisaCheckBox->isChecked()) return;
    clearEdits();
    ImpriPesqRdBut->setChecked(true);
    ImpTextRadioButton->setChecked(true);
    InclAntTxtCheckBox->setChecked(false);
}

void TFrmImprim::ImpGraphRadioButtonClick() {
    // Notes and hit lines only never stay on together. Turning notes on, e.g. after the hit-line
    // box was checked, unchecks it.
    if (InclAntTxtCheckBox->isChecked()) ApenasLinhasComPesquisaCheckBox->setChecked(false);
}

void TFrmImprim::Edit1Change() {
    // A non-empty first page selects the range scope, whose rule then unchecks the hit-line box.
    if (!Edit1->text().isEmpty()) ImpriRangeRdBut->setChecked(true);
}

void TFrmImprim::setSpecialMode(bool on) {
    special_ = on;
    for (QWidget* control :
         {static_cast<QWidget*>(ImpriAtuRdBut), static_cast<QWidget*>(ImpriRangeRdBut),
          static_cast<QWidget*>(ImpriTudoRdBut), static_cast<QWidget*>(Edit1),
          static_cast<QWidget*>(Edit2)}) {
        control->setEnabled(!on);
    }
    // The search scope is checked only when turning on; turning off leaves whatever is checked.
    if (on) ImpriPesqRdBut->setChecked(true);
}

void TFrmImprim::resetScope() {
    ImpriAtuRdBut->setChecked(true);
}

void TFrmImprim::endSpecialMode() {
    setSpecialMode(false);
    // Unchecks the search scope, which was the only one left enabled, so no scope is checked and
    // requestFor sets none.
    uncheck(*ImpriPesqRdBut);
}

void TFrmImprim::SairButClick() {
    // cancel_ is the flag handed to DialogInteraction in ImprButClick, so a press during a print
    // is seen by the running print.
    cancel_ = true;
    reject();
}

// When the current page, the graphic mode, or no scope is checked, the request keeps
// PrintRequest's own scope and mode. The page edits are passed as typed, in UTF-8.
print::PrintRequest TFrmImprim::requestFor(std::int32_t currentPage) const {
    print::PrintRequest request;
    request.currentPage = currentPage;
    if (ImpriPesqRdBut->isChecked()) {
        request.scope = print::PrintScope::kSearch;
    } else if (ImpriRangeRdBut->isChecked()) {
        request.scope = print::PrintScope::kRange;
    } else if (ImpriTudoRdBut->isChecked()) {
        request.scope = print::PrintScope::kAll;
    }
    if (ImpGraphAnotRadioButton->isChecked()) {
        request.mode = print::PrintMode::kImage;
    } else if (ImpTextRadioButton->isChecked()) {
        request.mode = print::PrintMode::kText;
    }
    request.onlyHitLines = ApenasLinhasComPesquisaCheckBox->isChecked();
    request.notes = InclAntTxtCheckBox->isChecked();
    request.firstPage = Edit1->text().toStdString();
    request.lastPage = Edit2->text().toStdString();
    return request;
}

void TFrmImprim::ImprButClick() {
    // A second press while the print runs inside this handler returns at once.
    if (printing_) return;
    // Cleared so that an earlier "&Sair" does not stop this print.
    cancel_ = false;
    DialogInteraction talk(interaction_, *ProgressBar1, cancel_);
    // A null job prints nothing, but the dialog is still accepted below.
    if (std::unique_ptr<PrintJob> job = jobMaker_(talk)) {
        print::PrintContext& context = job->context();
        // runState_ lives across prints, so printerChosen set by one print carries into the next.
        context.runState = &runState_;
        context.showPage = [this](std::int32_t page) { Edit3->setText(QString::number(page)); };
        printing_ = true;
        lastResult_ = print::runPrint(context, requestFor(job->currentPage()));
        printing_ = false;
        Edit3->clear();
        // An empty bar, not a busy one.
        ProgressBar1->setRange(0, 1);
        ProgressBar1->setValue(0);
    }
    // The press closes the dialog whatever the print did, unless "&Sair" closed it already.
    if (!cancel_) accept();
}

}  // namespace vellumark::gui
