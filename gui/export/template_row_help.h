#pragma once
// What the template editor's help window says about each of the 15 template rows.
#include <QList>
#include <QStringList>

namespace vellumark::gui {

// The help windows of template row `row` (from 1), shown one after the other; none for a
// row without help.
QList<QStringList> templateRowHelp(int row);

}  // namespace vellumark::gui
