/*
 * Shows a search::SpecialScript in a table and writes every user change back into it. The script
 * counts headings as row 0 and labels as column 0, and its cell and setCell take the column first,
 * so table cell (r, c) is script cell (c + 1, r + 1). refresh rebuilds the whole table from the
 * script while refreshing_ is set, which keeps cellEdited and rowMoved from writing the rebuild
 * back. Dimensionar, Limpar, Abrir, Salvar and a row move each change the script first and then
 * refresh. A double click on a report or index column picks a file and stores its path.
 */
#include "gui/search/t_especial.h"

#include <utility>

#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/common/paths.h"
#include "gui/paint/saved_path_edit.h"
#include "gui/search/cell_line_delegate.h"
#include "gui/search/grid_headings.h"

namespace vellumark::gui {
namespace {

const char* const kScriptFilter = "*.pes (*.pes)";
const char* const kReportFilter = "Relatórios (*.dat)";
const char* const kIndexFilter = "*.dbf (*.dbf)";

QString qt(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Paths are long: a cell whose text is cut shows it whole as its tool tip.
QTableWidgetItem* cellItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    return item;
}

}  // namespace

// Label3 is a SavedPathEdit showing the script file saved or opened; setDisplayOnly is applied
// below.
TEspecial::TEspecial(SpecialScriptContext context, QWidget* parent)
    : QDialog(parent),
      IndicesEdit(new QLineEdit(this)),
      ArquivosEdit(new QLineEdit(this)),
      StringGrid1(new QTableWidget(this)),
      DimensionarBut(new QPushButton("Dimensionar", this)),
      LimparBut(new QPushButton("Limpar", this)),
      SalvarBut(new QPushButton("Salvar", this)),
      AbrirBut(new QPushButton("Abrir", this)),
      ExecutarBut(new QPushButton("Executar", this)),
      Label3(new SavedPathEdit(this)),
      context_(std::move(context)),
      interaction_(context_.interaction),
      scriptFolder_(common::userDataDirectory()) {
    setWindowTitle("Montar Pesquisa Especial");
    setModal(false);
    // Each widget's object name is its member name.
    const std::pair<QWidget*, const char*> named[] = {
        {IndicesEdit, "IndicesEdit"}, {ArquivosEdit, "ArquivosEdit"},
        {StringGrid1, "StringGrid1"}, {DimensionarBut, "DimensionarBut"},
        {LimparBut, "LimparBut"},     {SalvarBut, "SalvarBut"},
        {AbrirBut, "AbrirBut"},       {ExecutarBut, "ExecutarBut"},
        {Label3, "Label3"},
    };
    for (const auto& [widget, name] : named) widget->setObjectName(QString::fromLatin1(name));
    // A double click chooses a file; typing or a click on the current cell edits it.
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::SelectedClicked);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The columns fill the grid as the window grows; a path keeps its file name in sight.
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    // ElideMiddle keeps both the start of a path and its file name visible when a column is
    // narrow.
    StringGrid1->setTextElideMode(Qt::ElideMiddle);
    StringGrid1->setWordWrap(false);
    StringGrid1->setItemDelegate(new CellLineDelegate(StringGrid1));
    // The user can drag rows by their labels; rowMoved applies the new order to the script.
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    Label3->setDisplayOnly();
    // Dimensionar is the default button, so Enter in the two boxes sizes the script. The other
    // buttons are kept from becoming default when focused.
    DimensionarBut->setDefault(true);
    DimensionarBut->setAutoDefault(true);
    for (QPushButton* b : {LimparBut, SalvarBut, AbrirBut, ExecutarBut}) b->setAutoDefault(false);

    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QString::fromUtf8("Índices:"), this), 0, 0);
    boxes->addWidget(IndicesEdit, 0, 1);
    boxes->addWidget(new QLabel("Arquivos:", this), 1, 0);
    boxes->addWidget(ArquivosEdit, 1, 1);
    boxes->addWidget(DimensionarBut, 0, 2, 2, 1);
    boxes->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {LimparBut, SalvarBut, AbrirBut}) buttons->addWidget(b);
    buttons->addWidget(Label3, 1);
    buttons->addWidget(ExecutarBut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(DimensionarBut, &QPushButton::clicked, this, &TEspecial::DimensionarButClick);
    connect(LimparBut, &QPushButton::clicked, this, &TEspecial::LimparButClick);
    connect(SalvarBut, &QPushButton::clicked, this, &TEspecial::SalvarButClick);
    connect(AbrirBut, &QPushButton::clicked, this, &TEspecial::AbrirButClick);
    connect(ExecutarBut, &QPushButton::clicked, this, &TEspecial::executarClicked);
    connect(StringGrid1, &QTableWidget::cellChanged, this, &TEspecial::cellEdited);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { StringGrid1DblClick(column + 1, row + 1); });
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { rowMoved(from, to); });
    // Shows the script as constructed before anything is opened or sized.
    refresh();
}

void TEspecial::setScript(search::SpecialScript script) {
    script_ = std::move(script);
    refresh();
}

