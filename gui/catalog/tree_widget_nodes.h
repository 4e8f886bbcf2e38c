#pragma once
// The assisted-open tree shown in a tree widget, local or remote: each item remembers its place
// in the tree, so a selection maps back to its node whatever the node texts hold.
#include <optional>
#include <vector>

#include "core/catalog/assisted_open.h"

class QTreeWidget;

namespace vellumark::gui {

// Replaces the widget's items with `nodes`, all expanded.
void fillTreeWidget(QTreeWidget& widget, const std::vector<catalog::TreeNode>& nodes);
// The selected item's place; nothing when no item is selected.
std::optional<catalog::TreeSelection> selectedTreeNode(const QTreeWidget& widget);

}  // namespace vellumark::gui
