#pragma once
// Grid headings that show whole.
class QTableWidget;

namespace vellumark::gui {

// Widens every column of `grid` that is narrower than its heading; wider ones stay.
void fitHeadings(QTableWidget& grid);

}  // namespace vellumark::gui
