/*
 * Runs the find window. Each press of "Localizar" or "Próxima" calls run, which hands the boxes,
 * converted to CP1252, and the target's page reader to finder_. It then hides the window and emits
 * a found signal, or shows the outcome's message. PagePacer drops progress and runs pending events
 * between pages, so "Sair", clearTarget or box edits take effect mid-search. running_ refuses new
 * targets and re-entrant runs while a search is under way.
 */
#include "gui/search/localizar.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/common/cp1252.h"

namespace vellumark::gui {

// The find's interaction while it runs: messages go to the window's interaction, and
// between pages pending events run so "Sair" can be pressed.
class TLocalizar::PagePacer : public common::ForwardingInteraction {
  public:
    PagePacer(TLocalizar& window) : ForwardingInteraction(window.interaction_), window_(window) {}
    // Progress is dropped; "Página Atual" shows the page being read instead.
    void progress(long long, long long) override {}
    bool keepResponsiveAndCheckCancel() override {
        // Pending clicks run here, so "Sair" or clearTarget can set stopRequested_ during a search
        // and end it at the next page.
        QCoreApplication::processEvents();
        return window_.stopRequested_ || window_.interaction_.keepResponsiveAndCheckCancel();
    }

  private:
    TLocalizar& window_;
};

TLocalizar::TLocalizar(common::Interaction& interaction, QWidget* parent)
    : QDialog(parent),
      interaction_(interaction),
      text_(new QLineEdit(this)),
      firstPage_(new QLineEdit("*", this)),
      lastPage_(new QLineEdit("*", this)),
      firstLine_(new QLineEdit("*", this)),
      lastLine_(new QLineEdit("*", this)),
      column_(new QLineEdit("*", this)),
      current_(new QLineEdit(this)),
      wholeReport_(new QRadioButton(QString::fromUtf8("Todo o relatório"), this)),
      inResults_(new QRadioButton("Na pesquisa", this)),
      find_(new QPushButton("Localizar", this)),
      next_(new QPushButton(QString::fromUtf8("Próxima"), this)),
      quit_(new QPushButton("Sair", this)) {
    setWindowTitle("Localizar...");
    setModal(false);
    current_->setReadOnly(true);
    wholeReport_->setChecked(true);
    next_->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow("Localizar:", text_);
    form->addRow(QString::fromUtf8("Página Inicial:"), firstPage_);
    form->addRow(QString::fromUtf8("Página Final:"), lastPage_);
    form->addRow("Linha Inicial:", firstLine_);
    form->addRow("Linha Final:", lastLine_);
    form->addRow("Coluna", column_);
    form->addRow(QString::fromUtf8("Página Atual:"), current_);
    auto* where = new QGroupBox("Localizar em", this);
    auto* whereLayout = new QVBoxLayout(where);
    whereLayout->addWidget(wholeReport_);
    whereLayout->addWidget(inResults_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {find_, next_, quit_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(where);
    layout->addLayout(buttons);

    for (QLineEdit* box : {text_, firstPage_, lastPage_, firstLine_, lastLine_, column_}) {
        // textEdited fires only for user edits, so setText from code leaves the search state
        // alone.
        connect(box, &QLineEdit::textEdited, this, &TLocalizar::criteriaChanged);
    }
    connect(find_, &QPushButton::clicked, this, [this] { run(true); });
    connect(next_, &QPushButton::clicked, this, [this] { run(false); });
    connect(quit_, &QPushButton::clicked, this, [this] {
        // Stops in two ways: the flag ends the loop at PagePacer's next check, and requestStop
        // asks finder_ directly.
        stopRequested_ = true;
        finder_.requestStop();
        hide();
    });
}

bool TLocalizar::setTarget(Target target) {
    // Refused while running_, so the target a search started on is not swapped while it runs.
    if (running_) return false;
    target_ = std::move(target);
    return true;
}

void TLocalizar::clearTarget() {
    stopRequested_ = true;
    finder_.requestStop();
    // An emptied target has no readPage, so run returns at once until a new target is set.
    target_ = {};
}

bool TLocalizar::nextAvailable() const {
    return next_->isEnabled();
}

void TLocalizar::localizarProxima() {
    show();
    raise();
    // click() does nothing while "Próxima" is disabled, so F3 only shows the window then.
    next_->click();
}

void TLocalizar::criteriaChanged() {
    finder_.criteriaChanged();
    next_->setEnabled(false);
    emit nextAvailabilityChanged(false);
}

search::FindBoxes TLocalizar::boxes() const {
    // Each box's UTF-8 text is converted to CP1252 before the finder sees it.
    auto cp = [](const QLineEdit* e) { return common::utf8ToCp1252(e->text().toStdString()); };
    return {cp(text_), cp(firstPage_), cp(lastPage_), cp(firstLine_), cp(lastLine_), cp(column_)};
}

void TLocalizar::run(bool fresh) {
    // Re-entry is possible because PagePacer runs events, for example "Localizar" pressed
    // mid-search; such calls return at once.
    if (running_ || !target_.readPage) return;
    running_ = true;
    stopRequested_ = false;
    // "Na pesquisa" counts only when the target has hit pages; otherwise the whole report is
    // searched even with it checked.
    const bool resultsMode = target_.hitPages.has_value() && inResults_->isChecked();
    // Enabled before the search and left enabled after it; only a box edit disables it again.
    next_->setEnabled(true);
    emit nextAvailabilityChanged(true);
    PagePacer pacer(*this);
    // Held here: the target may be cleared by events that run between pages.
    const std::optional<std::vector<search::TgRegPsq>> hitPages = target_.hitPages;
    // "Página Atual" follows the report page being read.
    // Held here too: clearing the target between pages must not destroy the running reader.
    const search::FindPageReader read = target_.readPage;
    // Wraps the copied reader so each page number reaches "Página Atual" before the finder
    // consumes it; read is captured by reference and lives until run returns.
    search::FindPageReader reader = [this, &read](std::int32_t first, std::int32_t last,
                                                  const search::FindPageConsumer& consume) {
        read(first, last,
             [&](std::int32_t page, const common::Status& status,
                 const render::DisplayLineTexts& lines) {
                 current_->setText(QString::number(page));
                 return consume(page, status, lines);
             });
    };
    search::FindOutcome outcome = finder_.search(boxes(), fresh, target_.pageCount,
                                                 resultsMode ? &*hitPages : nullptr, reader, pacer);
    // Cleared before any signal or message, so their handlers may set a new target or start a
    // search.
    running_ = false;
    using Kind = search::FindOutcome::Kind;
    switch (outcome.kind) {
        case Kind::kFound:
            hide();
            // In results mode the hit-list position is reported; otherwise the report page is.
            if (resultsMode) {
                emit foundHitPage(outcome.position, outcome.lineIndex, outcome.column,
                                  outcome.length);
            } else {
                emit foundPage(outcome.page, outcome.lineIndex, outcome.column, outcome.length);
            }
            break;
        case Kind::kEnd:
        case Kind::kInvalid:
            // The end of the range and invalid boxes both show the outcome's message; a stopped
            // search shows nothing.
            interaction_.showMessage(outcome.message);
            break;
        case Kind::kStopped:
            break;
    }
}

}  // namespace vellumark::gui
