/*
 * Builds the easy-query dialog and moves its grid to and from search::EasyQuery, converting each
 * cell between the grid's QString and the query's CP1252 strings. A double click on Campo,
 * Operador or Conector runs a picker and copies the chosen row's text into the cell. Salvar and
 * Abrir write and read query files through the interaction's file choices. Accepting appends the
 * grid's conditions to the history file. The horizontal scroll bar walks that history, reloading
 * the grid at the chosen position. Only setHistoryFile and accept change the bar's range.
 */
#include "gui/search/query_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/common/cp1252.h"
#include "core/common/paths.h"
#include "core/search/query_file.h"
#include "core/search/query_history.h"
#include "gui/search/pickers.h"

namespace vellumark::gui {
namespace {

// Campo, Operador, Valor, Conector; pickers exist for columns 0, 1 and 3 only.
constexpr int kColumns = 4;
const char* const kFilter = "Query (*.sql);;Todos (*.*)";

// The query types hold CP1252 bytes, so every cell read or written passes through UTF-8.
QString fromCp1252(const std::string& text) {
    return QString::fromStdString(common::cp1252ToUtf8(text));
}

std::string toCp1252(const QString& text) {
    return common::utf8ToCp1252(text.toStdString());
}

}  // namespace

// interaction_ binds to context_.interaction after context_ is moved in; this is sound because
// members initialize in declaration order and context_ is declared first.
TQueryDlg::TQueryDlg(QueryDialogContext context, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      interaction_(context_.interaction),
      grid_(new QTableWidget(static_cast<int>(search::kQueryRows), kColumns, this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)),
      scrollLabel_(new QLabel("0 de 0", this)),
      naMesma_(new QCheckBox("Procurar Na Mesma Linha", this)),
      seq_(new QCheckBox("Em Sequencia de Campos", this)),
      ok_(new QPushButton("&Ok", this)),
      okEsp_(new QPushButton("&Especial", this)),
      cancel_(new QPushButton("&Cancelar", this)),
      limpar_(new QPushButton("&Limpar", this)),
      salvar_(new QPushButton("&Salvar", this)),
      abrir_(new QPushButton("&Abrir", this)),
      queryFolder_(common::userDataDirectory()) {
    setWindowTitle(QString::fromUtf8("Query Fácil"));
    grid_->setObjectName("GridPesq");
    grid_->setHorizontalHeaderLabels({"Campo", "Operador", "Valor", "Conector"});
    for (int r = 0; r < static_cast<int>(search::kQueryRows); ++r) {
        // Rows are lettered from 'A', one letter per query row.
        grid_->setVerticalHeaderItem(r, new QTableWidgetItem(QString(QChar('A' + r))));
        // Every cell gets an item up front, so setCellText can dereference grid_->item without a
        // null check.
        for (int c = 0; c < kColumns; ++c) grid_->setItem(r, c, new QTableWidgetItem());
    }
    grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grid_->installEventFilter(this);
    // The user cannot toggle the two options; setQuery, abrir and limpar still set them, and
    // query() reads them.
    naMesma_->setEnabled(false);
    seq_->setEnabled(false);
    scrollBar_->setRange(0, 0);
    scrollBar_->setObjectName("ScrollBar1");
    scrollLabel_->setObjectName("LabelScrollQue");
    naMesma_->setObjectName("ProcurNaMesma");
    seq_->setObjectName("ProcurSeq");
    ok_->setObjectName("OkBtn");
    okEsp_->setObjectName("OkEspBtn");
    cancel_->setObjectName("CancelBtn");
    limpar_->setObjectName("LimparBtn");
    salvar_->setObjectName("SalvarBtn");
    abrir_->setObjectName("AbrirBtn");

    // Starts with no rows; setFields fills it for the active report.
    fieldPicker_ =
        std::make_unique<PickerDialog>(QString::fromUtf8("Seleção de Campo"), kFieldPickerHeadings,
                                       std::vector<QStringList>{}, this);
    operatorPicker_ = std::make_unique<PickerDialog>(QString::fromUtf8("Seleção de Operadores"),
                                                     QStringList{"Operador", "Significado"},
                                                     operatorPickerRows(), this);
    connectorPicker_ =
        std::make_unique<PickerDialog>(QString::fromUtf8("Seleção de Conectores"),
                                       QStringList{"Conector"}, connectorPickerRows(), this);
    // Lets a caller replace the modal run of a picker; with none given, the picker's own exec() is
    // used.
    if (!context_.runPicker) context_.runPicker = [](PickerDialog& picker) { picker.exec(); };

    auto* options = new QHBoxLayout;
    options->addWidget(naMesma_);
    options->addWidget(seq_);
    auto* history = new QHBoxLayout;
    history->addWidget(scrollBar_, 1);
    history->addWidget(scrollLabel_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {limpar_, salvar_, abrir_}) buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {okEsp_, ok_, cancel_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(options);
    layout->addLayout(history);
    layout->addLayout(buttons);

    // Both buttons go through accept(bool), which records which one closed the dialog.
    connect(ok_, &QPushButton::clicked, this, [this] { accept(false); });
    connect(okEsp_, &QPushButton::clicked, this, [this] { accept(true); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(limpar_, &QPushButton::clicked, this, &TQueryDlg::limpar);
    connect(salvar_, &QPushButton::clicked, this, &TQueryDlg::salvar);
    connect(abrir_, &QPushButton::clicked, this, &TQueryDlg::abrir);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &TQueryDlg::cellDoubleClicked);
    // Only the end of a scroll reloads the grid, not every step of a drag.
    connect(scrollBar_, &QScrollBar::sliderReleased, this,
            [this] { browseHistory(scrollBar_->value()); });
    // actionTriggered fires before the value changes, so the reload is queued until the bar has
    // moved. Drags (SliderMove) are left to sliderReleased.
    connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove) {
            QMetaObject::invokeMethod(
                this, [this] { browseHistory(scrollBar_->value()); }, Qt::QueuedConnection);
        }
    });
}

TQueryDlg::~TQueryDlg() = default;

// Replaces the field picker's rows with this report's fields. setRowCount drops rows beyond the
// new count, the vertical headers number the rows from 1, and fitColumns is run again so the new
// texts show whole.
void TQueryDlg::setFields(const store::DefChave& defChave) {
    QTableWidget& picker = fieldPicker_->grid();
    const std::vector<QStringList> rows = fieldPickerRows(defChave);
    picker.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        picker.setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c) {
            picker.setItem(r, c, new QTableWidgetItem(rows[static_cast<std::size_t>(r)][c]));
        }
    }
    fieldPicker_->fitColumns();
}

