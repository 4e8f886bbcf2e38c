#pragma once
class QCoreApplication;

namespace vellumark::gui {

// Qt's own Brazilian Portuguese texts (dialog buttons, file dialogs) for `application`, from
// the translations Qt was installed with. False when they are not installed: Qt then speaks
// English, and nothing else changes.
bool installQtTranslations(QCoreApplication& application);

}  // namespace vellumark::gui
