#pragma once
// Leaving a group of exclusive radio buttons with none chosen, which Qt refuses a plain
// setChecked(false).
class QRadioButton;

namespace vellumark::gui {

void uncheck(QRadioButton& radio);

}  // namespace vellumark::gui
