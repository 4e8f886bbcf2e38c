/*
 * Clears a radio button's check, which exclusivity would otherwise refuse.
 */
#include "gui/paint/radio_button.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace vellumark::gui {

void uncheck(QRadioButton& radio) {
    QButtonGroup* group = radio.group();
    const bool autoExclusive = radio.autoExclusive();
    // Both the group's exclusivity and the button's own must be off for setChecked(false) to take;
    // the group is then made exclusive again and the button gets its own setting back.
    if (group != nullptr) group->setExclusive(false);
    radio.setAutoExclusive(false);
    radio.setChecked(false);
    radio.setAutoExclusive(autoExclusive);
    if (group != nullptr) group->setExclusive(true);
}

}  // namespace vellumark::gui
