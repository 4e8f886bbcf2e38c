/*
 * Compares each column's width with its heading's size hint and widens only the narrower ones, so
 * wider columns keep their size.
 */
#include "gui/search/grid_headings.h"

#include <QHeaderView>
#include <QTableWidget>

namespace vellumark::gui {

void fitHeadings(QTableWidget& grid) {
    QHeaderView* header = grid.horizontalHeader();
    for (int column = 0; column < grid.columnCount(); ++column) {
        const int heading = header->sectionSizeHint(column);
        if (header->sectionSize(column) < heading) header->resizeSection(column, heading);
    }
}

}  // namespace vellumark::gui
