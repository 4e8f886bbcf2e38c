#pragma once
// The frame's remote open: "Abrir Remoto...", the remote report windows' page source, and
// the remote assistant coming back when the last report window closes after a remote open.
#include <QObject>
#include <memory>
#include <string>

#include "core/common/result.h"
#include "core/remote/report_opening.h"
#include "core/search/easy_query.h"
#include "core/search/hit.h"
#include "core/search/typed_value.h"
#include "core/store/page_source.h"

namespace vellumark::store {
class ReportDocument;
}

namespace vellumark::gui {

class TAssisAbreForm;
class TAssisAbreRemotoForm;
class TFrameForm;
class TLogInRemotoForm;

class FrameRemote : public QObject {
  public:
    // `local` (may be null) is the local assistant, whose place the remote one takes once the
    // local one has been shown.
    FrameRemote(TFrameForm& frame, TAssisAbreForm* local);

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

    TFrameForm& frame_;
    TAssisAbreForm* local_;
    TLogInRemotoForm* login_;
    TAssisAbreRemotoForm* assistant_;
    // The last assistant shown was the remote one.
    bool remoteWasLast_ = false;
    bool localShown_ = false;
};

}  // namespace vellumark::gui
