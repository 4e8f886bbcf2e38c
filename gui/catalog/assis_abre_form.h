#pragma once
// The assisted open: the tree of the report codes the user may see, with their groups; the runs
// of the chosen group, newest first; the opening of the chosen runs through the access check.
// A thin window over catalog::AssistedOpen. It also brings itself up when the frame is first
// activated with the catalogue answering, when the last report window closes and from the
// open button, as long as the user has report rules.
#include <QDialog>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/catalog/access_control.h"
#include "core/catalog/assisted_open.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace vellumark::gui {

// What the assisted open needs of the program around it.
struct AssistedOpenContext {
    // The frame's check, with its databases; outlives the window.
    catalog::AccessControl& access;
    // The main window, which parents and places this window and whose first activation brings
    // it up.
    QWidget& frame;
    // Opens one report the access check allowed, as a local report, under that check's grant.
    catalog::AssistedOpen::OpenReport open;
    // Whether the frame shows a report window; a bring-up that had to wait is dropped then.
    std::function<bool()> reportsOpen;
    // Where report runs are looked for.
    std::filesystem::path archiveRoot = catalog::defaultArchiveRoot();
};

class TAssisAbreForm : public QDialog {
    Q_OBJECT
  public:
    explicit TAssisAbreForm(AssistedOpenContext context);

    // "Abrir Assistido...": loads the catalogue, builds the tree unless one is kept, shows.
    void AbrirAssistido1Click();
    // "Relatórios": lists the runs of the chosen group.
    void listRunsClicked();
    // "Abrir": opens the chosen runs in list order.
    void openRunsClicked();
    // "Filtrado": the tree is built again with the new filter.
    void FiltradoCheckBoxClick();

    // The frame's last report window has closed: the assistant comes back (a moment later,
    // once the window is gone) when the user has report rules and the catalogue answers.
    void lastReportClosed();
    // The frame's open button: true when the assistant came up instead of the file dialog.
    bool openButtonClicked();
    // Shows the assistant again in the mode recorded, when there is one.
    void showAgain();
    // Set when the catalogue failed to answer the frame; the probe is then skipped.
    bool catalogueFailure() const { return catalogueFailure_; }

    const catalog::AssistedOpen& assistedOpen() const { return assistant_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void frameActivated();
    // Runs `bringUp` at once, or, while a modal dialog is up, once it has gone: a dialog the
    // user is answering stays on top. A later request takes the place of one still waiting.
    void whenNoDialogIsUp(std::function<void()> bringUp);
    // Whether the catalogue's report table can be read; a closed connection is opened first
    // only with `connectWhenClosed`. Database errors are swallowed.
    bool catalogueAnswers(bool connectWhenClosed);

    catalog::AccessControl& access_;
    catalog::AssistedOpen assistant_;
    QWidget& frame_;
    catalog::AssistedOpen::OpenReport open_;
    catalog::ReportRunListing listing_;
    bool catalogueFailure_ = false;
    bool broughtUpByFrame_ = false;
    std::function<bool()> reportsOpen_;
    std::function<void()> waitingBringUp_;
    QPointer<QWidget> waitedDialog_;
    QTreeWidget* tree_;
    QCheckBox* filtered_;
    QPushButton* runsButton_;
    QListWidget* runs_;
    QPushButton* openButton_;
    QPushButton* exitButton_;
};

}  // namespace vellumark::gui
