#pragma once
// Grid cells edited in a line editor that keeps to its cell. Qt's own editor for text widens
// as the text grows and covers the cells beside it; a long path typed into a cell scrolls
// inside the cell instead.
#include <QStyledItemDelegate>

namespace vellumark::gui {

class CellLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

}  // namespace vellumark::gui
