#pragma once
// The main frame: menus, toolbar, the report windows as children of an MDI area, opening,
// paging, scale and zoom, display settings, clipboard and window commands, and shutdown.
#include <QMainWindow>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/catalog/access_control.h"
#include "core/catalog/checked_open.h"
#include "core/catalog/database_connection.h"
#include "core/render/display_settings.h"
#include "core/store/store_session.h"
#include "gui/viewer/control_files.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace vellumark::gui {

class FrameAnnotations;
class FrameRemote;
class FrameSearch;
class FrameExport;
class FrameExtract;
class FramePrint;
class FrameSpecial;
struct FrameSearchContext;
struct FrameSpecialContext;
class PositionControls;
class QtInteraction;
class TAssisAbreForm;
class TSobreForm;

class TFrameForm : public QMainWindow {
    Q_OBJECT
  public:
    // `interaction` outlives the frame. `programDirectory` is where control files and the
    // help file are looked for first.
    TFrameForm(QtInteraction& interaction, std::filesystem::path programDirectory,
               QWidget* parent = nullptr);
    ~TFrameForm() override;

    // The access check of a local report for the user running the program; a refusal when
    // nobody can be named.
    catalog::AccessGrant checkAccess(const std::filesystem::path& report);
    // Opens one report in a new report window through the checked open. The error, not yet
    // shown, says why no window was made: the refusal (kRefused; "Usuário " + user +
    // `refusalTail`) or why the report does not open.
    common::Status openReport(const catalog::AccessGrant& grant, catalog::ReportSource source,
                              const std::string& refusalTail = catalog::kRefusedOpenDialog);
    // Checks and opens one local report; false after showing why it did not open.
    bool openLocalReport(const std::filesystem::path& report);
    // Opens local files as the file dialog does: last to first, each after the access check.
    void openReports(const QStringList& files);
    // Shows the page at the page scroll bar's position in the active window.
    void Scrolla2();
    // Applies a scale command to the active window.
    void mScreenWidthClick(QAction* scale);

    TEditForm* activeReport() const;
    // The report window the commands act on: the active one, else the one in front.
    QMdiSubWindow* currentSubWindow() const;
    QList<TEditForm*> reports() const;
    const FrameActions& actions() const { return actions_; }
    PositionControls& pageControls() const { return *pageControls_; }
    PositionControls& searchControls() const { return *searchControls_; }
    QLabel& statusLabel() const { return *statusLabel_; }
    QMdiArea& mdiArea() const { return *mdiArea_; }
    QtInteraction& interaction() const { return interaction_; }
    // The work folder and counters of this run, made at the first open; null (after the
    // message) when the work folder cannot be made.
    store::StoreSession* storeSession();
    const ControlFiles& controlFiles() const { return controlFiles_; }
    QAction* scale100() const { return actions_.scales.at(kScale100); }
    // The assisted open; null when the user running the program cannot be named.
    TAssisAbreForm* assisAbre() const { return assisAbre_; }
    // The remote open and its windows.
    FrameRemote& remote() const { return *remote_; }
    FrameSearch& search() const { return *search_; }
    FrameExport& exportCommands() const { return *exportCommands_; }
    FrameExtract& extractCommands() const { return *extractCommands_; }
    FramePrint& printCommands() const { return *print_; }
    FrameSpecial& special() const { return *special_; }
    // Where the report open dialog starts: the folder of the last local report opened.
    std::filesystem::path reportDialogDirectory() const { return dialogDirectory_.toStdString(); }

    // Program-wide display settings: printer font and band colour.
    render::DisplaySettings& displaySettings() { return displaySettings_; }
    std::filesystem::path settingsDirectory() const;
    const std::filesystem::path& currentDirectory() const { return currentDirectory_; }
    // Where the frame keeps its size between runs.
    static std::filesystem::path frameSizeFile();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The work session, made at the first open; the error is not shown.
    common::Result<store::StoreSession*> workSession();
    void connectCommands();
    // What each feature needs of the frame, and the few wires between features.
    FrameSearchContext searchContext();
    FrameSpecialContext specialContext();
    void connectFeatures();
    void abrir();
    void goToPage();
    void nextPage();
    void previousPage();
    // The first (`last` false) or the last page of the active report.
    void edgePage(bool last);
    void zoom(int step);
    void zoomNormal();
    void configurePrinterFont();
    void configureScreenFont();
    void configureBandColour();
    void toggleTextMode();
    void copyPage();
    void copySelection();
    void showHelp();
    void showAbout();
    void windowActivated(QMdiSubWindow* window);
    void reportClosed(TEditForm* report);
    // The frame hears what a report window does through its signals.
    void listenTo(TEditForm& report);
    void showPositionsOf(const TEditForm& report);
    void fillWindowMenu();
    void setOpenCommandsEnabled(bool enabled);
    void writeSetting(const std::filesystem::path& file, const common::Status& status);

    QtInteraction& interaction_;
    std::filesystem::path programDirectory_;
    std::filesystem::path currentDirectory_;
    QString dialogDirectory_;
    ControlFiles controlFiles_;
    render::DisplaySettings displaySettings_;
    std::optional<store::StoreSession> storeSession_;
    std::unique_ptr<catalog::DatabaseConnections> databases_;
    std::unique_ptr<catalog::AccessControl> access_;
    QMdiArea* mdiArea_;
    PositionControls* searchControls_;
    PositionControls* pageControls_;
    QLabel* statusLabel_;
    QPushButton* defaultButton_ = nullptr;
    TSobreForm* about_;
    FrameActions actions_;
    TAssisAbreForm* assisAbre_ = nullptr;
    // Gone before the windows, so nothing it hears runs on a frame being taken down.
    std::unique_ptr<FrameAnnotations> annotations_;
    FrameRemote* remote_;
    FrameSearch* search_ = nullptr;
    FrameExport* exportCommands_ = nullptr;
    FrameExtract* extractCommands_ = nullptr;
    FramePrint* print_ = nullptr;
    FrameSpecial* special_ = nullptr;
};

}  // namespace vellumark::gui
