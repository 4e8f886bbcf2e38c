#pragma once
// A dialog's control found by its name, as the dialog keeps its controls to itself. A name
// that is not there stops the test program, so a renamed control cannot pass unnoticed.
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace vellumark::gui {

template <class Control>
Control* control(const QObject& dialog, const char* name) {
    auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("%s has no control %s", dialog.metaObject()->className(), name);
    return found;
}

}  // namespace vellumark::gui
