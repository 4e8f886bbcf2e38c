#pragma once
// Window tests never see the user's own settings, catalogue or work files: settings, data and
// temporary files all go under a folder of the test's own, removed with it.
#include <QTemporaryDir>
#include <memory>

namespace vellumark::gui {

inline std::unique_ptr<QTemporaryDir> usePrivateHome() {
    auto home = std::make_unique<QTemporaryDir>();
    const QByteArray path = home->path().toUtf8();
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("TEMP", path);
    return home;
}

}  // namespace vellumark::gui
