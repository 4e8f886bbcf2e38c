#include "gui/viewer/frame_remote.h"

#include <QEvent>
#include <QTimer>

#include "core/common/user_name.h"
#include "core/remote/blanked_columns.h"
#include "core/remote/query_dates.h"
#include "core/remote/remote_assistant.h"
#include "core/store/report_document.h"
#include "gui/catalog/assis_abre_form.h"
#include "gui/remote/assis_abre_remoto_form.h"
#include "gui/remote/log_in_remoto_form.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

FrameRemote::FrameRemote(TFrameForm& frame, TAssisAbreForm* local)
    : QObject(&frame), frame_(frame), local_(local), login_(new TLogInRemotoForm(&frame)) {
    login_->setConfigured(frame.controlFiles().remote);
    remote::TransportSettings transport;
    transport.caFile = frame.controlFiles().remote.caFile;
    RemoteWindowContext context{frame.interaction(),
                                [&frame](QDialog& dialog) { frame.interaction().runModal(dialog); },
                                std::move(transport)};
    assistant_ = new TAssisAbreRemotoForm(frame, *login_, std::move(context));
    connect(assistant_, &TAssisAbreRemotoForm::runOpened, this, &FrameRemote::openRun);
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
    auto blanks = std::make_shared<remote::ServiceBlanks>();
    auto source =
        remote::RemotePageSource::create(opened, [service, path, blanks](std::int32_t page) {
            auto fetched = service->GetPagina(path, page);
            if (fetched) blanks->record(page, fetched->blankedColumns);
            return fetched;
        });
    if (!source) {
        frame_.interaction().showMessage(source.error().message);
        return;
    }
    // The service checked the user and masks what it sends.
    common::Status shown =
        frame_.openReport(catalog::AccessGrant::checkedByService(),
                          catalog::ReportSource::remote(path, std::move(*source)));
    if (!shown) {
        frame_.interaction().showMessage(shown.error().message);
        return;
    }
    if (TEditForm* window = frame_.activeReport()) {
        window->setServiceBlanks([blanks](int page) { return blanks->of(page); });
    }
}

common::Result<search::HitList> FrameRemote::runEasyQuery(const search::EasyQuery& query,
                                                          const std::string& expression,
                                                          const store::ReportDocument& document,
                                                          const search::DateFormat& dates) {
    std::shared_ptr<remote::ServiceClient> service = assistant_->service();
    if (!service) {
        return common::makeError(common::ErrorCode::kUnavailable, remote::kLoginFailed);
    }
    auto sent = remote::withServiceDates(query, document.defChave(), dates);
    if (!sent) return sent.error();
    auto osUser = common::currentUserName();
    auto answer =
        service->ExecutaNovaQueryFacil(remote::queryGridRows(*sent), document.Filename(),
                                       osUser.ok() ? osUser.value() : std::string(), expression);
    if (!answer) return answer.error();
    if (!*answer) return common::makeError(common::ErrorCode::kRefused, remote::kNoQuerySupport);
    search::HitList hits;
    hits.reserve((*answer)->size());
    for (const remote::RemoteHit& hit : **answer) {
        hits.push_back({static_cast<char16_t>(static_cast<unsigned char>(hit.Campo)), hit.Pagina,
                        hit.Relativo, hit.Linha});
    }
    return hits;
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
