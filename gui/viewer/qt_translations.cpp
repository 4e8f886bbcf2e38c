#include "gui/viewer/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace vellumark::gui {

bool installQtTranslations(QCoreApplication& application) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_pt_BR"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    // The application owns the translator, so it lives as long as texts are asked of it.
    translator->setParent(&application);
    return QCoreApplication::installTranslator(translator.release());
}

}  // namespace vellumark::gui
