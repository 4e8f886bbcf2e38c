/*
 * Main frame: a multi-document area of report windows, the toolbar and position rows, and feature
 * objects (remote, annotations, search, export, extract, print, special), each built from
 * references and callbacks into the frame. Every open goes through openReport, which makes the
 * work session on first use, checks access, wraps the document in a TEditForm sub window and hooks
 * it to the frame's rows. The page row's scroll bar holds the page to show: each page command
 * moves it and then calls Scrolla2, which shows that page in the active window. The constructor's
 * order matters, since contexts read earlier members and connection order decides which slot hears
 * a zoom first. Closing the frame closes every window before the session and the databases go.
 */
#include "gui/viewer/frame_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolBar>

#include "core/common/paths.h"
#include "core/common/user_name.h"
#include "core/remote/run_path.h"
#include "gui/catalog/assis_abre_form.h"
#include "gui/export/t_frm_descom.h"
#include "gui/paint/override_cursor.h"
#include "gui/paint/qt_conversions.h"
#include "gui/print/t_frm_imprim.h"
#include "gui/remote/assis_abre_remoto_form.h"
#include "gui/search/query_dlg.h"
#include "gui/viewer/about_box.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_annotations.h"
#include "gui/viewer/frame_export.h"
#include "gui/viewer/frame_extract.h"
#include "gui/viewer/frame_print.h"
#include "gui/viewer/frame_remote.h"
#include "gui/viewer/frame_search.h"
#include "gui/viewer/frame_size.h"
#include "gui/viewer/frame_special.h"
#include "gui/viewer/help_location.h"
#include "gui/viewer/position_controls.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {
namespace {

// The dialog matches names whatever their case: VENDAS01.DAT shows as well as vendas01.dat.
const QString kReportFilter = QStringLiteral("Relatórios (*.dat)");

// QString::toStdString yields UTF-8 bytes, so the path carries the name in that encoding.
std::filesystem::path toPath(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

}  // namespace

TFrameForm::TFrameForm(QtInteraction& interaction, std::filesystem::path programDirectory,
                       QWidget* parent)
    : QMainWindow(parent),
      interaction_(interaction),
      programDirectory_(std::move(programDirectory)),
      mdiArea_(new QMdiArea(this)),
      searchControls_(new PositionControls(QStringLiteral("Pesquisa:"),
                                           QStringLiteral("Vai Para Pesquisa"), this)),
      pageControls_(new PositionControls(QStringLiteral("Página : "),
                                         QStringLiteral("Vai Para Página"), this)),
      statusLabel_(new QLabel(this)),
      about_(new TSobreForm(this)) {
    setWindowTitle(releaseTitle());
    setCentralWidget(mdiArea_);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* toolbar = addToolBar(QStringLiteral("Ferramentas"));
    toolbar->setMovable(false);
    toolbar->setMinimumHeight(49);
    // actions_ must exist before connectCommands and before every feature context, since all of
    // them keep a reference to it.
    actions_ = createFrameActions(*this, *toolbar);
    // The position rows get a row of their own, so they stay in sight in a narrow frame.
    addToolBarBreak();
    auto* positions = addToolBar(QStringLiteral("Posição"));
    positions->setMovable(false);
    positions->addWidget(searchControls_);
    positions->addWidget(pageControls_);
    statusLabel_->setMinimumWidth(140);
    positions->addWidget(statusLabel_);

    std::error_code error;
    // The error_code overload leaves currentDirectory_ empty on failure instead of throwing.
    currentDirectory_ = std::filesystem::current_path(error);
    dialogDirectory_ = QString::fromStdString(currentDirectory_.string());
    controlFiles_ = readControlFiles(programDirectory_);
    // The three databases, each left closed when its data link file is missing or fails.
    databases_ = std::make_unique<catalog::DatabaseConnections>(programDirectory_);
    databases_->openAtStartUp();
    // Access control exists only when a current user code is found. Without it, assisAbre_ and
    // annotations_ stay null and checkAccess returns an empty grant.
    if (auto user = common::currentUserCode()) {
        access_ =
            std::make_unique<catalog::AccessControl>(*databases_, interaction_, *user, "vellumark");
    }
    // The info menu shows only when the control files report comandoPresent.
    actions_.infoMenu->setVisible(controlFiles_.comandoPresent);
    interaction_.setParent(this);
    if (access_) {
        assisAbre_ = new TAssisAbreForm({
            .access = *access_,
            .frame = *this,
            .open =
                [this](const std::filesystem::path& report, const catalog::AccessGrant& grant) {
                    // The assistant has no way to hand errors back, so its failed opens are shown
                    // here.
                    common::Status opened = openReport(grant, catalog::ReportSource::local(report));
                    if (!opened) interaction_.showMessage(opened.error().message);
                },
            .reportsOpen = [this] { return !reports().isEmpty(); },
        });
    }
    // One callback shared by all the features, so every command acts on the same window that
    // currentSubWindow picks.
    auto active = [this] { return activeReport(); };
    // Built before connectCommands, which connects abrirRemoto to it; the search context's remote
    // query and the extractor's closeAssistants also reach it through remote_.
    remote_ = new FrameRemote({
        .window = *this,
        .interaction = interaction_,
        .controlFiles = controlFiles_,
        .local = assisAbre_,
        .openReport =
            [this](const catalog::AccessGrant& grant, catalog::ReportSource source) {
                return openReport(grant, std::move(source));
            },
        .activeReport = active,
    });
    connectCommands();
    // After the frame's own commands, so a zoom has already happened when the overlay hears it.
    if (access_)
        annotations_ = std::make_unique<FrameAnnotations>(FrameAnnotationsContext{
            .window = *this,
            .interaction = interaction_,
            .actions = actions_,
            .reports = *mdiArea_,
            .activeReport = active,
            .catalogue = databases_->catalogue(),
            .userCode = access_->userCode(),
        });
    // Built before special_, whose context and connections in connectFeatures use search_.
    search_ = new FrameSearch(searchContext(), this);
    exportCommands_ = new FrameExport({
        .window = *this,
        .interaction = interaction_,
        .actions = actions_,
        .activeReport = active,
        .storeSession = [this] { return storeSession(); },
    });
    extractCommands_ = new FrameExtract({
        .window = *this,
        .interaction = interaction_,
        .actions = actions_,
        .activeReport = active,
        .closeAssistants =
            [this] {
                if (assisAbre_) assisAbre_->close();
                remote_->assistant().close();
            },
    });
    print_ = new FramePrint({
        .window = *this,
        .interaction = interaction_,
        .actions = actions_,
        .display = displaySettings_,
        .activeReport = active,
    });
    // Built after search_, exportCommands_ and print_, because connectFeatures, called next,
    // connects it to search_ and print_.
    special_ = new FrameSpecial(specialContext(), this);
    connectFeatures();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // When there is no primary screen, initialFrameSize gets an empty QSize.
    resize(initialFrameSize(frameSizeFile(), screen ? screen->availableSize() : QSize()));
}

std::filesystem::path TFrameForm::frameSizeFile() {
    // The frame's size is kept in the user's configuration directory, whatever report folder is in
    // use.
    return common::userConfigDirectory() / kFrameSizeFile;
}

TFrameForm::~TFrameForm() {
    // Children signal on their way out; the frame is no longer there to hear them.
    mdiArea_->disconnect(this);
    // disconnect(this) drops only the connections whose receiver is the frame; the reports' other
    // connections stay.
    for (TEditForm* report : reports()) report->disconnect(this);
}

FrameSearchContext TFrameForm::searchContext() {
    return {
        .window = *this,
        .interaction = interaction_,
        .actions = actions_,
        .pageRow = *pageControls_,
        .hitRow = *searchControls_,
        .activeReport = [this] { return activeReport(); },
        .storeSession = [this] { return storeSession(); },
        .runRemoteQuery =
            [this](const search::EasyQuery& query, const std::string& expression,
                   const store::ReportDocument& document, const search::DateFormat& dates) {
                return remote_->runEasyQuery(query, expression, document, dates);
            },
        .showPageRowPage = [this] { Scrolla2(); },
    };
}

FrameSpecialContext TFrameForm::specialContext() {
    return {
        .window = *this,
        .interaction = interaction_,
        .actions = actions_,
        .reports = *mdiArea_,
        .reportFolder = [this] { return reportDialogDirectory(); },
        .openReport =
            [this](const std::filesystem::path& report, const std::string& refusalTail) {
                // Access is checked for each report path. refusalTail is passed to
                // openCheckedReport for its refusal message.
                return openReport(checkAccess(report), catalog::ReportSource::local(report),
                                  refusalTail);
            },
        .composeQuery = [this] { search_->AbreQueryFacilClick(); },
        .searchReport = [this](TEditForm& report) { return search_->searchAgain(report); },
        .exportDialog = [this]() -> TFrmDescom& { return exportCommands_->descom(); },
        .printDialog = [this]() -> TFrmImprim& { return print_->imprim(); },
        .beginPrintBatch = [this] { print_->beginBatch(); },
        .endPrintBatch = [this] { return print_->endBatch(); },
    };
}

void TFrameForm::connectFeatures() {
    // While the special search is on, the easy query is its own: it runs over every period.
    connect(special_, &FrameSpecial::modeChanged, search_, &FrameSearch::handOverQueries);
    connect(search_, &FrameSearch::queryReady, special_, &FrameSpecial::runPeriods);
    connect(search_, &FrameSearch::queryAbandoned, special_, &FrameSpecial::FechaEspecial);
    connect(&search_->queryDialog(), &TQueryDlg::especialChosen, special_,
            &FrameSpecial::especialAccepted);
    // Before the print dialog shows, which a connection to the command would come after.
    connect(print_, &FramePrint::printStarting, special_, &FrameSpecial::FechaEspecial);
}

void TFrameForm::connectCommands() {
    const FrameActions& a = actions_;
    connect(a.abrir, &QAction::triggered, this, &TFrameForm::abrir);
    connect(a.toolAbrir, &QAction::triggered, this, [this] {
        // The toolbar button goes to the assistant first. The plain file dialog opens when there
        // is no assistant or openButtonClicked returns false.
        if (!assisAbre_ || !assisAbre_->openButtonClicked()) abrir();
    });
    connect(a.abrirAssistido, &QAction::triggered, this, [this] {
        if (assisAbre_) assisAbre_->AbrirAssistido1Click();
    });
    connect(a.abrirRemoto, &QAction::triggered, remote_, &FrameRemote::AbrirRemoto1Click);
    connect(a.fechar, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* window = mdiArea_->activeSubWindow()) window->close();
    });
    connect(a.sair, &QAction::triggered, this, &QWidget::close);
    connect(a.fonteImpressao, &QAction::triggered, this, &TFrameForm::configurePrinterFont);
    connect(a.copiarPagina, &QAction::triggered, this, &TFrameForm::copyPage);
    for (QAction* zoomIn : {a.zoomIn, a.toolZoomIn}) {
        connect(zoomIn, &QAction::triggered, this, [this] { zoom(+1); });
    }
    for (QAction* zoomOut : {a.zoomOut, a.toolZoomOut}) {
        connect(zoomOut, &QAction::triggered, this, [this] { zoom(-1); });
    }
    for (QAction* normal : {a.normal, a.toolNormal}) {
        connect(normal, &QAction::triggered, this, &TFrameForm::zoomNormal);
    }
    connect(a.fonteVideo, &QAction::triggered, this, &TFrameForm::configureScreenFont);
    connect(a.corFundo, &QAction::triggered, this, &TFrameForm::configureBandColour);
    connect(a.modoTexto, &QAction::triggered, this, &TFrameForm::toggleTextMode);
    connect(a.copiarSelecionado, &QAction::triggered, this, &TFrameForm::copySelection);
    for (QAction* scale : a.scales) {
        connect(scale, &QAction::triggered, this, [this, scale] { mScreenWidthClick(scale); });
    }
    connect(a.paginaProxima, &QAction::triggered, this, &TFrameForm::nextPage);
    connect(a.paginaAnterior, &QAction::triggered, this, &TFrameForm::previousPage);
    connect(a.paginaPrimeira, &QAction::triggered, this, [this] { edgePage(false); });
    connect(a.paginaUltima, &QAction::triggered, this, [this] { edgePage(true); });
    // showNormal first takes each window out of its maximised or minimised state, so the geometry
    // set next applies. For example, three windows in a viewport 500 pixels high get 166 each,
    // with tops at 0, 166 and 332, and the 2 pixels the division drops stay below them.
    connect(a.empilhar, &QAction::triggered, this, [this] {
        // Windows stacked one above the other, each the full width of the frame.
        const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
        if (windows.isEmpty()) return;
        const QRect area = mdiArea_->viewport()->rect();
        const int height = area.height() / static_cast<int>(windows.size());
        int top = 0;
        for (QMdiSubWindow* window : windows) {
            window->showNormal();
            window->setGeometry(0, top, area.width(), height);
            top += height;
        }
    });
    connect(a.ladoALado, &QAction::triggered, mdiArea_, &QMdiArea::tileSubWindows);
    connect(a.cascata, &QAction::triggered, mdiArea_, &QMdiArea::cascadeSubWindows);
    connect(a.rearranjaIcons, &QAction::triggered, this, [this] {
        // Minimised windows lined up along the bottom of the frame.
        int left = 0;
        for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
            if (!window->isMinimized()) continue;
            // Each minimised window sits on the viewport's bottom edge, placed left to right in
            // list order.
            window->move(left, mdiArea_->viewport()->height() - window->height());
            left += window->width();
        }
    });
    connect(a.janelaMenu, &QMenu::aboutToShow, this, &TFrameForm::fillWindowMenu);
    connect(a.sobre, &QAction::triggered, this, &TFrameForm::showAbout);
    connect(a.helpSobre, &QAction::triggered, this, &TFrameForm::showAbout);
    connect(a.help, &QAction::triggered, this, &TFrameForm::showHelp);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TFrameForm::windowActivated);

    connect(pageControls_, &PositionControls::scrollEnded, this, &TFrameForm::Scrolla2);
    connect(pageControls_->goButton(), &QPushButton::clicked, this, &TFrameForm::goToPage);
    // Typing in an edit makes its button the one that Enter presses.
    auto makeDefault = [this](QPushButton* button) {
        // Only one go button is the default at a time; the previous one loses the flag.
        if (defaultButton_) defaultButton_->setDefault(false);
        defaultButton_ = button;
        button->setDefault(true);
    };
    connect(pageControls_->edit(), &QLineEdit::textEdited, this,
            [=, this] { makeDefault(pageControls_->goButton()); });
    connect(searchControls_->edit(), &QLineEdit::textEdited, this,
            [=, this] { makeDefault(searchControls_->goButton()); });
    for (QLineEdit* edit : {pageControls_->edit(), searchControls_->edit()}) {
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            // Return presses the current default button only when it is enabled. Before any typing
            // defaultButton_ is null, and Return does nothing.
            if (defaultButton_ && defaultButton_->isEnabled()) defaultButton_->click();
        });
    }
}

