#pragma once
// `TLocalizar` "Localizar...": the non-modal find window over search::TextFind. The frame
// gives it the active report (`setTarget`) and shows what it finds: `foundPage` for the
// whole report (the frame moves its page scroll bar and draws the mark), `foundHitPage` in
// "Na pesquisa" mode (the frame moves the hit scroll bar). "Sair" stops a search between
// pages and closes the window.
#include <QDialog>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/common/interaction.h"
#include "core/search/text_find.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vellumark::gui {

class TLocalizar : public QDialog {
    Q_OBJECT
  public:
    // What the find searches: the active report's pages as its user sees them, and the hit
    // pages of its last easy query (nothing when none was run in that window).
    struct Target {
        std::int32_t pageCount = 0;
        search::FindPageReader readPage;
        std::optional<std::vector<search::TgRegPsq>> hitPages;
    };

    explicit TLocalizar(common::Interaction& interaction, QWidget* parent = nullptr);

    // Aims the find at a report; refused (false) while a search runs.
    bool setTarget(Target target);
    // The report is going: a search under way stops and nothing is read from it again.
    void clearTarget();
    // F3 "Localizar Próxima": shows the window and presses "Próxima".
    void localizarProxima();
    // Whether "Localizar Próxima" may be used: a search started and the boxes unchanged.
    bool nextAvailable() const;

    QLineEdit& LocalizarEdit() const { return *text_; }
    QLineEdit& PagIniEdit() const { return *firstPage_; }
    QLineEdit& PagFinEdit() const { return *lastPage_; }
    QLineEdit& LinIniEdit() const { return *firstLine_; }
    QLineEdit& LinFinEdit() const { return *lastLine_; }
    QLineEdit& ColunaEdit() const { return *column_; }
    QLineEdit& PaginaAtuEdit() const { return *current_; }
    QRadioButton& TodoRelatorio() const { return *wholeReport_; }
    QRadioButton& NaPesquisa() const { return *inResults_; }
    QPushButton& LocBut() const { return *find_; }
    QPushButton& LocProxBut() const { return *next_; }
    QPushButton& SairBut() const { return *quit_; }

  signals:
    // Page `page` holds the occurrence at display line `lineIndex` (from 0), `column` (from 1).
    void foundPage(std::int32_t page, int lineIndex, int column, int length);
    // Hit-page position `position` (from 1) holds it.
    void foundHitPage(std::int32_t position, int lineIndex, int column, int length);
    // "Localizar Próxima" became available or not.
    void nextAvailabilityChanged(bool available);

  private:
    void run(bool fresh);
    void criteriaChanged();
    search::FindBoxes boxes() const;

    // Shows the page being searched and passes the person's "Sair" on to the find.
    class PagePacer;

    common::Interaction& interaction_;
    QLineEdit* text_;
    QLineEdit* firstPage_;
    QLineEdit* lastPage_;
    QLineEdit* firstLine_;
    QLineEdit* lastLine_;
    QLineEdit* column_;
    QLineEdit* current_;
    QRadioButton* wholeReport_;
    QRadioButton* inResults_;
    QPushButton* find_;
    QPushButton* next_;
    QPushButton* quit_;
    search::TextFind finder_;
    Target target_;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace vellumark::gui
