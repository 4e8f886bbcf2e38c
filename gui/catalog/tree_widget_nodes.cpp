/*
 * Fills a QTreeWidget from the assistant's nodes. Each item stores two data roles: the report's
 * index, and the child's index, which is −1 on a report item. The current item's roles are read
 * back into a TreeSelection.
 */
#include "gui/catalog/tree_widget_nodes.h"

#include <QTreeWidget>

namespace vellumark::gui {
namespace {

// The report node's index, and the child's index under it (-1 on the report node itself).
constexpr int kReportRole = Qt::UserRole;
constexpr int kChildRole = Qt::UserRole + 1;

}  // namespace

void fillTreeWidget(QTreeWidget& widget, const std::vector<catalog::TreeNode>& nodes) {
    widget.clear();
    for (std::size_t r = 0; r < nodes.size(); ++r) {
        auto* report = new QTreeWidgetItem(&widget, {QString::fromStdString(nodes[r].text)});
        // QVariant has no size_t, so the index is stored as qulonglong.
        report->setData(0, kReportRole, static_cast<qulonglong>(r));
        // −1 marks a report item, so selectedTreeNode leaves `child` unset for it.
        report->setData(0, kChildRole, -1);
        for (std::size_t c = 0; c < nodes[r].children.size(); ++c) {
            auto* child =
                new QTreeWidgetItem(report, {QString::fromStdString(nodes[r].children[c].text)});
            child->setData(0, kReportRole, static_cast<qulonglong>(r));
            child->setData(0, kChildRole, static_cast<qlonglong>(c));
        }
    }
    widget.expandAll();
}

std::optional<catalog::TreeSelection> selectedTreeNode(const QTreeWidget& widget) {
    const QTreeWidgetItem* item = widget.currentItem();
    // An item can be current without being selected, so both are checked.
    if (item == nullptr || !item->isSelected()) return std::nullopt;
    catalog::TreeSelection chosen;
    chosen.report = item->data(0, kReportRole).toULongLong();
    const qlonglong child = item->data(0, kChildRole).toLongLong();
    // A child role of 2 gives child 2. The −1 of a report item leaves `child` empty.
    if (child >= 0) chosen.child = static_cast<std::size_t>(child);
    return chosen;
}

}  // namespace vellumark::gui