QMdiSubWindow* TFrameForm::currentSubWindow() const {
    if (QMdiSubWindow* window = mdiArea_->activeSubWindow()) return window;
    // Without focus (a tool window or another application in front) the top window counts.
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists windows from bottom to top, so back() is the topmost.
    return windows.isEmpty() ? nullptr : windows.back();
}

TEditForm* TFrameForm::activeReport() const {
    QMdiSubWindow* window = currentSubWindow();
    // qobject_cast gives null for a sub window whose widget is not a report.
    return window ? qobject_cast<TEditForm*>(window->widget()) : nullptr;
}

QList<TEditForm*> TFrameForm::reports() const {
    QList<TEditForm*> list;
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        if (auto* report = qobject_cast<TEditForm*>(window->widget())) list.append(report);
    }
    return list;
}

common::Result<store::StoreSession*> TFrameForm::workSession() {
    // Made on first need and kept for the frame's life. A failure is returned without storing
    // anything, so the next call tries again.
    if (!storeSession_) {
        auto session = store::StoreSession::create();
        if (!session) return session.error();
        storeSession_.emplace(std::move(*session));
    }
    return &*storeSession_;
}

// Null means the message has already been shown; callers only need to check for null.
store::StoreSession* TFrameForm::storeSession() {
    auto session = workSession();
    if (!session) {
        interaction_.showMessage(session.error().message);
        return nullptr;
    }
    return *session;
}

