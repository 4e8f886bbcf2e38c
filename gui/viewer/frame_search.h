#pragma once
// The frame's search commands: the easy query on the active report (Ctrl+M), showing its hits
// again (Ctrl+R), stepping through the hit pages (F2, F4, the "Pesquisa:" row) and the find
// window over the active report ("Localizar...", F3). Each report window keeps its own hits;
// the field position table and the last expression are the program's, as they describe the
// last query run.
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "core/common/result.h"
#include "core/search/easy_query.h"
#include "core/search/field_positions.h"
#include "core/search/hit.h"
#include "core/search/search_results.h"
#include "core/search/typed_value.h"

namespace vellumark::store {
class ReportDocument;
class StoreSession;
}  // namespace vellumark::store

namespace vellumark::gui {

struct FrameActions;
class PositionControls;
class QtInteraction;
class TEditForm;
class TLocalizar;
class TQueryDlg;

// What the search commands need of the program around them. Everything outlives the object;
// the functions are called only once a command runs.
struct FrameSearchContext {
    // Parents the query dialog and the find window.
    QWidget& window;
    QtInteraction& interaction;
    const FrameActions& actions;
    // The page row and the "Pesquisa:" row.
    PositionControls& pageRow;
    PositionControls& hitRow;
    // The report window the commands act on; null without one.
    std::function<TEditForm*()> activeReport;
    // The work session; null (after the message) when it cannot be made.
    std::function<store::StoreSession*()> storeSession;
    // A remote report's index tables are the server's: it runs the query.
    std::function<common::Result<search::HitList>(
        const search::EasyQuery& query, const std::string& expression,
        const store::ReportDocument& document, const search::DateFormat& dates)>
        runRemoteQuery;
    // Shows the page at the page row's position in the active window.
    std::function<void()> showPageRowPage;
};

class FrameSearch : public QObject {
    Q_OBJECT
  public:
    // Connects the context's search commands and its "Pesquisa:" row.
    FrameSearch(FrameSearchContext context, QObject* parent);
    ~FrameSearch() override;

    // Hears a new report window: its hit row and its close.
    void watch(TEditForm& report);

    void AbreQueryFacilClick();
    void RepetePesquisaClick();
    // Runs the last accepted query on `report`, the active window, and shows its first hit
    // page as Ctrl+R does: the number of hit pages.
    common::Result<std::int64_t> searchAgain(TEditForm& report);
    // While on, "&Especial" is offered in the query dialog and an accepted query that ran is
    // handed on through `queryReady` instead of being shown; no "Pesquisando" notice comes
    // up, since whoever takes the query keeps its own notice.
    void handOverQueries(bool on);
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

  signals:
    // The easy query ended without a query to hand over: no window, cancelled, no
    // conditions or failed.
    void queryAbandoned();
    // The accepted query ran on the active window while queries are handed over.
    void queryReady();

  private:
    // Runs the last accepted query on `report`, whose hits it becomes; a failed search leaves
    // the hits as they were and its message to the caller.
    common::Status runKeptQuery(TEditForm& report);
    // Shows the hit page `record` names on `report`, its hits marked.
    void showHitPage(TEditForm& report, const search::TgRegPsq& record);
    void aimFindAt(TEditForm& report);
    void showFound(std::int32_t page, int lineIndex, int column, int length);
    void showFoundHitPage(std::int32_t position, int lineIndex, int column, int length);

    FrameSearchContext context_;
    TQueryDlg* queryDlg_;
    TLocalizar* localizar_;
    QPointer<TEditForm> findTarget_;
    search::FieldPositionTable fieldPositions_;
    search::EasyQuery query_;
    std::string expression_;
    bool handOver_ = false;
};

}  // namespace vellumark::gui