// Resets the bar and its label to an empty history; the grid keeps its cells.
void TQueryDlg::setHistoryFile(const std::filesystem::path& file) {
    historyFile_ = file;
    scrollBar_->setRange(0, 0);
    scrollBar_->setValue(0);
    scrollLabel_->setText("0 de 0");
}

// Returns an empty string when the cell has no item.
QString TQueryDlg::cellText(int row, int column) const {
    const QTableWidgetItem* item = grid_->item(row, column);
    return item != nullptr ? item->text() : QString();
}

// Precondition: row is below kQueryRows and column below kColumns, where the constructor put an
// item.
void TQueryDlg::setCellText(int row, int column, const QString& text) {
    grid_->item(row, column)->setText(text);
}

// Reads every row of the grid, empty ones included, along with both option boxes.
search::EasyQuery TQueryDlg::query() const {
    search::EasyQuery q;
    for (int r = 0; r < static_cast<int>(search::kQueryRows); ++r) {
        search::QueryRow& row = q.rows[static_cast<std::size_t>(r)];
        row.campo = toCp1252(cellText(r, 0));
        row.operador = toCp1252(cellText(r, 1));
        row.valor = toCp1252(cellText(r, 2));
        row.conector = toCp1252(cellText(r, 3));
    }
    q.procurNaMesma = naMesma_->isChecked();
    q.procurSeq = seq_->isChecked();
    return q;
}

void TQueryDlg::setQuery(const search::EasyQuery& q) {
    for (int r = 0; r < static_cast<int>(search::kQueryRows); ++r) {
        const search::QueryRow& row = q.rows[static_cast<std::size_t>(r)];
        setCellText(r, 0, fromCp1252(row.campo));
        setCellText(r, 1, fromCp1252(row.operador));
        setCellText(r, 2, fromCp1252(row.valor));
        setCellText(r, 3, fromCp1252(row.conector));
    }
    naMesma_->setChecked(q.procurNaMesma);
    seq_->setChecked(q.procurSeq);
}

// Clears all cells and both options; the history bar and its label stay where they are.
void TQueryDlg::limpar() {
    for (int r = 0; r < grid_->rowCount(); ++r) {
        for (int c = 0; c < kColumns; ++c) setCellText(r, c, {});
    }
    naMesma_->setChecked(false);
    seq_->setChecked(false);
}

// create_directories with an error_code never throws; a folder that cannot be made is passed over.
std::filesystem::path TQueryDlg::startFolder() {
    std::error_code ignored;
    std::filesystem::create_directories(queryFolder_, ignored);
    return queryFolder_;
}