std::filesystem::path TFrameForm::settingsDirectory() const {
    return render::settingsDirectory(currentDirectory_, common::userConfigDirectory());
}

void TFrameForm::abrir() {
    const QStringList files = interaction_.chooseFilesToOpen(kReportFilter, dialogDirectory_);
    openReports(files);
}

void TFrameForm::openReports(const QStringList& files) {
    // Files are opened from last to first, so the first file chosen is the last window added.
    for (auto file = files.crbegin(); file != files.crend(); ++file) openLocalReport(toPath(*file));
}

catalog::AccessGrant TFrameForm::checkAccess(const std::filesystem::path& report) {
    // Without a user name nobody can be checked, so nothing is opened.
    return access_ ? access_->check(report) : catalog::AccessGrant{};
}

// The failure message is shown here; callers only learn whether the report opened.
bool TFrameForm::openLocalReport(const std::filesystem::path& report) {
    common::Status opened = openReport(checkAccess(report), catalog::ReportSource::local(report));
    if (!opened) interaction_.showMessage(opened.error().message);
    return opened.ok();
}

common::Status TFrameForm::openReport(const catalog::AccessGrant& grant,
                                      catalog::ReportSource source,
                                      const std::string& refusalTail) {
    auto session = workSession();
    if (!session) return session.error();
    // A source with pages is a remote one. The flag and the name are copied now because source is
    // moved into openCheckedReport below.
    const bool remote = source.pages != nullptr;
    const std::string name = source.name;
    // The hourglass lives until the function returns, including on the error return below.
    OverrideCursor hourglass;
    auto opened = catalog::openCheckedReport(grant, std::move(source), **session, interaction_,
                                             {.refusalTail = refusalTail});
    if (!opened) return opened.error();
    // The local open notes the current directory as the base of the settings files.
    if (!remote) {
        std::error_code error;
        // Read again after the open, so settingsDirectory below uses the current directory as the
        // open left it.
        currentDirectory_ = std::filesystem::current_path(error);
    }
    auto* report = new TEditForm({interaction_, **session, displaySettings_, settingsDirectory(),
                                  std::move(opened->blocker)});
    QMdiSubWindow* window = mdiArea_->addSubWindow(report);
    // Closing the sub window deletes it together with the report inside.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A server path may separate its folders with "\" as well.
    const std::filesystem::path path(name);
    window->setWindowTitle(
        QString::fromStdString(remote ? remote::serverFileName(name) : path.filename().string()));
    window->showMaximized();
    // The report's signals and its annotations are hooked up before Open, so the first page shown
    // already reaches the frame's rows and the overlay.
    listenTo(*report);
    if (annotations_) annotations_->attach(*report);
    report->Open(std::move(opened->document));
    // The next file dialog starts in the folder of the last local report.
    if (!remote) dialogDirectory_ = QString::fromStdString(path.parent_path().string());
    showPositionsOf(*report);
    setOpenCommandsEnabled(true);
    return common::Ok{};
}

