/*
 * Drives the remote open assistant. AbrirRemoto1Click logs in once and turns the returned
 * catalogue text into the report tree. Button1Click asks the service for the runs of the group
 * chosen in that tree and lists them, with paths_ beside them. Button2Click sends each selected
 * row's server path to the service and emits runOpened for each run it opened. service_ is set
 * only by a successful login and both button handlers need it; paths_ stays index-aligned with the
 * list rows, so clearRuns empties both together.
 */
#include "gui/remote/assis_abre_remoto_form.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/remote/remote_assistant.h"
#include "core/remote/remote_catalogue.h"
#include "core/remote/run_path.h"
#include "core/remote/service_contract.h"
#include "gui/catalog/tree_widget_nodes.h"
#include "gui/paint/override_cursor.h"
#include "gui/remote/log_in_remoto_form.h"

namespace vellumark::gui {
namespace {

// True for empty text or text made only of spaces, CR, LF and tabs; it decides whether the
// server's login answer is added to the failure message.
bool blank(const std::string& text) {
    return text.find_first_not_of(" \r\n\t") == std::string::npos;
}

}  // namespace

TAssisAbreRemotoForm::TAssisAbreRemotoForm(RemoteWindowContext context)
    : QDialog(&context.frame),
      context_(std::move(context)),
      tree_(new QTreeWidget(this)),
      runs_(new QListWidget(this)),
      runsButton_(new QPushButton(QStringLiteral("Relatórios"), this)),
      openButton_(new QPushButton(QStringLiteral("Abrir"), this)),
      exitButton_(new QPushButton(QStringLiteral("Sair"), this)) {
    setWindowTitle(QStringLiteral("Assistente de abertura de relatórios remotos"));
    setModal(false);
    resize(760, 360);

    tree_->setObjectName(QStringLiteral("TreeView1"));
    runs_->setObjectName(QStringLiteral("ListBox2"));
    runsButton_->setObjectName(QStringLiteral("Button1"));
    openButton_->setObjectName(QStringLiteral("Button2"));
    exitButton_->setObjectName(QStringLiteral("Button3"));
    tree_->setHeaderHidden(true);
    tree_->setSortingEnabled(false);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several runs can be selected and opened with one press of "Abrir".
    runs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The page counts are padded to line up, which only a fixed-pitch font shows.
    runs_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* lists = new QHBoxLayout;
    lists->addWidget(tree_, 2);
    lists->addWidget(runs_, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {runsButton_, openButton_, exitButton_}) {
        // No button becomes the dialog's default when it takes focus, so Enter does not run a
        // command through whichever button was last focused.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    connect(runsButton_, &QPushButton::clicked, this, &TAssisAbreRemotoForm::Button1Click);
    // Double-clicking a tree node lists its runs exactly as "Relatórios" does.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &TAssisAbreRemotoForm::Button1Click);
    connect(openButton_, &QPushButton::clicked, this, &TAssisAbreRemotoForm::Button2Click);
    // Double-clicking a run opens the whole selection exactly as "Abrir" does.
    connect(runs_, &QListWidget::itemDoubleClicked, this, &TAssisAbreRemotoForm::Button2Click);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::close);
}

bool TAssisAbreRemotoForm::AbrirRemoto1Click() {
    // Later calls reuse the built tree and the login. catalogueBuilt_ is set only at the end of a
    // full success, so after any failure the next call logs in again.
    if (catalogueBuilt_) return true;
    clearRuns();
    std::optional<std::string> text;
    {
        // The hourglass lasts only for the login round trip and ends with this block, before the
        // catalogue is parsed.
        OverrideCursor hourglass;
        // Emptied before the login, so after a failed attempt catalogue_ holds nothing from an
        // earlier one.
        catalogue_ = {};
        text = logIn();
    }
    if (!text) return false;
    // The login answer text is the catalogue; a parse error is shown and false keeps the window
    // hidden.
    auto lists = remote::readRemoteCatalogue(*text);
    if (!lists) {
        ui().showMessage(lists.error().message);
        return false;
    }
    catalogue_ = std::move(*lists);
    ui().showNotice("Montando árvore de relatórios remotos, aguarde...");
    // The remote tree matches the system code as the local one does.
    nodes_ = catalog::buildAssistedOpenTree(catalogue_, false);
    fillTreeWidget(*tree_, nodes_);
    ui().closeNotice();
    clearRuns();
    catalogueBuilt_ = true;
    return true;
}

std::optional<std::string> TAssisAbreRemotoForm::logIn() {
    // Reset first so the check after runModal sees only this run's answer, not a result left by an
    // earlier showing of the dialog.
    context_.login.setResult(QDialog::Rejected);
    // A configured address logs in with the configured fields; the dialog asks only without one.
    context_.login.fillFields();
    std::string address = context_.login.address();
    // Only an empty configured address shows the dialog; Cancel there returns nothing without any
    // message.
    if (address.empty()) {
        context_.runModal(context_.login);
        if (context_.login.result() != QDialog::Accepted) return std::nullopt;
        address = context_.login.address();
    }
    const std::string user = context_.login.user();
    const std::string password = context_.login.password();

    // connection stays 0 on every failure path, so the one check below covers connect errors, call
    // errors and an answer whose ConnectionID is 0; a transport failure therefore shows its own
    // error and then the login failure.
    std::int32_t connection = 0;
    std::string result;
    auto client = remote::ServiceClient::connect(address, context_.transport);
    if (!client) {
        ui().showMessage(client.error().message);
    } else if (auto answer = client->LogIn(user, password); !answer) {
        ui().showMessage(answer.error().message);
    } else {
        connection = answer->ConnectionID;
        result = std::move(answer->text);
    }
    if (connection == 0) {
        // Example: an answer with ConnectionID 0 and text "blocked" shows kLoginFailed, a newline,
        // then "blocked"; a blank text shows kLoginFailed alone.
        ui().showMessage(blank(result) ? std::string(remote::kLoginFailed)
                                       : std::string(remote::kLoginFailed) + "\n" + result);
        return std::nullopt;
    }
    // service_ is replaced only here, on success; report windows receive this shared pointer
    // through service().
    service_ = std::make_shared<remote::ServiceClient>(std::move(*client));
    return result;
}

// Rows of runs_ and entries of paths_ match by index, so they are always cleared together.
void TAssisAbreRemotoForm::clearRuns() {
    runs_->clear();
    paths_.clear();
}

void TAssisAbreRemotoForm::Button1Click() {
    // Nothing happens unless a group can be resolved from the selected tree node and a login has
    // succeeded.
    auto chosen = catalog::chosenGroup(nodes_, selectedTreeNode(*tree_), ui());
    if (!chosen || !service_) return;
    // Cleared before the request, so a failed or empty answer leaves the list empty rather than
    // stale.
    clearRuns();
    const std::string& codRel = chosen->report->text;
    // A missing folder is sent as an empty string; the request still goes out.
    const std::string folder =
        remote::remoteCatalogueFolder(catalogue_, *chosen->report, *chosen->group).value_or("");
    ui().showNotice(folder);
    // The lambda limits the hourglass to the service call, so the error message below appears with
    // the normal cursor.
    common::Result<remote::RunLists> listed = [&] {
        OverrideCursor hourglass;
        return service_->GetRelatorio(codRel, folder);
    }();
    if (!listed) {
        ui().showMessage(listed.error().message);
        return;
    }
    // Either list empty counts as no runs found; otherwise the displayed lines fill the list and
    // paths_ takes the paths row for row.
    if (listed->displayed.empty() || listed->paths.empty()) {
        ui().showNotice("Nenhum relatório encontrado...");
        return;
    }
    for (const std::string& line : listed->displayed) runs_->addItem(QString::fromStdString(line));
    paths_ = std::move(listed->paths);
}

void TAssisAbreRemotoForm::Button2Click() {
    std::vector<int> chosen;
    // Selection order follows the user's clicks; the rows are sorted below so runs open from top
    // to bottom.
    for (const QListWidgetItem* item : runs_->selectedItems()) chosen.push_back(runs_->row(item));
    if (chosen.empty()) {
        ui().showNotice("Nenhum relatório selecionado para abertura");
        return;
    }
    std::sort(chosen.begin(), chosen.end());
    ui().closeNotice();
    const std::string user = context_.login.user();
    for (int row : chosen) {
        const auto n = static_cast<std::size_t>(row);
        // Rows are skipped silently when there is no service, no path for the row, or a path of 20
        // characters or fewer.
        if (!service_ || n >= paths_.size() || paths_[n].size() <= 20) continue;
        // The first 20 characters are the prefix kept beside the line; for example, a 57-character
        // entry sends its last 37 characters as the server path.
        const std::string path = paths_[n].substr(20);
        auto opened = [&] {
            OverrideCursor hourglass;
            return service_->AbreRelatorio(path);
        }();
        if (!opened) {
            // A failed call ends the command, as any service error does.
            ui().showMessage(opened.error().message);
            break;
        }
        // kOpened emits runOpened; any other status becomes a message only when statusMessage has
        // one for it, and the loop continues.
        if (opened->first == remote::kOpened) {
            emit runOpened(path, opened->second);
        } else if (auto message =
                       remote::statusMessage(opened->first, user, remote::serverFileName(path))) {
            ui().showMessage(*message);
        }
    }
    // Also clears the notice that Button1Click left showing the folder.
    ui().closeNotice();
}

void TAssisAbreRemotoForm::showEvent(QShowEvent* event) {
    // Docks the window along the bottom of the frame, 10 px in from each side and 20 px above the
    // bottom. Example: a frame at (100,50) sized 1000x800 with height 360 gives x 110, y 470,
    // width 980.
    const QRect frame = context_.frame.geometry();
    setGeometry(frame.x() + 10, frame.y() + frame.height() - height() - 20, frame.width() - 20,
                height());
    QDialog::showEvent(event);
}

void TAssisAbreRemotoForm::closeEvent(QCloseEvent* event) {
    // Otherwise a notice left by Button1Click would outlive the window.
    ui().closeNotice();
    QDialog::closeEvent(event);
}

}  // namespace vellumark::gui
