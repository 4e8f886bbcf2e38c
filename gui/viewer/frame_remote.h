#pragma once
// The frame's remote open: "Abrir Remoto...", the remote report windows' page source, and
// the remote assistant coming back when the last report window closes after a remote open.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/catalog/checked_open.h"
#include "core/common/result.h"
#include "core/remote/control_files.h"
#include "core/remote/report_opening.h"
#include "core/search/easy_query.h"
#include "core/search/hit.h"
#include "core/search/typed_value.h"
#include "core/store/page_source.h"

namespace vellumark::store {
class ReportDocument;
}

namespace vellumark::gui {

class QtInteraction;
class TAssisAbreForm;
class TAssisAbreRemotoForm;
class TEditForm;
class TLogInRemotoForm;

// What the remote open needs of the program around it. Everything outlives the object; the
// functions are called only once a command runs.
struct FrameRemoteContext {
    // Owns this object, parents and places the remote windows.
    QWidget& window;
    QtInteraction& interaction;
    // The server's address and credentials, and the certificates to trust.
    const remote::ControlFiles& controlFiles;
    // The local assistant (may be null), whose place the remote one takes once the local one
    // has been shown.
    TAssisAbreForm* local;
    // Opens a report in a new report window, which becomes the active one; the error is not
    // yet shown.
    std::function<common::Status(const catalog::AccessGrant&, catalog::ReportSource)> openReport;
    // The active report window; null without one.
    std::function<TEditForm*()> activeReport;
};

class FrameRemote : public QObject {
  public:
    explicit FrameRemote(FrameRemoteContext context);

    void AbrirRemoto1Click();
    // The easy query of the remote report `document`, run by the server (`expression` as the
    // local search would evaluate it, dates read with `dates`): its hits in the server's order,
    // or the message to show, that of a server that runs no query for this report included.
    common::Result<search::HitList> runEasyQuery(const search::EasyQuery& query,
                                                 const std::string& expression,
                                                 const store::ReportDocument& document,
                                                 const search::DateFormat& dates);
    // The last report window has closed: true when the remote assistant came back for it.
    bool lastReportClosed();

    TAssisAbreRemotoForm& assistant() const { return *assistant_; }
    TLogInRemotoForm& login() const { return *login_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void openRun(const std::string& path, const remote::OpenedReport& opened);

    FrameRemoteContext context_;
    TLogInRemotoForm* login_;
    TAssisAbreRemotoForm* assistant_;
    // The last assistant shown was the remote one.
    bool remoteWasLast_ = false;
    bool localShown_ = false;
};

}  // namespace vellumark::gui