void TFrameForm::listenTo(TEditForm& report) {
    // Only the active window's news reach the frame's rows and labels.
    auto active = [this, &report] { return activeReport() == &report; };
    connect(&report, &TEditForm::pageShown, this, [this, &report, active] {
        if (active()) pageControls_->setState(report.positions().pages);
    });
    connect(&report, &TEditForm::pageTurnWanted, this, [this, active](int step) {
        if (!active()) return;
        if (step > 0) {
            nextPage();
        } else {
            previousPage();
        }
    });
    connect(&report, &TEditForm::caretMoved, this, [this, active](int line, int column) {
        if (active())
            statusLabel_->setText(QStringLiteral("Linha %1: Coluna %2").arg(line).arg(column));
    });
    connect(&report, &TEditForm::textModeChanged, this, [this, active](bool text) {
        if (!active()) return;
        actions_.modoTexto->setChecked(text);
        if (!text) statusLabel_->clear();
    });
    connect(&report, &TEditForm::scaleApplied, this, [this, active](int index) {
        // index is the position of the scale action in actions_.scales.
        if (active()) actions_.scales.at(index)->setChecked(true);
    });
    connect(&report, &TEditForm::closing, this, &TFrameForm::reportClosed);
    search_->watch(report);
    print_->watch(report);
}

