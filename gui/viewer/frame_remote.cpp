#include "gui/viewer/frame_remote.h"

#include <QEvent>
#include <QTimer>

#include "core/remote/remote_assistant.h"
#include "gui/catalog/assis_abre_form.h"
#include "gui/remote/assis_abre_remoto_form.h"
#include "gui/remote/log_in_remoto_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

FrameRemote::FrameRemote(TFrameForm& frame, TAssisAbreForm* local)
    : QObject(&frame), frame_(frame), local_(local), login_(new TLogInRemotoForm(&frame)) {
    login_->setConfigured(frame.controlFiles().remote);
    RemoteWindowContext context{
        frame.interaction(),
        [&frame](QDialog& dialog) { frame.interaction().runModal(dialog); },
        [this](const std::string& path, const remote::OpenedReport& opened) {
            openRun(path, opened);
        },
        {}};
    assistant_ = new TAssisAbreRemotoForm(frame, *login_, std::move(context));
    if (local_) local_->installEventFilter(this);
}

void FrameRemote::AbrirRemoto1Click() {
    if (!assistant_->AbrirRemoto1Click()) return;
    // Only the height survives: showing places the window along the frame's bottom.
    if (localShown_) assistant_->setGeometry(local_->geometry());
    remoteWasLast_ = true;
    assistant_->show();
    assistant_->raise();
    assistant_->activateWindow();
}

void FrameRemote::openRun(const std::string& path, const remote::OpenedReport& opened) {
    std::shared_ptr<remote::ServiceClient> service = assistant_->service();
    auto source = remote::RemotePageSource::create(
        opened, [service, path](std::int32_t page) { return service->GetPagina(path, page); });
    if (!source) {
        frame_.interaction().showMessage(source.error().message);
        return;
    }
    pending_ = std::move(*source);
    frame_.AbreRel(QString::fromStdString(path), true);
    pending_.reset();
}

bool FrameRemote::lastReportClosed() {
    if (!remoteWasLast_ || !assistant_->catalogueBuilt()) return false;
    // A moment later, once the window is gone; closing the frame brings nothing back.
    QTimer::singleShot(0, this, [this] {
        if (frame_.isVisible()) AbrirRemoto1Click();
    });
    return true;
}

bool FrameRemote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == local_ && event->type() == QEvent::Show) {
        remoteWasLast_ = false;
        localShown_ = true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vellumark::gui
