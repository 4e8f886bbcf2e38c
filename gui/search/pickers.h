#pragma once
// The easy query's three pickers: a grid shown modally that remembers the row the user
// clicks (0 when left without a click) and closes itself on that click.
#include <QDialog>
#include <QStringList>
#include <vector>

#include "core/store/def_chave.h"

class QTableWidget;

namespace vellumark::gui {

class PickerDialog : public QDialog {
    Q_OBJECT
  public:
    // `rows` are the cells of columns 1 on; column 0 numbers the rows from 1.
    PickerDialog(const QString& caption, const QStringList& headings,
                 const std::vector<QStringList>& rows, QWidget* parent = nullptr);

    // Empties the remembered row; done each time the picker is shown.
    void reset() { chosen_ = 0; }
    // The row clicked, from 1; 0 for none.
    int chosenRow() const { return chosen_; }
    // Column `column` (from 1) of row `row` (from 1).
    QString cell(int row, int column) const;
    QTableWidget& grid() const { return *grid_; }
    // Sizes the columns to their headings and cells and the window to the columns, so every
    // column shows whole without a horizontal scroll bar; done again after the rows change.
    void fitColumns();

  private:
    QTableWidget* grid_;
    int chosen_ = 0;
};

// `TSelCampo` "Seleção de Campo": Campo, Tipo, Col, Tam of each index field.
std::vector<QStringList> fieldPickerRows(const store::DefChave& defChave);
inline const QStringList kFieldPickerHeadings = {"Campo", "Tipo", "Col", "Tam"};
// `TFormOpera` "Seleção de Operadores": symbol and caption of the 18 operators.
std::vector<QStringList> operatorPickerRows();
// `TFormConec` "Seleção de Conectores": AND and OR.
std::vector<QStringList> connectorPickerRows();

}  // namespace vellumark::gui
