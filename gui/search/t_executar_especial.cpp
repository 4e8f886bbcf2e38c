/*
 * Builds the modal period chooser and turns a button press into a recorded action. Each of the
 * three buttons goes through choose. choose refuses with a message box while no row is selected;
 * otherwise it stores the button's action and accepts the dialog. After exec returns, choice
 * reports action_ together with the selected row positions.
 */
#include "gui/search/t_executar_especial.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumark::gui {

TExecutarEspecial::TExecutarEspecial(common::Interaction& interaction, QWidget* parent)
    : QDialog(parent),
      ListBox1(new QListWidget(this)),
      AbrirBut(new QPushButton("Abrir", this)),
      ExportarBut(new QPushButton("Exportar", this)),
      ImprimirBut(new QPushButton("Imprimir", this)),
      interaction_(interaction) {
    setWindowTitle("Executar Pesquisa Especial");
    setModal(true);
    ListBox1->setObjectName("ListBox1");
    AbrirBut->setObjectName("AbrirBut");
    ExportarBut->setObjectName("ExportarBut");
    ImprimirBut->setObjectName("ImprimirBut");
    // Several periods can be picked at once with Shift or Ctrl, and choice reports every selected
    // row.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AbrirBut, ExportarBut, ImprimirBut}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("Selecione o período:"), this));
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    connect(AbrirBut, &QPushButton::clicked, this,
            [this] { choose(search::SpecialAction::kOpen); });
    connect(ExportarBut, &QPushButton::clicked, this,
            [this] { choose(search::SpecialAction::kExport); });
    connect(ImprimirBut, &QPushButton::clicked, this,
            [this] { choose(search::SpecialAction::kPrint); });
}

void TExecutarEspecial::setPeriods(const std::vector<std::string>& names) {
    ListBox1->clear();
    for (const std::string& name : names) ListBox1->addItem(QString::fromStdString(name));
}

bool TExecutarEspecial::hasPeriods() const {
    return ListBox1->count() > 0;
}

void TExecutarEspecial::clearPeriods() {
    ListBox1->clear();
}

search::SpecialChoice TExecutarEspecial::choice() const {
    search::SpecialChoice chosen;
    chosen.action = action_;
    // Every row is walked in order, so positions come out sorted: selecting rows 3 then 0 gives
    // {0, 3}.
    for (int k = 0; k < ListBox1->count(); ++k) {
        if (ListBox1->item(k)->isSelected()) chosen.selected.push_back(static_cast<std::size_t>(k));
    }
    return chosen;
}

void TExecutarEspecial::choose(search::SpecialAction action) {
    // With nothing selected the dialog stays open and action_ keeps whatever value it had.
    if (ListBox1->selectedItems().isEmpty()) {
        interaction_.showMessageBox(std::string(search::kNoPeriodSelectedMessage));
        return;
    }
    // The action is stored before accept so that choice, read after exec returns, sees it.
    action_ = action;
    accept();
}

}  // namespace vellumark::gui