void TFrameForm::showPositionsOf(const TEditForm& report) {
    searchControls_->setState(report.positions().hits);
    pageControls_->setState(report.positions().pages);
}

void TFrameForm::setOpenCommandsEnabled(bool enabled) {
    for (QAction* action : actions_.enabledWhileOpen) {
        // The scale commands stay enabled once a report has been opened.
        if (!enabled && actions_.scales.contains(action)) continue;
        action->setEnabled(enabled);
    }
}

void TFrameForm::windowActivated(QMdiSubWindow* window) {
    auto* report = window ? qobject_cast<TEditForm*>(window->widget()) : nullptr;
    if (!report) return;
    showPositionsOf(*report);
    actions_.modoTexto->setChecked(report->isTextMode());
}

void TFrameForm::reportClosed(TEditForm* report) {
    const QList<TEditForm*> open = reports();
    // Returns unless the closing report is the only one listed or none is listed. With two windows
    // open and one closing, open.size() is 2 and nothing is reset. With one open and it is the
    // closing one, the rows and commands are reset.
    if (open.size() > 1 || (open.size() == 1 && open.front() != report)) return;
    actions_.indicadorGrafica->setVisible(false);
    actions_.indicadorTexto->setVisible(false);
    searchControls_->reset();
    pageControls_->reset();
    statusLabel_->clear();
    setOpenCommandsEnabled(false);
    actions_.modoTexto->setChecked(false);
    actions_.localizarProxima->setEnabled(false);
    // When the remote side handles the last close, the local assistant is not told.
    if (remote_->lastReportClosed()) return;
    if (assisAbre_) assisAbre_->lastReportClosed();
}

