/*
 * Opens reports from a remote service and lets the remote assistant return later. The login window
 * and the remote assistant are made with this object. When the assistant reports an opened run,
 * openRun builds a page source that fetches pages from the service and opens it as a new report
 * window. Columns the service blanked are recorded page by page as pages arrive, and the new
 * window reads them from that shared record. runEasyQuery sends an easy query to the service and
 * converts its hits. An event filter on the local assistant, together with remoteWasLast_, decides
 * whether closing the last window brings the remote assistant back.
 */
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
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {

FrameRemote::FrameRemote(FrameRemoteContext context)
    : QObject(&context.window),
      context_(std::move(context)),
      login_(new TLogInRemotoForm(&context_.window)) {
    login_->setConfigured(context_.controlFiles.remote);
    remote::TransportSettings transport;
    transport.caFile = context_.controlFiles.remote.caFile;
    QtInteraction& interaction = context_.interaction;
    assistant_ = new TAssisAbreRemotoForm({
        .frame = context_.window,
        .login = *login_,
        .interaction = interaction,
        .runModal = [&interaction](QDialog& dialog) { interaction.runModal(dialog); },
        .transport = std::move(transport),
    });
    connect(assistant_, &TAssisAbreRemotoForm::runOpened, this, &FrameRemote::openRun);
    // Watching the local assistant's Show events keeps remoteWasLast_ and localShown_ current.
    if (context_.local) context_.local->installEventFilter(this);
}

void FrameRemote::AbrirRemoto1Click() {
    // Nothing is shown when the assistant's own open step declines.
    if (!assistant_->AbrirRemoto1Click()) return;
    // Only the height survives: showing places the window along the frame's bottom.
    if (localShown_) assistant_->setGeometry(context_.local->geometry());
    // From now until the local assistant shows, a last window closing brings this assistant back.
    remoteWasLast_ = true;
    assistant_->show();
    assistant_->raise();
    assistant_->activateWindow();
}

void FrameRemote::openRun(const std::string& path, const remote::OpenedReport& opened) {
    std::shared_ptr<remote::ServiceClient> service = assistant_->service();
    // The fetcher and the window share this record, so columns recorded when a page is fetched are
    // what the window finds for that page.
    auto blanks = std::make_shared<remote::ServiceBlanks>();
    auto source =
        remote::RemotePageSource::create(opened, [service, path, blanks](std::int32_t page) {
            // Pages are fetched on demand by path and page number, and blanks are recorded only
            // for a fetch that succeeded.
            auto fetched = service->GetPagina(path, page);
            if (fetched) blanks->record(page, fetched->blankedColumns);
            return fetched;
        });
    // When the source cannot be made, its message is shown and no window opens.
    if (!source) {
        context_.interaction.showMessage(source.error().message);
        return;
    }
    // The service checked the user and masks what it sends.
    common::Status shown =
        context_.openReport(catalog::AccessGrant::checkedByService(),
                            catalog::ReportSource::remote(path, std::move(*source)));
    if (!shown) {
        context_.interaction.showMessage(shown.error().message);
        return;
    }
    // The report just opened is the active window, so it is the one that gets the blank-column
    // lookup.
    if (TEditForm* window = context_.activeReport()) {
        window->setServiceBlanks([blanks](int page) { return blanks->of(page); });
    }
}

common::Result<search::HitList> FrameRemote::runEasyQuery(const search::EasyQuery& query,
                                                          const std::string& expression,
                                                          const store::ReportDocument& document,
                                                          const search::DateFormat& dates) {
    std::shared_ptr<remote::ServiceClient> service = assistant_->service();
    // Without a service the query fails with the login-failed message.
    if (!service) {
        return common::makeError(common::ErrorCode::kUnavailable, remote::kLoginFailed);
    }
    // Dates in the query are put into the service's form for the report's key fields; a failure is
    // returned as is.
    auto sent = remote::withServiceDates(query, document.defChave(), dates);
    if (!sent) return sent.error();
    auto osUser = common::currentUserName();
    // An operating-system user name that cannot be read is sent as an empty string.
    auto answer =
        service->ExecutaNovaQueryFacil(remote::queryGridRows(*sent), document.Filename(),
                                       osUser.ok() ? osUser.value() : std::string(), expression);
    if (!answer) return answer.error();
    // An empty answer means the server runs no query for this report, and it is returned as a
    // refusal.
    if (!*answer) return common::makeError(common::ErrorCode::kRefused, remote::kNoQuerySupport);
    search::HitList hits;
    hits.reserve((*answer)->size());
    for (const remote::RemoteHit& hit : **answer) {
        // The field byte is read as unsigned before widening, so a byte of 0xE9 becomes U+00E9
        // rather than U+FFE9.
        hits.push_back({static_cast<char16_t>(static_cast<unsigned char>(hit.Campo)), hit.Pagina,
                        hit.Relativo, hit.Linha});
    }
    return hits;
}

bool FrameRemote::lastReportClosed() {
    // This returns true only after a remote open whose assistant has built its catalogue, with no
    // local assistant shown since.
    if (!remoteWasLast_ || !assistant_->catalogueBuilt()) return false;
    // A moment later, once the window is gone; closing the frame brings nothing back.
    QTimer::singleShot(0, this, [this] {
        if (context_.window.isVisible()) AbrirRemoto1Click();
    });
    return true;
}

bool FrameRemote::eventFilter(QObject* watched, QEvent* event) {
    // Showing the local assistant gives it the last place and lets AbrirRemoto1Click copy its
    // geometry.
    if (watched == context_.local && event->type() == QEvent::Show) {
        remoteWasLast_ = false;
        localShown_ = true;
    }
    // The event always goes on to the local assistant.
    return QObject::eventFilter(watched, event);
}

}  // namespace vellumark::gui
