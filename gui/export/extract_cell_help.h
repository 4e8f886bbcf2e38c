#pragma once
// What the extractor's help window says about a column of the field grid or of the field-rule
// grid, shown one window after the other.
#include <QList>
#include <QStringList>

namespace vellumark::gui {

// `column` as the grids number them: fields 1 to 10, field rules 1 to 3; none elsewhere.
QList<QStringList> extractFieldColumnHelp(int column);
QList<QStringList> extractFieldRuleColumnHelp(int column);

}  // namespace vellumark::gui
