// The viewer program: the frame, then the reports named on the command line.
#include <QApplication>
#include <QStringList>
#include <filesystem>

#include "core/common/version.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/qt_interaction.h"
#include "gui/viewer/qt_translations.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vellumark"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vellumark"));
    QApplication::setDesktopFileName(QStringLiteral("vellumark"));
    QApplication::setApplicationVersion(
        QString::fromUtf8(vellumark::common::kVersion.data(), vellumark::common::kVersion.size()));
    vellumark::gui::installQtTranslations(application);

    vellumark::gui::QtInteraction interaction;
    const std::filesystem::path programDirectory =
        QCoreApplication::applicationDirPath().toStdString();
    vellumark::gui::TFrameForm frame(interaction, programDirectory);
    frame.show();
    // Its first activation brings up the assisted open, even where no window manager gives focus.
    frame.activateWindow();
    QStringList files = QApplication::arguments().mid(1);
    // Named files open as if chosen in the file dialog in that order.
    if (!files.isEmpty()) frame.openReports(files);
    return QApplication::exec();
}
