#pragma once
// `TExecutarEspecial`, "Executar Pesquisa Especial": the periods of the special-search script
// (item k is grid row k+1) and the three actions. A button needs at least one period chosen;
// it then records its action and closes the chooser. Closed any other way, no action is set.
#include <QDialog>
#include <string>
#include <vector>

#include "core/common/interaction.h"
#include "core/search/special_run.h"

class QListWidget;
class QPushButton;

namespace vellumark::gui {

class TExecutarEspecial : public QDialog {
    Q_OBJECT
  public:
    explicit TExecutarEspecial(common::Interaction& interaction, QWidget* parent = nullptr);

    // The period names (UTF-8), in grid order; nothing chosen.
    void setPeriods(const std::vector<std::string>& names);
    bool hasPeriods() const;
    void clearPeriods();
    // The chosen periods (positions from 0, in list order) and the action of the button
    // that closed the chooser; kNone until a button closes it.
    search::SpecialChoice choice() const;
    // Called before each showing: a chooser closed without a button runs no earlier action.
    void resetAction() { action_ = search::SpecialAction::kNone; }

  private:
    void choose(search::SpecialAction action);

    // The controls, each named as its object name.
    QListWidget* ListBox1;
    QPushButton* AbrirBut;
    QPushButton* ExportarBut;
    QPushButton* ImprimirBut;

    common::Interaction& interaction_;
    search::SpecialAction action_ = search::SpecialAction::kNone;
};

}  // namespace vellumark::gui
