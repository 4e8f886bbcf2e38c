/*
 * The assisted-open window joins a report tree, a run list and three buttons to
 * catalog::AssistedOpen. Picking a tree node lists that group's runs into `listing_`. The selected
 * rows of the run list are sorted and handed back with `listing_` to be opened through `open_`.
 * The window also brings itself up on the frame's activation, when the last report closes and from
 * the frame's open button. Each of these paths probes the catalogue and goes through the event
 * loop and `whenNoDialogIsUp`, so a modal dialog the user is answering stays in front.
 */
#include "gui/catalog/assis_abre_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/catalog/catalogue_loader.h"
#include "gui/catalog/tree_widget_nodes.h"

namespace vellumark::gui {
namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The frame parents the dialog, and the assistant gets the same access check that `access_` keeps.
TAssisAbreForm::TAssisAbreForm(AssistedOpenContext context)
    : QDialog(&context.frame),
      access_(context.access),
      assistant_(context.access, std::move(context.archiveRoot)),
      frame_(context.frame),
      open_(std::move(context.open)),
      reportsOpen_(std::move(context.reportsOpen)),
      tree_(new QTreeWidget(this)),
      filtered_(new QCheckBox(QStringLiteral("Filtrado"), this)),
      runsButton_(new QPushButton(QStringLiteral("Relatórios"), this)),
      runs_(new QListWidget(this)),
      openButton_(new QPushButton(QStringLiteral("Abrir"), this)),
      exitButton_(new QPushButton(QStringLiteral("Sair"), this)) {
    setWindowTitle(QStringLiteral("Assistente de abertura de relatórios"));
    // Not modal, so the frame and its reports stay usable while the assistant is open.
    setModal(false);
    resize(760, 360);

    tree_->setObjectName(QStringLiteral("TreeView1"));
    filtered_->setObjectName(QStringLiteral("FiltradoCheckBox"));
    runsButton_->setObjectName(QStringLiteral("Button1"));
    runs_->setObjectName(QStringLiteral("ListBox2"));
    openButton_->setObjectName(QStringLiteral("Button2"));
    exitButton_->setObjectName(QStringLiteral("Button3"));
    tree_->setHeaderHidden(true);
    // Items stay in the order of the assistant's nodes.
    tree_->setSortingEnabled(false);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several runs can be picked with Shift or Ctrl, and `openRunsClicked` opens every selected
    // one.
    runs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The page counts are padded to line up, which only a fixed-pitch font shows.
    runs_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The box starts from the assistant's own filter state.
    filtered_->setChecked(assistant_.filtered());

    auto* lists = new QHBoxLayout;
    // The stretch factors 2 and 3 give the run list the wider share.
    lists->addWidget(tree_, 2);
    lists->addWidget(runs_, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(filtered_);
    buttons->addStretch();
    for (QPushButton* button : {runsButton_, openButton_, exitButton_}) {
        // Switched off, Enter in the tree or the list presses none of these buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    connect(runsButton_, &QPushButton::clicked, this, &TAssisAbreForm::listRunsClicked);
    // A double-click on a tree item does what the Relatórios button does.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &TAssisAbreForm::listRunsClicked);
    connect(openButton_, &QPushButton::clicked, this, &TAssisAbreForm::openRunsClicked);
    connect(runs_, &QListWidget::itemDoubleClicked, this, &TAssisAbreForm::openRunsClicked);
    // `clicked` fires only on a user click, so the setChecked call in the constructor does not
    // rebuild the tree.
    connect(filtered_, &QCheckBox::clicked, this, &TAssisAbreForm::FiltradoCheckBoxClick);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::close);
    // The frame's WindowActivate events reach eventFilter through this filter.
    frame_.installEventFilter(this);
}

void TAssisAbreForm::AbrirAssistido1Click() {
    // This is read before AbrirAssistido runs, since that call may record a mode. An empty mode
    // means no tree is kept, so the tree is rebuilt and the old list and listing are dropped.
    const bool rebuilds = assistant_.mode().empty();
    if (!assistant_.AbrirAssistido()) return;
    if (rebuilds) {
        fillTreeWidget(*tree_, assistant_.tree());
        runs_->clear();
        // Cleared together with the list, so openRuns never receives row numbers from a listing no
        // longer shown.
        listing_ = {};
    }
    // Raised and activated even when the window is already visible, so it comes to the front.
    show();
    raise();
    activateWindow();
}

void TAssisAbreForm::listRunsClicked() {
    // With no tree item selected this gets nothing, and the run list is left as it was.
    auto listing = assistant_.listRuns(selectedTreeNode(*tree_));
    if (!listing) return;
    // Kept because the rows of the run list are the lines of `displayed`, in order, and openRuns
    // maps row numbers back through it.
    listing_ = std::move(*listing);
    runs_->clear();
    for (const std::string& line : listing_.displayed) runs_->addItem(fromUtf8(line));
}

void TAssisAbreForm::openRunsClicked() {
    std::vector<std::size_t> chosen;
    for (const QListWidgetItem* item : runs_->selectedItems()) {
        chosen.push_back(static_cast<std::size_t>(runs_->row(item)));
    }
    // selectedItems comes in the order of selection; sorting gives list order. Rows picked 4 then
    // 1 open as 1, 4.
    std::sort(chosen.begin(), chosen.end());
    assistant_.openRuns(listing_, chosen, open_);
}

void TAssisAbreForm::FiltradoCheckBoxClick() {
    assistant_.setFiltered(filtered_->isChecked());
    AbrirAssistido1Click();
}

bool TAssisAbreForm::eventFilter(QObject* watched, QEvent* event) {
    // The event is only noted here; it still falls through to the base filter below.
    if (watched == &frame_ && event->type() == QEvent::WindowActivate) frameActivated();
    // The dialog being waited on has been hidden: the filter is removed and the pointer cleared
    // before the retry is queued.
    if (watched == waitedDialog_ && event->type() == QEvent::Hide) {
        waitedDialog_->removeEventFilter(this);
        waitedDialog_ = nullptr;
        // Once the dialog's own close has run; another one may have come up by then.
        QTimer::singleShot(0, this, [this] {
            // std::exchange empties the pending request before it is passed on, so a dialog still
            // up simply stores it again and is watched in turn.
            if (waitingBringUp_) whenNoDialogIsUp(std::exchange(waitingBringUp_, {}));
        });
    }
    return QDialog::eventFilter(watched, event);
}

void TAssisAbreForm::whenNoDialogIsUp(std::function<void()> bringUp) {
    QWidget* modal = QApplication::activeModalWidget();
    // The assistant never counts as a dialog in its own way.
    if (modal == nullptr || modal == this) {
        // The request run now supersedes any earlier one still waiting.
        waitingBringUp_ = nullptr;
        bringUp();
        return;
    }
    waitingBringUp_ = std::move(bringUp);
    // The same dialog is already watched; only the stored request was replaced.
    if (waitedDialog_ == modal) return;
    // A different modal dialog is now in front, so only that one is watched.
    if (waitedDialog_) waitedDialog_->removeEventFilter(this);
    waitedDialog_ = modal;
    modal->installEventFilter(this);
}

bool TAssisAbreForm::catalogueAnswers(bool connectWhenClosed) {
    return catalog::catalogueAnswers(access_.databases().catalogue(), connectWhenClosed);
}

void TAssisAbreForm::frameActivated() {
    // Frame activation brings the assistant up at most once, and never once the assistant holds a
    // mode.
    if (broughtUpByFrame_ || !assistant_.mode().empty()) return;
    // The flag is set before the probe, so a failed probe leaves it set. Only a success clears it.
    catalogueFailure_ = true;
    if (!catalogueAnswers(false)) return;
    catalogueFailure_ = false;
    broughtUpByFrame_ = true;
    // Out of the activation itself: the command may show message boxes.
    QTimer::singleShot(0, this, [this] { whenNoDialogIsUp([this] { AbrirAssistido1Click(); }); });
}

void TAssisAbreForm::lastReportClosed() {
    // Without inclusion rules the assistant never comes back by itself.
    if (access_.lists().inclusionRules.empty()) return;
    QTimer::singleShot(0, this, [this] {
        whenNoDialogIsUp([this] {
            // Closing the frame closes every report window; nothing comes back then. Nor
            // when a report was opened while a dialog kept the assistant waiting.
            if (!frame_.isVisible() || (reportsOpen_ && reportsOpen_())) return;
            // After an earlier failure the probe is skipped and the assistant comes up anyway. A
            // first failure only records itself and keeps the window hidden this time.
            if (!catalogueFailure_ && !catalogueAnswers(true)) {
                catalogueFailure_ = true;
                return;
            }
            AbrirAssistido1Click();
        });
    });
}

bool TAssisAbreForm::openButtonClicked() {
    // False tells the frame to show its own file dialog instead.
    if (access_.lists().inclusionRules.empty()) return false;
    if (!catalogueAnswers(true)) {
        catalogueFailure_ = true;
        return false;
    }
    AbrirAssistido1Click();
    return true;
}

void TAssisAbreForm::showAgain() {
    // Only a mode recorded by an earlier open is shown again.
    if (assistant_.mode().empty() || access_.lists().inclusionRules.empty()) return;
    AbrirAssistido1Click();
}

void TAssisAbreForm::showEvent(QShowEvent* event) {
    const QRect frame = frame_.geometry();
    // The window is laid along the bottom of the frame. For a frame at 0,0 of 1000×800 and a
    // height of 360, it goes to x 10, y 420 (800−360−20), width 980.
    setGeometry(frame.x() + 10, frame.y() + frame.height() - height() - 20, frame.width() - 20,
                height());
    QDialog::showEvent(event);
}

void TAssisAbreForm::closeEvent(QCloseEvent* event) {
    // Closing the assistant also takes down the interaction's notice window.
    access_.interaction().closeNotice();
    QDialog::closeEvent(event);
}

}  // namespace vellumark::gui
