/*
 * Shows a page's text notes one at a time in a memo, saves the memo as a new note and deletes the
 * note shown, through the repository. loadNotes fills the browse set and showRow puts a note in
 * the memo; saving and deleting emit pageRenderRequested so the report window can reload the
 * notes. A key-press filter on the memo sets typed_, and emptying the memo clears it. pendingNote
 * and offerToSaveBeforeLeaving use that flag to offer unsaved typing when the page is left.
 */
#include "gui/annotations/anota_texto_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/annotations/annotation_messages.h"
#include "core/annotations/note_text.h"

namespace vellumark::gui {

TAnotaTextoForm::TAnotaTextoForm(annotations::AnnotationRepository& repository,
                                 common::Interaction& interaction, QWidget* parent)
    : QDialog(parent),
      repository_(repository),
      interaction_(interaction),
      memo_(new QPlainTextEdit(this)),
      browser_(new AnnotationBrowser(this)),
      save_(new QPushButton(QStringLiteral("S&alvar"), this)),
      delete_(new QPushButton(QStringLiteral("&Excluir"), this)),
      close_(new QPushButton(QStringLiteral("&Sair"), this)) {
    setWindowTitle(QStringLiteral("Anotações de Texto"));
    // Unlike the drawing palette, this window blocks the frame while it is open.
    setModal(true);
    memo_->setObjectName(QStringLiteral("Memo1"));
    save_->setObjectName(QStringLiteral("SalvarButton"));
    delete_->setObjectName(QStringLiteral("ExcluirButton"));
    close_->setObjectName(QStringLiteral("SairBut"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {save_, delete_, close_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addWidget(browser_);
    layout->addLayout(buttons);

    // The filter is what marks typing: setPlainText from showRow is no key press, so showing a
    // note never counts as typed.
    memo_->installEventFilter(this);
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        // Emptying the memo, by hand or through clear(), resets the typed flag, so an empty memo
        // is never offered for saving.
        if (memo_->document()->isEmpty()) typed_ = false;
    });
    connect(browser_, &AnnotationBrowser::rowChosen, this, &TAnotaTextoForm::showRow);
    connect(save_, &QPushButton::clicked, this, &TAnotaTextoForm::SalvarButtonClick);
    connect(delete_, &QPushButton::clicked, this, &TAnotaTextoForm::ExcluirButtonClick);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void TAnotaTextoForm::loadNotes(std::vector<annotations::TextNote> notes) {
    notes_ = std::move(notes);
    current_ = 0;
    // Cleared even when notes follow, so an empty set leaves an empty memo; clear() also resets
    // typed_ through textChanged.
    memo_->clear();
    browser_->setRowCount(notes_.size());
    if (!notes_.empty()) showRow(0);
}

void TAnotaTextoForm::showRow(std::size_t row) {
    if (row >= notes_.size()) return;
    current_ = row;
    const annotations::TextNote& note = notes_[row];
    memo_->setPlainText(QString::fromStdString(note.text));
    browser_->showRow(row, note.isPublic());
}

// current_ stays in range because showRow rejects rows past the end and loadNotes resets it to 0.
const annotations::TextNote* TAnotaTextoForm::shown() const {
    return notes_.empty() ? nullptr : &notes_[current_];
}

void TAnotaTextoForm::SalvarButtonClick() {
    const std::string text = memo_->toPlainText().toStdString();
    const annotations::TextNote* row = shown();
    // Saving the note shown, unchanged, or an empty memo on a page without notes stores nothing.
    // The memo gives its line breaks as LF alone: the texts are compared as stored.
    if (annotations::sameNoteAsStored(text, row ? row->text : std::string())) return;
    auto id = repository_.addNote(page_, browser_->isPublic(), text);
    if (!id) {
        // Unlike the drawing save, the repository's own error text is appended to the message.
        interaction_.showMessage(annotations::kNoteSaveError + id.error().message);
        return;
    }
    // Taken before the render request, which can reset the browser through loadNotes; the row is
    // then clamped to the last note, so position 4 with 3 notes gives row 2.
    const int position = browser_->position();
    emit pageRenderRequested();
    if (!notes_.empty()) {
        showRow(std::min(static_cast<std::size_t>(position) + 1, notes_.size()) - 1);
    }
    interaction_.showMessage(annotations::kNoteSaved);
}

void TAnotaTextoForm::ExcluirButtonClick() {
    const annotations::TextNote* row = shown();
    if (row == nullptr || !repository_.deleteNote(page_.report, row->id)) {
        interaction_.showMessage(annotations::kNoteDeleteError);
        return;
    }
    emit pageRenderRequested();
    interaction_.showMessage(annotations::kNoteDeleted);
}

QString TAnotaTextoForm::memoText() const {
    return memo_->toPlainText();
}

std::optional<TAnotaTextoForm::PendingNote> TAnotaTextoForm::pendingNote() const {
    // Any key press counts, even an arrow key, but an empty memo never yields a pending note.
    if (!typed_ || memo_->document()->isEmpty()) return std::nullopt;
    return PendingNote{memo_->toPlainText(), browser_->isPublic()};
}

void TAnotaTextoForm::offerToSaveBeforeLeaving(const std::optional<PendingNote>& note) {
    if (!note || !interaction_.askYesNo(annotations::kSaveNotesQuestion)) return;
    // The text is put back only when it differs, so a memo that still holds it keeps its cursor
    // and undo history.
    if (memo_->toPlainText() != note->text) memo_->setPlainText(note->text);
    // Saves with the visibility taken with the note, not whatever the browser shows now.
    browser_->setPublic(note->isPublic);
    SalvarButtonClick();
}

bool TAnotaTextoForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ && event->type() == QEvent::KeyPress) typed_ = true;
    // The key is passed on, not filtered out; setting the flag is only a side effect.
    return QDialog::eventFilter(watched, event);
}

}  // namespace vellumark::gui
