/*
 * Runs the frame's searches over the active report window: the easy query built in the query
 * dialog, stepping through its hit pages, and the text find of the find dialog. A query's hits are
 * kept in the window's ReportHits and written to the report's search result file. They are read
 * back one record at a time as the hit row's scroll bar moves, and showHitPage marks that page's
 * hits and shows it. With hand-over on, a finished query is announced through queryReady instead
 * of being shown. The find dialog is aimed at one window at a time and is cleared when that window
 * closes.
 */
#include "gui/viewer/frame_search.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "core/render/page_lines.h"
#include "core/search/query_runner.h"
#include "core/search/text_find.h"
#include "core/store/store_session.h"
#include "gui/paint/override_cursor.h"
#include "gui/search/localizar.h"
#include "gui/search/query_dlg.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/position_controls.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {
namespace {

const char* const kSearching = "Pesquisando ...";

// Dates in conditions are typed as the desktop writes them.
search::DateFormat localeDates() {
    // When the locale's short date pattern cannot be parsed, dates are read day-month-year.
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    auto dates = search::DateFormat::parse(pattern.toStdString());
    return dates ? *dates : search::DateFormat::dayMonthYear();
}

// For example, position 3 of 12 gives "3 de 12".
QString positionLabel(int position, int count) {
    return QStringLiteral("%1 de %2").arg(position).arg(count);
}

}  // namespace

