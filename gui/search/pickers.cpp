/*
 * Provides a read-only grid dialog that returns the 1-based row the user clicks, along with
 * builders for its rows: the fields of a DefChave, the operator list and the connector list. Rows
 * are numbered from 1 in the vertical header. The dialog sizes itself to fit the columns' contents
 * and accepts on the first click.
 */
#include "gui/search/pickers.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/common/cp1252.h"
#include "core/search/easy_query.h"

namespace vellumark::gui {

PickerDialog::PickerDialog(const QString& caption, const QStringList& headings,
                           const std::vector<QStringList>& rows, QWidget* parent)
    : QDialog(parent),
      grid_(new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headings.size()),
                             this)) {
    setWindowTitle(caption);
    grid_->setHorizontalHeaderLabels(headings);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        grid_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        // Cells beyond the number of headings are dropped; short rows leave the remaining cells
        // empty.
        for (int c = 0; c < rows[static_cast<std::size_t>(r)].size() && c < headings.size(); ++c) {
            grid_->setItem(r, c, new QTableWidgetItem(rows[static_cast<std::size_t>(r)][c]));
        }
    }
    grid_->horizontalHeader()->setStretchLastSection(true);
    // No horizontal scroll bar; fitColumns makes the grid wide enough for every column instead.
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    fitColumns();
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
        // chosen_ is 1-based to match the row numbers shown; a single click both chooses and
        // closes.
        chosen_ = row + 1;
        accept();
    });
}

void PickerDialog::fitColumns() {
    // The last column stretches, so it is measured alone, not as the stretch left it.
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->resizeColumnsToContents();
    // Minimum width = row-number header + both frame edges + every column + the scroll bar.
    // Example: header 30, frame 1, columns 120 and 80, bar 17 give 249.
    int width = grid_->verticalHeader()->sizeHint().width() + 2 * grid_->frameWidth();
    for (int c = 0; c < grid_->columnCount(); ++c) width += grid_->columnWidth(c);
    // Room for the vertical scroll bar, which a long field list needs.
    width += grid_->verticalScrollBar()->sizeHint().width();
    // Stretch comes back on, so widening the dialog widens only the last column.
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumWidth(width);
    adjustSize();
}

QString PickerDialog::cell(int row, int column) const {
    // Row and column are 1-based; an empty cell or a position outside the grid gives an empty
    // string.
    const QTableWidgetItem* item = grid_->item(row - 1, column - 1);
    return item != nullptr ? item->text() : QString();
}

std::vector<QStringList> fieldPickerRows(const store::DefChave& defChave) {
    auto text = [&](std::size_t row, std::size_t column) {
        // Each cell's CP1252 text is converted to UTF-8 for display.
        return QString::fromStdString(common::cp1252ToUtf8(defChave.cell(row, column)));
    };
    std::vector<QStringList> rows;
    // Row 0 of defChave is skipped; each later row gives the name, type, column and width cells,
    // in that order.
    for (std::size_t r = 1; r < defChave.rowCount(); ++r) {
        rows.push_back(
            {text(r, store::DefChave::kColumnName), text(r, store::DefChave::kColumnType),
             text(r, store::DefChave::kColumnColumn), text(r, store::DefChave::kColumnWidth)});
    }
    return rows;
}

std::vector<QStringList> operatorPickerRows() {
    std::vector<QStringList> rows;
    rows.reserve(search::kOperatorList.size());
    for (const search::OperatorEntry& entry : search::kOperatorList) {
        rows.push_back({QString::fromUtf8(entry.symbol), QString::fromUtf8(entry.caption)});
    }
    return rows;
}

std::vector<QStringList> connectorPickerRows() {
    std::vector<QStringList> rows;
    rows.reserve(search::kConnectorList.size());
    for (const char* connector : search::kConnectorList) rows.push_back({connector});
    return rows;
}

}  // namespace vellumark::gui
