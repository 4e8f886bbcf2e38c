#include "gui/annotations/anota_texto_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/annotations/annotation_messages.h"
#include "core/annotations/page_check.h"

namespace vellumark::gui {

TAnotaTextoForm::TAnotaTextoForm(annotations::AnnotationRepository& repository,
                                 common::Interaction& interaction, QWidget* parent)
    : QDialog(parent),
      repository_(repository),
      interaction_(interaction),
      memo_(new QPlainTextEdit(this)),
      counter_(new QLabel(QString::fromStdString(annotations::PageCheck::counter(0, 0)), this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)),
      public_(new QRadioButton(QStringLiteral("Pública"), this)),
      private_(new QRadioButton(QStringLiteral("Privada"), this)),
      save_(new QPushButton(QStringLiteral("S&alvar"), this)),
      delete_(new QPushButton(QStringLiteral("&Excluir"), this)),
      close_(new QPushButton(QStringLiteral("&Sair"), this)) {
    setWindowTitle(QStringLiteral("Anotações de Texto"));
    setModal(true);
    memo_->setObjectName(QStringLiteral("Memo1"));
    counter_->setObjectName(QStringLiteral("Label1"));
    counter_->setStyleSheet(QStringLiteral("background-color: yellow"));
    scrollBar_->setObjectName(QStringLiteral("ScrollBar1"));
    scrollBar_->setRange(0, 0);
    // Only a finished scroll action moves the browse set, straight to the row at the position.
    scrollBar_->setTracking(false);
    public_->setChecked(true);

    auto* browse = new QHBoxLayout;
    browse->addWidget(new QLabel(QStringLiteral("Anotação:"), this));
    browse->addWidget(counter_);
    browse->addWidget(scrollBar_, 1);
    auto* visibility = new QHBoxLayout;
    visibility->addWidget(public_);
    visibility->addWidget(private_);
    visibility->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {save_, delete_, close_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(browse);
    layout->addLayout(visibility);
    layout->addLayout(buttons);

    memo_->installEventFilter(this);
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        if (memo_->document()->isEmpty()) typed_ = false;
    });
    connect(scrollBar_, &QScrollBar::valueChanged, this, &TAnotaTextoForm::ScrollBar1Scroll);
    connect(save_, &QPushButton::clicked, this, &TAnotaTextoForm::SalvarButtonClick);
    connect(delete_, &QPushButton::clicked, this, &TAnotaTextoForm::ExcluirButtonClick);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void TAnotaTextoForm::loadNotes(std::vector<annotations::TextNote> notes) {
    notes_ = std::move(notes);
    current_ = 0;
    memo_->clear();
    const QSignalBlocker quiet(scrollBar_);
    if (notes_.empty()) {
        scrollBar_->setRange(0, 0);
        scrollBar_->setValue(0);
        counter_->setText(QString::fromStdString(annotations::PageCheck::counter(0, 0)));
        return;
    }
    scrollBar_->setRange(1, static_cast<int>(notes_.size()));
    scrollBar_->setValue(1);
    showRow(0);
}

void TAnotaTextoForm::showRow(std::size_t row) {
    current_ = row;
    const annotations::TextNote& note = notes_[row];
    memo_->setPlainText(QString::fromStdString(note.text));
    (note.isPublic() ? public_ : private_)->setChecked(true);
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setValue(static_cast<int>(row) + 1);
    counter_->setText(QString::fromStdString(
        annotations::PageCheck::counter(row + 1, static_cast<std::size_t>(scrollBar_->maximum()))));
}

const annotations::TextNote* TAnotaTextoForm::shown() const {
    return notes_.empty() ? nullptr : &notes_[current_];
}

void TAnotaTextoForm::SalvarButtonClick() {
    const std::string text = memo_->toPlainText().toStdString();
    const annotations::TextNote* row = shown();
    // Saving the note shown, unchanged, or an empty memo on a page without notes stores nothing.
    if (text == (row ? row->text : std::string())) return;
    auto id = repository_.addNote(page_, public_->isChecked(), text);
    if (!id) {
        interaction_.showMessage(annotations::kNoteSaveError + id.error().message);
        return;
    }
    const int position = scrollBar_->value();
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

void TAnotaTextoForm::ScrollBar1Scroll(int position) {
    if (notes_.empty() || position < 1) return;
    showRow(std::min(static_cast<std::size_t>(position), notes_.size()) - 1);
}

std::optional<TAnotaTextoForm::PendingNote> TAnotaTextoForm::pendingNote() const {
    if (!typed_ || memo_->document()->isEmpty()) return std::nullopt;
    return PendingNote{memo_->toPlainText(), public_->isChecked()};
}

void TAnotaTextoForm::offerToSaveBeforeLeaving(const std::optional<PendingNote>& note) {
    if (!note || !interaction_.askYesNo(annotations::kSaveNotesQuestion)) return;
    if (memo_->toPlainText() != note->text) memo_->setPlainText(note->text);
    (note->isPublic ? public_ : private_)->setChecked(true);
    SalvarButtonClick();
}

bool TAnotaTextoForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ && event->type() == QEvent::KeyPress) typed_ = true;
    return QDialog::eventFilter(watched, event);
}

}  // namespace vellumark::gui
