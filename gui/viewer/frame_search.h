#pragma once
// The frame's search commands: the easy query on the active report (Ctrl+M), showing its hits
// again (Ctrl+R), stepping through the hit pages (F2, F4, the "Pesquisa:" row) and the find
// window over the active report ("Localizar...", F3). Each report window keeps its own hits;
// the field position table and the last expression are the program's, as they describe the
// last query run.
#include <QObject>
#include <QPointer>
#include <string>

#include "core/common/result.h"
#include "core/search/easy_query.h"
#include "core/search/field_positions.h"
#include "core/search/search_results.h"

namespace vellumark::gui {

class TEditForm;
class TFrameForm;
class TLocalizar;
class TQueryDlg;

class FrameSearch : public QObject {
    Q_OBJECT
  public:
    // Connects the frame's search commands and its "Pesquisa:" row.
    explicit FrameSearch(TFrameForm& frame);
    ~FrameSearch() override;

    // Hears a new report window: its hit row and its close.
    void watch(TEditForm& report);

    void AbreQueryFacilClick();
    // Runs the last accepted query on `report`, whose hits it becomes; a failed search leaves
    // the hits as they were and its message to the caller.
    common::Status runKeptQuery(TEditForm& report);
    void RepetePesquisaClick();
    // Shows the hit page at the hit scroll bar's position.
    void Scrolla1();
    // Shows `page` (from 1) with its hits marked and moves the hit row to it, when it is a hit
    // page of the window's search; false when it is not.
    bool showIfHitPage(TEditForm& report, int page);
    void Prxima1Click();
    void Anterior1Click();
    void VaiPesquisaClick();
    void Localizar1Click();
    void LocalizarPrxima1Click();

    TQueryDlg& queryDialog() const { return *queryDlg_; }
    TLocalizar& findWindow() const { return *localizar_; }
    const search::FieldPositionTable& fieldPositions() const { return fieldPositions_; }
    // The connector expression of the last query run, as evaluated.
    const std::string& lastExpression() const { return expression_; }

  private:
    // Shows the hit page `record` names on `report`, its hits marked.
    void showHitPage(TEditForm& report, const search::TgRegPsq& record);
    void aimFindAt(TEditForm& report);
    void showFound(std::int32_t page, int lineIndex, int column, int length);
    void showFoundHitPage(std::int32_t position, int lineIndex, int column, int length);

    TFrameForm& frame_;
    TQueryDlg* queryDlg_;
    TLocalizar* localizar_;
    QPointer<TEditForm> findTarget_;
    search::FieldPositionTable fieldPositions_;
    search::EasyQuery query_;
    std::string expression_;
};

}  // namespace vellumark::gui