// Cancelling the file choice does nothing. A write failure is shown as a message and leaves the
// grid as it is.
void TQueryDlg::salvar() {
    startFolder();
    auto chosen = interaction_.chooseFileToSave("Salvar Query", kFilter);
    if (!chosen) return;
    if (auto written = search::writeQueryFile(search::queryFileSaveName(*chosen), query());
        !written) {
        interaction_.showMessage(written.error().message);
    }
}

// A read failure leaves the grid untouched. On success the grid is cleared first, so rows the file
// lacks end up empty.
void TQueryDlg::abrir() {
    startFolder();
    auto chosen = interaction_.chooseFileToOpen("Abrir Query", kFilter);
    if (!chosen) return;
    auto read = search::readQueryFile(*chosen);
    if (!read) {
        interaction_.showMessage(read.error().message);
        return;
    }
    limpar();
    setQuery(*read);
}

// special_ is set first, so it is already recorded even if the history write fails and the dialog
// stays open. A query with no conditions, or a dialog with no history file, skips the history and
// closes at once.
void TQueryDlg::accept(bool especial) {
    special_ = especial;
    search::EasyQuery q = query();
    std::vector<search::QueryRow> rows = q.conditions();
    if (!rows.empty() && !historyFile_.empty()) {
        auto before = search::countQueriesInHistory(historyFile_);
        // A cell too long for a history record stops here, with the grid as it is.
        if (auto stored = search::appendToQueryHistory(historyFile_, rows); !stored) {
            interaction_.showMessage(stored.error().message);
            return;
        }
        // The bar gains a step only when the history already held records. For example, after
        // setHistoryFile the bar is 0..0; an accept on a history that holds records makes it 0..1
        // at value 1. On an empty history, or a failed count, it stays at 0..0.
        if (before.ok() && *before > 0) scrollBar_->setMaximum(scrollBar_->maximum() + 1);
        const int top = scrollBar_->maximum();
        scrollLabel_->setText(QString::fromStdString(search::historyLabel(top, top, false)));
        // The bar's signals are blocked while it moves to the newest record, since the grid
        // already shows that query.
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setValue(top);
    }
    // Emitted while the dialog is still open; it closes just after.
    if (especial) emit especialChosen();
    QDialog::accept();
}

void TQueryDlg::offerEspecial(bool on) {
    okEsp_->setEnabled(on);
}

// Does nothing while the range is empty or no history file is set. A load failure is shown and
// leaves the grid as it was.
void TQueryDlg::browseHistory(int position) {
    if (scrollBar_->maximum() <= 0 || historyFile_.empty()) return;
    auto rows = search::loadQueryFromHistory(historyFile_, position);
    if (!rows) {
        interaction_.showMessage(rows.error().message);
        return;
    }
    // Clearing runs from the top and stops at the first row whose Campo is empty.
    for (int r = 0; r < grid_->rowCount() && !cellText(r, 0).isEmpty(); ++r) {
        for (int c = 0; c < kColumns; ++c) setCellText(r, c, {});
    }
    // The loaded rows fill the grid from row A. Their number must not exceed the grid's rows.
    for (std::size_t r = 0; r < rows->size(); ++r) {
        const search::QueryRow& row = (*rows)[r];
        const int gridRow = static_cast<int>(r);
        setCellText(gridRow, 0, fromCp1252(row.campo));
        setCellText(gridRow, 1, fromCp1252(row.operador));
        setCellText(gridRow, 2, fromCp1252(row.valor));
        setCellText(gridRow, 3, fromCp1252(row.conector));
    }
    scrollLabel_->setText(
        QString::fromStdString(search::historyLabel(position, scrollBar_->maximum(), false)));
}

// Valor has no picker. reset() runs before each run, so closing the picker without a click leaves
// the cell alone; otherwise, for example, clicking row 3 copies cell(3, 1) into the grid.
void TQueryDlg::cellDoubleClicked(int row, int column) {
    PickerDialog* picker = column == 0   ? fieldPicker_.get()
                           : column == 1 ? operatorPicker_.get()
                           : column == 3 ? connectorPicker_.get()
                                         : nullptr;
    if (picker == nullptr) return;
    picker->reset();
    context_.runPicker(*picker);
    if (picker->chosenRow() == 0) return;
    setCellText(row, column, picker->cell(picker->chosenRow(), 1));
}

void TQueryDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Cleared on each showing, so a later Cancel does not report an earlier Especial.
    special_ = false;
    ok_->setFocus();
}

bool TQueryDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter released in the grid clicks "&Ok".
    if (watched == grid_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the release of Return or Enter is caught; other keys and events pass on to QDialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ok_->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vellumark::gui