void TFrameForm::Scrolla2() {
    TEditForm* report = activeReport();
    if (!report) return;
    OverrideCursor hourglass;
    // The scroll bar is zero based: value 0 shows page 1.
    const int page = pageControls_->scrollBar()->value() + 1;
    // A page of the window's search shows its hits however it was reached.
    if (search_->showIfHitPage(*report, page)) return;
    report->showPage(page);
}

void TFrameForm::nextPage() {
    QScrollBar* bar = pageControls_->scrollBar();
    // At the last page the command does nothing. setState rebuilds the row with the same range and
    // label, and only the value moves.
    if (!activeReport() || bar->value() >= bar->maximum()) return;
    pageControls_->setState(
        {bar->minimum(), bar->maximum(), bar->value() + 1, pageControls_->positionLabel()->text()});
    Scrolla2();
}

void TFrameForm::previousPage() {
    QScrollBar* bar = pageControls_->scrollBar();
    if (!activeReport() || bar->value() <= bar->minimum()) return;
    pageControls_->setState(
        {bar->minimum(), bar->maximum(), bar->value() - 1, pageControls_->positionLabel()->text()});
    Scrolla2();
}

void TFrameForm::edgePage(bool last) {
    QScrollBar* bar = pageControls_->scrollBar();
    const int target = last ? bar->maximum() : bar->minimum();
    // When the row is already at the first or last page, the command does nothing.
    if (!activeReport() || bar->value() == target) return;
    pageControls_->setState(
        {bar->minimum(), bar->maximum(), target, pageControls_->positionLabel()->text()});
    Scrolla2();
}

