/*
 * Gives grid cells a frameless QLineEdit as editor, which the view sizes to the cell so typed text
 * scrolls inside it.
 */
#include "gui/search/cell_line_delegate.h"

#include <QLineEdit>

namespace vellumark::gui {

QWidget* CellLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    return editor;
}

}  // namespace vellumark::gui