FrameSearch::FrameSearch(FrameSearchContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      queryDlg_(new TQueryDlg({.interaction = context_.interaction}, &context_.window)),
      localizar_(new TLocalizar(context_.interaction, &context_.window)) {
    // "Especial" stays hidden until handOverQueries turns it on.
    queryDlg_->offerEspecial(false);
    const FrameActions& a = context_.actions;
    for (QAction* montar : {a.montarQuery, a.toolMontarQuery}) {
        connect(montar, &QAction::triggered, this, &FrameSearch::AbreQueryFacilClick);
    }
    for (QAction* repete : {a.repetePesquisa, a.toolRepete}) {
        connect(repete, &QAction::triggered, this, &FrameSearch::RepetePesquisaClick);
    }
    connect(a.pesquisaProxima, &QAction::triggered, this, &FrameSearch::Prxima1Click);
    connect(a.pesquisaAnterior, &QAction::triggered, this, &FrameSearch::Anterior1Click);
    connect(a.localizar, &QAction::triggered, this, &FrameSearch::Localizar1Click);
    connect(a.localizarProxima, &QAction::triggered, this, &FrameSearch::LocalizarPrxima1Click);

    PositionControls& row = context_.hitRow;
    // Letting go of the hit row's scroll bar shows the hit record at its new position.
    connect(&row, &PositionControls::scrollEnded, this, &FrameSearch::Scrolla1);
    connect(row.goButton(), &QPushButton::clicked, this, &FrameSearch::VaiPesquisaClick);

    // The find dialog enables and disables "Localizar Próxima" itself.
    connect(localizar_, &TLocalizar::nextAvailabilityChanged, a.localizarProxima,
            &QAction::setEnabled);
    connect(localizar_, &TLocalizar::foundPage, this, &FrameSearch::showFound);
    connect(localizar_, &TLocalizar::foundHitPage, this, &FrameSearch::showFoundHitPage);
}

FrameSearch::~FrameSearch() = default;

void FrameSearch::watch(TEditForm& report) {
    // Only the active window's hit state goes into the shared hit row.
    connect(&report, &TEditForm::hitPositionChanged, this, [this, &report] {
        if (context_.activeReport() == &report) context_.hitRow.setState(report.positions().hits);
    });
    // The find reads this window's report: it stops before the report goes.
    connect(&report, &TEditForm::closing, this, [this](TEditForm* closing) {
        if (findTarget_ == closing) {
            localizar_->clearTarget();
            findTarget_.clear();
        }
    });
}

void FrameSearch::AbreQueryFacilClick() {
    TEditForm* report = context_.activeReport();
    store::StoreSession* session = context_.storeSession();
    // Without an open report or a work session there is nothing to search, and listeners hear that
    // the query was abandoned.
    if (!report || !report->isOpen() || !session) {
        emit queryAbandoned();
        return;
    }
    // The dialog's history follows the session's query file and is set only when it differs.
    if (session->queryFile() && queryDlg_->historyFile() != *session->queryFile())
        queryDlg_->setHistoryFile(*session->queryFile());
    queryDlg_->setFields(report->document().defChave());
    context_.interaction.runModal(*queryDlg_);
    if (queryDlg_->result() != QDialog::Accepted) {
        emit queryAbandoned();
        return;
    }
    query_ = queryDlg_->query();
    if (query_.conditions().empty()) emit queryAbandoned();
    // The local search and the server both evaluate this expression, kept with query_ for later
    // reruns.
    expression_ = search::evaluationExpression(query_.connectorExpression());
    common::Interaction& interaction = context_.interaction;
    interaction.showNotice(kSearching);
    common::Status ran = runKeptQuery(*report);
    interaction.closeNotice();
    // A failed search leaves the window's hits as they were and hands nothing over.
    if (!ran) {
        interaction.showMessage(ran.error().message);
        emit queryAbandoned();
        return;
    }
    // Without hand-over, an empty list, or one whose first entry is the no-hit page, means nothing
    // was found. The list is then emptied so later steps treat the window as having no hits.
    ReportHits& hits = report->searchHits();
    if (!handOver_ &&
        (hits.gridQueryFacil.empty() || hits.gridQueryFacil.front().Pagina == search::kNoHitPage)) {
        hits.gridQueryFacil.clear();
        interaction.showMessage("Nada encontrado.");
        return;
    }
    // These field positions give showHitPage the column and width of each marked field.
    fieldPositions_.fill(query_, report->document().defChave());
    if (handOver_) {
        emit queryReady();
    } else {
        RepetePesquisaClick();
    }
}

common::Status FrameSearch::runKeptQuery(TEditForm& report) {
    ReportHits& hits = report.searchHits();
    // The window counts as searched even when nothing runs. An expression of "()" runs nothing and
    // keeps the earlier hits.
    hits.temPesquisa = true;
    if (expression_ == "()") return common::Ok{};
    store::StoreSession* session = context_.storeSession();
    // Without a session or an open report the call succeeds and the hits stay as they were.
    if (!session || !report.isOpen()) return common::Ok{};
    OverrideCursor hourglass;
    // Remote reports are searched by the server. Local ones are searched in the work directory,
    // through the window's field blocker.
    auto found =
        report.document().remote()
            ? context_.runRemoteQuery(query_, expression_, report.document(), localeDates())
            : search::runEasyQueryOnReport(query_, report.document(), session->workDirectory(),
                                           localeDates(), report.blocker());
    if (!found) return found.error();
    hits.gridQueryFacil = std::move(*found);
    return common::Ok{};
}

void FrameSearch::RepetePesquisaClick() {
    TEditForm* report = context_.activeReport();
    if (!report || !report->isOpen()) return;
    PositionControls& row = context_.hitRow;
    // Both position edits are cleared because the page and hit shown are about to change.
    row.edit()->clear();
    context_.pageRow.edit()->clear();
    OverrideCursor hourglass;
    common::Interaction& interaction = context_.interaction;
    // Whoever takes the query keeps its own notice up.
    if (!handOver_) {
        interaction.showNotice(kSearching);
        interaction.closeNotice();
    }

    ReportHits& hits = report->searchHits();
    // With no hits the count is zero and the hit row resets to 0..0 at 0, labelled "0 de 0".
    if (hits.gridQueryFacil.empty()) {
        interaction.showMessage("Nada encontrado!");
        hits.Ocorre = 0;
        report->setHitPositions({0, 0, 0, positionLabel(0, 0)});
        return;
    }
    // Hits are written as records to the result file, and the first is read back, so what is shown
    // comes from the same file the row steps through.
    const auto& file = report->document().workFiles().searchResultFile();
    const std::vector<search::TgRegPsq> records = search::searchResultRecords(hits.gridQueryFacil);
    if (auto written = search::writeSearchResultFile(file, records); !written) {
        interaction.showMessage(written.error().message);
        return;
    }
    auto first = search::readSearchResultRecord(file, 0);
    if (!first) {
        interaction.showMessage(first.error().message);
        return;
    }
    hits.Ocorre = static_cast<int>(records.size());
    showHitPage(*report, *first);
    // The row spans 0 to Ocorre-1 at position 0; for example, five records give 0..4 labelled "1
    // de 5".
    report->setHitPositions(
        {0, hits.Ocorre < 2 ? 0 : hits.Ocorre - 1, 0, positionLabel(1, hits.Ocorre)});
    // The find is aimed again so it sees the new hit records.
    aimFindAt(*report);
}

common::Result<std::int64_t> FrameSearch::searchAgain(TEditForm& report) {
    // The kept query is rerun and, on success, its hits are shown again; the count returned is the
    // report's Ocorre afterwards.
    if (common::Status ran = runKeptQuery(report); !ran) return ran.error();
    RepetePesquisaClick();
    return std::int64_t{report.searchHits().Ocorre};
}

void FrameSearch::handOverQueries(bool on) {
    handOver_ = on;
    // Once offered, "&Especial" stays for the rest of the run of the program.
    if (on) queryDlg_->offerEspecial(true);
}

void FrameSearch::showHitPage(TEditForm& report, const search::TgRegPsq& record) {
    ReportHits& hits = report.searchHits();
    hits.RegPsq = record;
    std::vector<render::LineHit> marks;
    // Only the hits on this record's page are marked, each by field code and line.
    for (const search::TPesquisa& hit : search::hitsOnPage(hits.gridQueryFacil, record)) {
        marks.push_back({static_cast<char>(hit.Campo), hit.Linha});
    }
    // Entry 0 stays zeroed, and each later entry takes a field's position and width.
    render::FieldPositionTable columns{};
    for (std::size_t k = 1; k < columns.size(); ++k) {
        const search::FieldPosition& entry = fieldPositions_.entry(k);
        columns[k] = {entry.PosCampo, entry.TamCampo};
    }
    report.setSearchMarks(std::move(marks), columns);
    report.showPage(record.Pagina, true);
}

void FrameSearch::Scrolla1() {
    TEditForm* report = context_.activeReport();
    if (!report || !report->isOpen()) return;
    ReportHits& hits = report->searchHits();
    // With one hit or none the row cannot move, so nothing is reread.
    if (hits.Ocorre <= 1) return;
    OverrideCursor hourglass;
    QScrollBar* bar = context_.hitRow.scrollBar();
    // The bar's value is the zero-based record index; the label shows it plus one.
    const int position = bar->value();
    auto record =
        search::readSearchResultRecord(report->document().workFiles().searchResultFile(), position);
    if (!record) {
        // The hit page shown stays; the program goes on.
        context_.interaction.showMessage(record.error().message);
        return;
    }
    showHitPage(*report, *record);
    report->setHitPositions(
        {bar->minimum(), bar->maximum(), position, positionLabel(position + 1, hits.Ocorre)});
}

bool FrameSearch::showIfHitPage(TEditForm& report, int page) {
    ReportHits& hits = report.searchHits();
    // Without a search, or with no occurrences, the page is not treated as a hit page.
    if (!hits.temPesquisa || hits.Ocorre == 0) return false;
    const std::vector<search::TgRegPsq> records = search::searchResultRecords(hits.gridQueryFacil);
    // Hits of a query whose pages were never laid out as search results are not a search yet.
    if (static_cast<int>(records.size()) != hits.Ocorre) return false;
    // The first record for the page wins, and its index becomes the row position, with the range
    // kept. For example, page 9 found at index 2 shows "3 de N".
    const auto found = std::find_if(records.begin(), records.end(),
                                    [page](const search::TgRegPsq& r) { return r.Pagina == page; });
    if (found == records.end()) return false;
    const int position = static_cast<int>(found - records.begin());
    showHitPage(report, *found);
    const ScrollState& row = report.positions().hits;
    report.setHitPositions(
        {row.minimum, row.maximum, position, positionLabel(position + 1, hits.Ocorre)});
    return true;
}

void FrameSearch::Prxima1Click() {
    QScrollBar* bar = context_.hitRow.scrollBar();
    if (!context_.activeReport()) return;
    // The row steps only while below its maximum; at the end, Scrolla1 shows the same record
    // again. The label text is kept until Scrolla1 rewrites it.
    if (bar->value() < bar->maximum()) {
        context_.hitRow.setState({bar->minimum(), bar->maximum(), bar->value() + 1,
                                  context_.hitRow.positionLabel()->text()});
    }
    Scrolla1();
}

void FrameSearch::Anterior1Click() {
    QScrollBar* bar = context_.hitRow.scrollBar();
    if (!context_.activeReport()) return;
    if (bar->value() > bar->minimum()) {
        context_.hitRow.setState({bar->minimum(), bar->maximum(), bar->value() - 1,
                                  context_.hitRow.positionLabel()->text()});
    }
    Scrolla1();
}

void FrameSearch::VaiPesquisaClick() {
    PositionControls& row = context_.hitRow;
    QLineEdit* edit = row.edit();
    bool whole = false;
    // Text that is not a whole number is replaced by 1. Entries are one-based and clamped to the
    // bar: with a range of 0..9, "0" or "-3" go to 0 and "25" goes to 9.
    long long value = edit->text().trimmed().toLongLong(&whole);
    if (!whole) {
        edit->setText(QStringLiteral("1"));
        value = 1;
    }
    QScrollBar* bar = row.scrollBar();
    const long long position =
        std::clamp<long long>(value <= 0 ? 0 : value - 1, bar->minimum(), bar->maximum());
    row.setState(
        {bar->minimum(), bar->maximum(), static_cast<int>(position), row.positionLabel()->text()});
    Scrolla1();
}

void FrameSearch::aimFindAt(TEditForm& report) {
    TLocalizar::Target target;
    target.pageCount = report.Paginas();
    // One page at a time, each read only while the window still holds its report: events
    // run between pages and may close it.
    target.readPage =
        search::pageByPageReader([window = QPointer<TEditForm>(&report), scratch = std::string()](
                                     std::int32_t page, render::DisplayLineTexts& out) mutable {
            // A closed window gives an empty page, so the find goes on without reading a report
            // that is gone.
            if (!window || !window->isOpen()) {
                render::buildDisplayLineTexts({}, {}, out);
                return common::Status(common::Ok{});
            }
            return render::readPageLineTexts(window->document(), page, window->pageLineOptions(),
                                             scratch, out);
        });
    // Only a window that has been searched gives its hit records to the find.
    if (report.searchHits().temPesquisa) {
        target.hitPages = search::searchResultRecords(report.searchHits().gridQueryFacil);
    }
    // The window is remembered only when the find dialog takes the target, so the closing hook
    // clears the right one.
    if (localizar_->setTarget(std::move(target))) findTarget_ = &report;
}

void FrameSearch::Localizar1Click() {
    TEditForm* report = context_.activeReport();
    if (!report || !report->isOpen()) return;
    aimFindAt(*report);
    localizar_->show();
    localizar_->raise();
}

void FrameSearch::LocalizarPrxima1Click() {
    TEditForm* report = context_.activeReport();
    if (!report || !report->isOpen()) return;
    aimFindAt(*report);
    localizar_->localizarProxima();
}

void FrameSearch::showFound(std::int32_t page, int lineIndex, int column, int length) {
    TEditForm* report = findTarget_.data();
    // The find's result is shown only while its window is still the active one.
    if (!report || report != context_.activeReport()) return;
    report->setFindMark({lineIndex, column, length});
    PositionControls& pages = context_.pageRow;
    QScrollBar* bar = pages.scrollBar();
    // Pages are one-based and the page row is zero-based, so page 7 sets position 6.
    pages.setState({bar->minimum(), bar->maximum(), page - 1, pages.positionLabel()->text()});
    context_.showPageRowPage();
}

void FrameSearch::showFoundHitPage(std::int32_t position, int lineIndex, int column, int length) {
    TEditForm* report = findTarget_.data();
    if (!report || report != context_.activeReport()) return;
    report->setFindMark({lineIndex, column, length});
    ReportHits& hits = report->searchHits();
    // Positions are one-based, so record position-1 is read; a read that fails leaves the page as
    // it is.
    if (hits.Ocorre <= 1) {
        // One hit page: stepping does nothing, so the occurrence is shown here.
        auto record = search::readSearchResultRecord(
            report->document().workFiles().searchResultFile(), position - 1);
        if (record) showHitPage(*report, *record);
        return;
    }
    PositionControls& row = context_.hitRow;
    QScrollBar* bar = row.scrollBar();
    // With several hits, moving the row to position-1 lets Scrolla1 read and show that record.
    row.setState({bar->minimum(), bar->maximum(), position - 1, row.positionLabel()->text()});
    Scrolla1();
}

}  // namespace vellumark::gui