void TFrameForm::goToPage() {
    // A click on Go makes it stop being the default, so Return will not press it again until the
    // edit is typed in once more.
    if (defaultButton_ == pageControls_->goButton()) {
        defaultButton_->setDefault(false);
        defaultButton_ = nullptr;
    }
    if (!activeReport()) return;
    QLineEdit* edit = pageControls_->edit();
    bool whole = false;
    // For example, "12" gives position 11, which is page 12. "0" or "-3" gives position 0. "abc"
    // sets the text to 1 and shows page 1. A number past the end is clamped to the last page.
    long long value = edit->text().trimmed().toLongLong(&whole);
    if (!whole) {
        edit->setText(QStringLiteral("1"));
        value = 1;
    }
    QScrollBar* bar = pageControls_->scrollBar();
    const long long position =
        std::clamp<long long>(value <= 0 ? 0 : value - 1, bar->minimum(), bar->maximum());
    pageControls_->setState({bar->minimum(), bar->maximum(), static_cast<int>(position),
                             pageControls_->positionLabel()->text()});
    Scrolla2();
}

void TFrameForm::mScreenWidthClick(QAction* scale) {
    scale->setChecked(true);
    // A scale action's position in actions_.scales is the scale number the report gets.
    if (TEditForm* report = activeReport())
        report->setScale(static_cast<int>(actions_.scales.indexOf(scale)));
}

void TFrameForm::zoom(int step) {
    TEditForm* report = activeReport();
    if (!report) return;
    const int ticked =
        static_cast<int>(actions_.scales.indexOf(actions_.scaleGroup->checkedAction()));
    // For example, with tick 3 a zoom in (+1) ticks entry 2. At entry 0 a zoom in leaves the tick
    // where it is, and with nothing ticked indexOf gives -1. The report zooms in every case.
    const int next = ticked - step;  // the menu runs from the largest view down
    if (ticked >= 0 && next >= 0 && next < actions_.scales.size()) {
        mScreenWidthClick(actions_.scales.at(next));
    }
    report->zoomBy(step);
}

void TFrameForm::zoomNormal() {
    TEditForm* report = activeReport();
    if (!report) return;
    // The scale100 entry is ticked before the report's own zoom is reset.
    mScreenWidthClick(scale100());
    report->resetZoom();
}

void TFrameForm::writeSetting(const std::filesystem::path& file, const common::Status& status) {
    if (!status) interaction_.showMessage(status.error().message);
    (void)file;
}

void TFrameForm::configurePrinterFont() {
    if (!activeReport()) return;
    // The printer font is shared by the frame through displaySettings_, while the screen font
    // belongs to each report.
    auto font = interaction_.chooseFont(toQFont(displaySettings_.printer));
    if (!font) return;
    displaySettings_.printer = fromQFont(*font);
    const auto file = settingsDirectory() / render::kPrinterFile;
    // A failed write only shows a message; the new font stays in use.
    writeSetting(file, render::writeFontFile(file, displaySettings_.printer));
}

