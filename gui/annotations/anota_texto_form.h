#pragma once
// "Anotações de Texto": the notes of the page shown, one at a time, with saving a new note and
// deleting the note shown. One per report window, shown modally from the frame. The report
// window tells it the page (`setPage`) and hands it each page check's notes (`loadNotes`);
// saving and deleting ask for the page to be shown again (`pageRenderRequested`), which runs
// the check that reloads it.
#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "core/annotations/annotation_repository.h"
#include "core/common/interaction.h"
#include "gui/annotations/annotation_browser.h"

class QPlainTextEdit;
class QPushButton;

namespace vellumark::gui {

class TAnotaTextoForm : public QDialog {
    Q_OBJECT
  public:
    // `repository` and `interaction` must outlive the window.
    TAnotaTextoForm(annotations::AnnotationRepository& repository, common::Interaction& interaction,
                    QWidget* parent = nullptr);

    void setPage(const annotations::PageKey& page) { page_ = page; }
    // The page check's reset and its notes step: "0 de 0" and an empty memo when there are
    // none, else the first note shown as "1 de N".
    void loadNotes(std::vector<annotations::TextNote> notes);

    // The user typed a note on this page (`FezAnotacoesDeTexto`); a page render clears it.
    bool FezAnotacoesDeTexto() const { return typed_; }
    void clearTyping() { typed_ = false; }
    // A typed note not saved yet: the memo's text and visibility.
    struct PendingNote {
        QString text;
        bool isPublic = true;
    };
    std::optional<PendingNote> pendingNote() const;
    // The page-leave prompt: offers to save a typed note; Yes saves it. A note taken before a
    // render that emptied the memo (saving the page's drawing first) is put back to be saved.
    void offerToSaveBeforeLeaving(const std::optional<PendingNote>& note);
    void offerToSaveBeforeLeaving() { offerToSaveBeforeLeaving(pendingNote()); }

    // The text in the memo: the note shown or what the user typed.
    QString memoText() const;

  signals:
    void pageRenderRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SalvarButtonClick();
    void ExcluirButtonClick();
    void showRow(std::size_t row);
    const annotations::TextNote* shown() const;

    annotations::AnnotationRepository& repository_;
    common::Interaction& interaction_;
    annotations::PageKey page_;
    std::vector<annotations::TextNote> notes_;  // the browse set
    std::size_t current_ = 0;
    bool typed_ = false;
    QPlainTextEdit* memo_;
    AnnotationBrowser* browser_;
    QPushButton* save_;
    QPushButton* delete_;
    QPushButton* close_;
};

}  // namespace vellumark::gui