// clear() drops items and headings. The table is one smaller each way than the script because its
// row 0 and column 0 become the headers; a script of 4 columns by 11 rows shows as 3 by 10.
void TEspecial::refresh() {
    refreshing_ = true;
    StringGrid1->clear();
    StringGrid1->setColumnCount(script_.columnCount() - 1);
    StringGrid1->setRowCount(script_.rowCount() - 1);
    QStringList headings;
    for (int c = 1; c < script_.columnCount(); ++c) headings << qt(script_.cell(c, 0));
    StringGrid1->setHorizontalHeaderLabels(headings);
    QStringList labels;
    for (int r = 1; r < script_.rowCount(); ++r) labels << qt(script_.cell(0, r));
    StringGrid1->setVerticalHeaderLabels(labels);
    // Items only where there is text: a grid of thousands of rows stays light.
    for (int r = 1; r < script_.rowCount(); ++r) {
        for (int c = 1; c < script_.columnCount(); ++c) {
            std::string text = script_.cell(c, r);
            if (!text.empty()) StringGrid1->setItem(r - 1, c - 1, cellItem(qt(text)));
        }
    }
    fitColumns();
    IndicesEdit->setText(qt(script_.indicesText()));
    ArquivosEdit->setText(qt(script_.filesText()));
    refreshing_ = false;
}

void TEspecial::fitColumns() {
    QHeaderView* header = StringGrid1->horizontalHeader();
    // The path width is 24 'x' advances of the grid font. It applies from the report column
    // (script kSpecialDatColumn, table index one less) onward, and only widens: a section already
    // wider keeps its size.
    const int path = QFontMetrics(StringGrid1->font()).horizontalAdvance(QLatin1Char('x')) * 24;
    for (int column = search::kSpecialDatColumn - 1; column < StringGrid1->columnCount(); ++column)
        header->resizeSection(column, std::max(path, header->sectionSize(column)));
    fitHeadings(*StringGrid1);
}

// Ignored during a rebuild. A cell without an item is stored as empty text.
void TEspecial::cellEdited(int tableRow, int tableColumn) {
    if (refreshing_) return;
    QTableWidgetItem* item = StringGrid1->item(tableRow, tableColumn);
    script_.setCell(tableColumn + 1, tableRow + 1,
                    item != nullptr ? item->text().toStdString() : std::string());
    if (item != nullptr && item->toolTip() != item->text()) {
        // setToolTip changes the item's data, which raises cellChanged again; the blocker stops
        // that re-entry.
        const QSignalBlocker quiet(StringGrid1);
        item->setToolTip(item->text());
    }
}

void TEspecial::rowMoved(int from, int to) {
    if (refreshing_) return;
    // from and to are visual positions, shifted by one to the script's row count.
    script_.moveRow(from + 1, to + 1);
    // The script now holds the order seen; the header goes back to showing rows in place,
    // so every label keeps its number.
    QHeaderView* header = StringGrid1->verticalHeader();
    const QSignalBlocker quiet(header);
    header->moveSection(to, from);
    refresh();
}

// The two box texts go to the script as typed; the table is rebuilt from the result.
void TEspecial::DimensionarButClick() {
    script_.dimension(IndicesEdit->text().toStdString(), ArquivosEdit->text().toStdString());
    refresh();
}

void TEspecial::LimparButClick() {
    script_.clear();
    // Also blanks the saved-path label, so an emptied script names no file.
    Label3->setText({});
    refresh();
}

std::filesystem::path TEspecial::scriptDialogFolder() const {
    std::error_code error;
    // The error_code form never throws; any error or a missing folder falls back to the home
    // folder.
    if (std::filesystem::is_directory(scriptFolder_, error)) return scriptFolder_;
    return QDir::homePath().toStdString();
}

void TEspecial::SalvarButClick() {
    auto chosen = interaction_.chooseFileToSaveIn("Salvar", kScriptFilter, scriptDialogFolder());
    if (!chosen) return;
    // The extension is added only when none is given: "periodos" becomes "periodos.pes", while
    // "periodos.txt" stays as typed.
    if (!chosen->has_extension()) *chosen += ".pes";
    // The label names the file before saving, so it shows the path even when the save fails. The
    // table is rebuilt after the save in both cases.
    Label3->setText(qt(chosen->string()));
    common::Status saved = script_.save(*chosen);
    refresh();
    if (!saved) interaction_.showMessage(saved.error().message);
}

void TEspecial::AbrirButClick() {
    auto chosen = interaction_.chooseFileToOpenIn("Abrir", kScriptFilter, scriptDialogFolder());
    if (!chosen) return;
    if (!chosen->has_extension()) *chosen += ".pes";
    // The script is cleared before reading, so a failed read leaves an empty script with the label
    // showing the chosen path.
    LimparButClick();
    Label3->setText(qt(chosen->string()));
    auto read = search::SpecialScript::read(*chosen);
    if (!read) {
        interaction_.showMessage(read.error().message);
        return;
    }
    setScript(std::move(*read));
}

void TEspecial::StringGrid1DblClick(int column, int row) {
    // Ignores the heading row and the columns before the report column. The report column offers
    // .dat files; every later column offers .dbf files.
    if (row < 1 || column < search::kSpecialDatColumn) return;
    std::filesystem::path folder = lastChosenFolder_;
    // Starts in the folder of the last file chosen here; before any choice, in the context's
    // report folder when that callback is set.
    if (folder.empty() && context_.reportFolder) folder = context_.reportFolder();
    const char* filter = column == search::kSpecialDatColumn ? kReportFilter : kIndexFilter;
    auto chosen = interaction_.chooseFileToOpenIn("Abrir", filter, folder);
    if (!chosen) return;
    lastChosenFolder_ = chosen->parent_path();
    script_.setCell(column, row, chosen->string());
    // The script already holds the path, so cellChanged is blocked to keep cellEdited from storing
    // it again; the new item shows the script's text with a matching tool tip.
    const QSignalBlocker quiet(StringGrid1);
    StringGrid1->setItem(row - 1, column - 1, cellItem(qt(script_.cell(column, row))));
}

}  // namespace vellumark::gui