void TFrameForm::configureScreenFont() {
    TEditForm* report = activeReport();
    if (!report) return;
    auto font = interaction_.chooseFont(toQFont(report->screenFont()));
    if (!font) return;
    report->setScreenFont(fromQFont(*font));
    const auto file = settingsDirectory() / render::kVideoFile;
    writeSetting(file, render::writeFontFile(file, report->screenFont()));
}

void TFrameForm::configureBandColour() {
    TEditForm* report = activeReport();
    if (!report) return;
    auto colour = interaction_.chooseColour(toQColor(displaySettings_.bandColour));
    if (!colour) return;
    displaySettings_.bandColour = fromQColor(*colour);
    // The band colour lives in the shared displaySettings_, but only the active window is redrawn
    // here.
    report->redraw();
    const auto file = settingsDirectory() / render::kColourFile;
    writeSetting(file, render::writeColourFile(file, displaySettings_.bandColour));
}

void TFrameForm::toggleTextMode() {
    TEditForm* report = activeReport();
    if (!report) {
        // Without a report window, the tick the action just set is taken back.
        actions_.modoTexto->setChecked(false);
        return;
    }
    // The action has already flipped its tick: it now tells the mode wanted.
    report->setTextMode(actions_.modoTexto->isChecked());
}

void TFrameForm::copyPage() {
    if (TEditForm* report = activeReport()) report->copyPage();
}

void TFrameForm::copySelection() {
    if (TEditForm* report = activeReport()) report->copySelection();
}

void TFrameForm::fillWindowMenu() {
    QMenu* menu = actions_.janelaMenu;
    const QList<QAction*> all = menu->actions();
    // Everything after the separator is the list of open windows, rebuilt each time.
    bool afterSeparator = false;
    // For example, with items Cascata, Lado a Lado, a separator, "&1 A" and "&2 B", the last two
    // are removed and then rebuilt from the current windows.
    for (QAction* action : all) {
        if (afterSeparator) {
            menu->removeAction(action);
            action->deleteLater();
        }
        if (action->isSeparator()) afterSeparator = true;
    }
    int number = 1;
    // One tick, on the window the commands act on, which is also the one shown in front.
    delete menu->findChild<QActionGroup*>(QStringLiteral("OpenWindows"));
    auto* ticks = new QActionGroup(menu);
    ticks->setObjectName(QStringLiteral("OpenWindows"));
    const QMdiSubWindow* current = currentSubWindow();
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        QAction* item =
            menu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(window->windowTitle()));
        item->setCheckable(true);
        ticks->addAction(item);
        item->setChecked(window == current);
        // Each item holds its window. The menu is rebuilt before every showing, so no item
        // outlives the windows it was built from.
        connect(item, &QAction::triggered, this,
                [this, window] { mdiArea_->setActiveSubWindow(window); });
    }
}

void TFrameForm::showHelp() {
    if (auto help = helpLocation(programDirectory_)) {
        if (!interaction_.openWithDesktop(QString::fromStdString(help->string())))
            interaction_.showMessage("Não foi possível abrir a ajuda: " + help->string());
    } else {
        std::string looked;
        // When no help is found, the message lists every place that was searched.
        for (const std::filesystem::path& candidate : helpCandidates(programDirectory_))
            looked += "\n" + candidate.string();
        interaction_.showMessage("Ajuda não encontrada. Procurada em:" + looked);
    }
    // With no report open, the open assistant shows again after help.
    if (assisAbre_ && reports().isEmpty()) assisAbre_->showAgain();
}

void TFrameForm::showAbout() {
    interaction_.runModal(*about_);
}

void TFrameForm::closeEvent(QCloseEvent* event) {
    // The size is saved only in a normal state, so a maximised or full-screen frame does not store
    // the screen's size.
    if (!isMaximized() && !isFullScreen()) saveFrameSize(frameSizeFile(), size());
    // Every window goes, each erasing its work files, even when one of them fails.
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) window->close();
    // The query file and the work folder go with the session.
    storeSession_.reset();
    databases_->shutdown();
    event->accept();
}

}  // namespace vellumark::gui
