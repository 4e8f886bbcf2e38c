#pragma once
// The remote assistant: logs in to the report service once per run, shows the tree of the
// remote reports the user may see, lists the runs of a chosen group as the server has them
// and has the server open the chosen runs, each then shown in a remote report window.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/assisted_open.h"
#include "core/catalog/catalogue_lists.h"
#include "core/common/interaction.h"
#include "core/remote/service_client.h"

class QListWidget;
class QPushButton;
class QTreeWidget;

namespace vellumark::gui {

class TLogInRemotoForm;

struct RemoteWindowContext {
    // Parents and places the window.
    QWidget& frame;
    // Asked for the server and the credentials at each login; outlives the window.
    TLogInRemotoForm& login;
    common::Interaction& interaction;
    // Shows a dialog modally and returns when it is closed; tests answer it themselves.
    std::function<void(QDialog&)> runModal;
    remote::TransportSettings transport;
};

class TAssisAbreRemotoForm : public QDialog {
    Q_OBJECT
  public:
    explicit TAssisAbreRemotoForm(RemoteWindowContext context);

    // "Abrir Remoto...": the first time (and after a failed login) logs in and builds the
    // tree; true when the window is to be shown.
    bool AbrirRemoto1Click();
    // "Relatórios": the runs of the chosen group, from the server.
    void Button1Click();
    // "Abrir": the server opens each chosen run in list order.
    void Button2Click();

    bool catalogueBuilt() const { return catalogueBuilt_; }
    // The logged-in service; null before the first successful login. Report windows keep it
    // for their page fetches.
    std::shared_ptr<remote::ServiceClient> service() const { return service_; }

  signals:
    // The server opened a run (`path` as the server names it), to be shown in a report window.
    void runOpened(const std::string& path, const remote::OpenedReport& opened);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The unpacked catalogue of a successful login, or nothing after the messages.
    std::optional<std::string> logIn();
    void clearRuns();
    common::Interaction& ui() const { return context_.interaction; }

    RemoteWindowContext context_;
    std::shared_ptr<remote::ServiceClient> service_;
    catalog::CatalogueLists catalogue_;
    std::vector<catalog::TreeNode> nodes_;
    bool catalogueBuilt_ = false;
    std::vector<std::string> paths_;  // date prefix and server path, beside the list's lines
    QTreeWidget* tree_;
    QListWidget* runs_;
    QPushButton* runsButton_;
    QPushButton* openButton_;
    QPushButton* exitButton_;
};

}  // namespace vellumark::gui
