/*
 * Builds the data-extraction window, whose controls are the whole extraction script: a
 * description, page and line ranges, option boxes and four grids of rules and fields, with every
 * grid cell created up front so each lookup finds an item. currentScript and load convert between
 * the controls and an ExtractScript in CP1252, and the file buttons go through the context's
 * Interaction. Double clicks open help windows through runModal. Executar takes the active report
 * from the context, trims the cells, and runs the extraction with a DialogInteraction that drives
 * the progress bar, watches cancel_ (set by Parar and Sair) and names the page boxes in messages.
 */
#include "gui/export/t_frm_extract.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/common/cp1252.h"
#include "core/export/export_engine.h"
#include "gui/export/extract_cell_help.h"
#include "gui/paint/dialog_interaction.h"
#include "gui/search/cell_line_delegate.h"
#include "gui/search/grid_headings.h"
#include "gui/search/q_help.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;
using exporting::ExtractScript;
using exporting::kScriptRows;

// Every grid has as many rows as a script has rows, so grid row indexes line up one to one with
// script.rows.
constexpr int kRows = static_cast<int>(kScriptRows);
constexpr const char* kScriptFilter = "*.xtr (*.xtr)";
constexpr const char* kOutputFilter = "*.txt (*.txt)";
constexpr const char* kCaption = "Extrator de Dados";
constexpr const char* kFirstPageCaption = "Página Inicial";
constexpr const char* kLastPageCaption = "Página final";

// The page boxes are named in their messages, as the fields are ("Campo DATA: ...").
std::string namedForItsBox(const std::string& message) {
    // Only the two page messages get a prefix; e.g. kLastPageMessage becomes "Campo Página final:
    // " followed by that message, and any other text passes through unchanged.
    if (message == exporting::kFirstPageMessage)
        return std::string("Campo ") + kFirstPageCaption + ": " + message;
    if (message == exporting::kLastPageMessage)
        return std::string("Campo ") + kLastPageCaption + ": " + message;
    return message;
}

// What a run started from the window says reaches the person with its box named.
class NamingBoxes final : public common::ForwardingInteraction {
  public:
    using ForwardingInteraction::ForwardingInteraction;
    // Both message paths get the same renaming, so a page-range refusal reads the same whether it
    // is shown inline or in a box.
    void showMessage(const std::string& text) override {
        ForwardingInteraction::showMessage(namedForItsBox(text));
    }
    void showMessageBox(const std::string& text) override {
        ForwardingInteraction::showMessageBox(namedForItsBox(text));
    }
};

// Scripts hold CP1252 bytes and Qt holds Unicode; this and toScript convert at each crossing
// between the controls and an ExtractScript.
QString fromScript(const std::string& cp1252) {
    return QString::fromStdString(common::cp1252ToUtf8(cp1252));
}

std::string toScript(const QString& text) {
    return common::utf8ToCp1252(text.toStdString());
}

// Surrounding spaces are allowed; anything else that is not a whole number, "*" and an empty box
// included, gives nothing, so the caller treats it as not comparable.
std::optional<long long> integerOf(const QString& text) {
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QTableWidget* makeGrid(const QStringList& titles, QWidget* parent) {
    // Every cell gets an empty item now, because cell, setCell, currentScript, load and trimCells
    // call item() and use the result without a null check.
    auto* grid = new QTableWidget(kRows, static_cast<int>(titles.size()), parent);
    grid->setHorizontalHeaderLabels(titles);
    fitHeadings(*grid);
    grid->setItemDelegate(new CellLineDelegate(grid));
    // The columns fill the grid as the window grows.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    // A double click shows the column's help; typing edits.
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            grid->setItem(row, column, new QTableWidgetItem);
        }
    }
    return grid;
}

// Stacks a caption label above its widget, once for each titled block of the window.
QVBoxLayout* titled(const QString& title, QWidget* widget, QWidget* parent) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(title, parent));
    box->addWidget(widget);
    return box;
}

}  // namespace

TFrmExtract::TFrmExtract(ExtractorContext context, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      interaction_(context_.interaction),
      help_(new TQHelp(this)) {
    // An empty runModal falls back to a plain exec(), so showHelp can always call it.
    if (!context_.runModal) context_.runModal = [](QDialog& dialog) { dialog.exec(); };
    setWindowTitle(kCaption);
    setModal(false);
    Edit5 = new QLineEdit(this);
    StringGrid1 = makeGrid({"Tipo", "Definição"}, this);
    StringGrid2 = makeGrid({"Definição", "Linha Inicial", "Linha Final"}, this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    StringGrid3 =
        makeGrid({"Nome", "Coluna", "Linha", "Tamanho", "Relativo", "Brancos", "Obrigatorio",
                  "Tipo do Campo", "Formatação de entrada", "Formatação de saída"},
                 this);
    StringGrid4 = makeGrid({"Nome", "Tipo", "Definição"}, this);
    CheckBox1 = new QCheckBox("Cabeçalho", this);
    CheckBox2 = new QCheckBox("Separador de Campos", this);
    Edit6 = new QLineEdit(this);
    // The separator box is shown only while "Separador de Campos" is checked; the toggle
    // connection below keeps the two in step.
    Edit6->setVisible(false);
    CheckBox3 = new QCheckBox("Extrair página para colunas", this);
    CheckBox3->setToolTip("Gera um único registro com todos os dados extraídos da página");
    AbrirButton = new QPushButton("&Abrir", this);
    SalvarButton = new QPushButton("&Salvar", this);
    LimparButton = new QPushButton("&Limpar", this);
    ExecutarButton = new QPushButton("&Executar", this);
    PararButton = new QPushButton("Parar", this);
    // Parar is usable only during a run; setRunning enables and disables it together with the
    // other buttons.
    PararButton->setEnabled(false);
    SairButton = new QPushButton("Sai&r", this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);

    auto* rules = new QHBoxLayout;
    rules->addLayout(titled("Regras de página", StringGrid1, this));
    rules->addLayout(titled("Regras de linha", StringGrid2, this));
    auto* ranges = new QGridLayout;
    // Labels and boxes sit in a two-row grid with the captions on top; the page captions are the
    // same strings that namedForItsBox puts into messages.
    const std::pair<const char*, QLineEdit*> edits[] = {{kFirstPageCaption, Edit1},
                                                        {kLastPageCaption, Edit2},
                                                        {"Linha inicial", Edit3},
                                                        {"Linha final", Edit4}};
    for (int i = 0; i < 4; ++i) {
        ranges->addWidget(new QLabel(edits[i].first, this), 0, i);
        ranges->addWidget(edits[i].second, 1, i);
    }
    auto* fields = new QHBoxLayout;
    // The fields grid gets three parts of the width to the field rules' one.
    fields->addLayout(titled("Campos", StringGrid3, this), 3);
    fields->addLayout(titled("Regras de campos", StringGrid4, this), 1);
    auto* options = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, Edit6, CheckBox3}) {
        options->addWidget(w);
    }
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {AbrirButton, SalvarButton, LimparButton, ExecutarButton, PararButton, SairButton}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titled("Descrição", Edit5, this));
    layout->addLayout(rules);
    layout->addLayout(ranges);
    layout->addLayout(fields, 1);
    layout->addLayout(options);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar1);
    resize(1000, 700);
    const std::pair<QWidget*, const char*> named[] = {
        {Edit5, "Edit5"},
        {StringGrid1, "StringGrid1"},
        {StringGrid2, "StringGrid2"},
        {Edit1, "Edit1"},
        {Edit2, "Edit2"},
        {Edit3, "Edit3"},
        {Edit4, "Edit4"},
        {StringGrid3, "StringGrid3"},
        {StringGrid4, "StringGrid4"},
        {CheckBox1, "CheckBox1"},
        {CheckBox2, "CheckBox2"},
        {Edit6, "Edit6"},
        {CheckBox3, "CheckBox3"},
        {AbrirButton, "AbrirButton"},
        {SalvarButton, "SalvarButton"},
        {LimparButton, "LimparButton"},
        {ExecutarButton, "ExecutarButton"},
        {PararButton, "PararButton"},
        {SairButton, "SairButton"},
        {ProgressBar1, "ProgressBar1"},
    };
    // Each control's object name is its member name, as the header states.
    for (const auto& [widget, name] : named) widget->setObjectName(QString::fromLatin1(name));

    // Double clicks on these five boxes are caught by eventFilter to show their help texts; Edit6
    // has no help.
    for (QLineEdit* edit : {Edit5, Edit1, Edit2, Edit3, Edit4}) edit->installEventFilter(this);
    for (QTableWidget* grid : {StringGrid1, StringGrid2}) {
        // The page and line rule grids have no per-column help: a double click shows the single
        // line "Sem função".
        connect(grid, &QTableWidget::cellDoubleClicked, this,
                [this] { showHelp({{"Sem função"}}); });
    }
    for (QTableWidget* grid : {StringGrid3, StringGrid4}) {
        connect(grid, &QTableWidget::cellDoubleClicked, this,
                [this, grid] { showCellHelp(*grid); });
    }
    connect(CheckBox2, &QCheckBox::toggled, Edit6, &QWidget::setVisible);
    connect(AbrirButton, &QPushButton::clicked, this, [this] { AbrirButtonClick(); });
    connect(SalvarButton, &QPushButton::clicked, this, [this] { SalvarButtonClick(); });
    connect(LimparButton, &QPushButton::clicked, this, [this] { LimparButtonClick(); });
    connect(ExecutarButton, &QPushButton::clicked, this, [this] { ExecutarButtonClick(); });
    // Parar only raises the flag; the running extraction sees it through the DialogInteraction
    // made in ExecutarButtonClick.
    connect(PararButton, &QPushButton::clicked, this, [this] { cancel_ = true; });
    connect(SairButton, &QPushButton::clicked, this, [this] { SairButtonClick(); });
}

// Rows are 1-based in every grid, but columns are 1-based only in the field and field-rule grids.
// E.g. cell(*StringGrid3, 2, 1) reads item(1, 0), and cell(*StringGrid1, 2, 0) reads item(1, 0) as
// well.
QString TFrmExtract::cell(const QTableWidget& grid, int row, int column) const {
    const int first = (&grid == StringGrid3 || &grid == StringGrid4) ? 1 : 0;
    return grid.item(row - 1, column - first)->text();
}

// Uses the same numbering as cell, writing instead of reading.
void TFrmExtract::setCell(QTableWidget& grid, int row, int column, const QString& text) {
    const int first = (&grid == StringGrid3 || &grid == StringGrid4) ? 1 : 0;
    grid.item(row - 1, column - first)->setText(text);
}

bool TFrmExtract::eventFilter(QObject* watched, QEvent* event) {
    // Only a double click is handled here; every other event goes on to QDialog.
    if (event->type() != QEvent::MouseButtonDblClick) return QDialog::eventFilter(watched, event);
    if (watched == Edit5) {
        showHelp({{"Descrição do script", "Para melhor o caracterizar e identificar"}});
    } else if (watched == Edit1) {
        showHelp({{"Página onde o processo de extração de dados deve se iniciar"}});
    } else if (watched == Edit2) {
        showHelp({{"Página final do processo de extração de dados",
                   "Use \"*\" para indicar a última página do relatório"}});
    } else if (watched == Edit3) {
        showHelp({{"Linha do relatório onde o processo de extração de dados deve se iniciar"}});
    } else if (watched == Edit4) {
        showHelp({{"Linha final do processo de extração de dados",
                   "Use \"*\" para indicar a última linha da página do relatório"}});
    } else {
        // A double click on any other watched object is passed on, not consumed.
        return QDialog::eventFilter(watched, event);
    }
    // Returning true keeps the double click from reaching the line edit itself.
    return true;
}

// Each list entry is its own help window, shown modally and in order through runModal; the one
// TQHelp is reused, given new lines each time.
void TFrmExtract::showHelp(const QList<QStringList>& windows) {
    for (const QStringList& lines : windows) {
        help_->setLines(lines);
        context_.runModal(*help_);
    }
}

void TFrmExtract::showCellHelp(const QTableWidget& grid) {
    // currentColumn is 0-based, and adding 1 gives the 1-based column the help tables use; e.g.
    // the third column, "Linha", asks for column 3.
    const int column = grid.currentColumn() + 1;
    showHelp(&grid == StringGrid3 ? extractFieldColumnHelp(column)
                                  : extractFieldRuleColumnHelp(column));
}

// Each control maps to one script member. The grids are read row by row, and the size of each
// ScriptRow part, not the grid's column count, decides how many columns, from 0, are copied.
ExtractScript TFrmExtract::currentScript() const {
    ExtractScript script;
    script.description = toScript(Edit5->text());
    script.header = CheckBox1->isChecked();
    script.useSeparator = CheckBox2->isChecked();
    script.separator = toScript(Edit6->text());
    script.firstPage = toScript(Edit1->text());
    script.lastPage = toScript(Edit2->text());
    script.firstLine = toScript(Edit3->text());
    script.lastLine = toScript(Edit4->text());
    script.recordPerPage = CheckBox3->isChecked();
    for (int row = 0; row < kRows; ++row) {
        exporting::ScriptRow& r = script.rows[static_cast<std::size_t>(row)];
        auto read = [row](const QTableWidget& grid, auto& cells) {
            for (std::size_t c = 0; c < cells.size(); ++c) {
                cells[c] = toScript(grid.item(row, static_cast<int>(c))->text());
            }
        };
        read(*StringGrid1, r.pageRule);
        read(*StringGrid2, r.lineRule);
        read(*StringGrid3, r.field);
        read(*StringGrid4, r.fieldRule);
    }
    return script;
}

// Does the reverse of currentScript, member for member; setting CheckBox2 also shows or hides
// Edit6 through its toggle connection.
void TFrmExtract::load(const ExtractScript& script) {
    Edit5->setText(fromScript(script.description));
    CheckBox1->setChecked(script.header);
    CheckBox2->setChecked(script.useSeparator);
    Edit6->setText(fromScript(script.separator));
    Edit1->setText(fromScript(script.firstPage));
    Edit2->setText(fromScript(script.lastPage));
    Edit3->setText(fromScript(script.firstLine));
    Edit4->setText(fromScript(script.lastLine));
    CheckBox3->setChecked(script.recordPerPage);
    for (int row = 0; row < kRows; ++row) {
        const exporting::ScriptRow& r = script.rows[static_cast<std::size_t>(row)];
        auto write = [row](QTableWidget& grid, const auto& cells) {
            for (std::size_t c = 0; c < cells.size(); ++c) {
                grid.item(row, static_cast<int>(c))->setText(fromScript(cells[c]));
            }
        };
        write(*StringGrid1, r.pageRule);
        write(*StringGrid2, r.lineRule);
        write(*StringGrid3, r.field);
        write(*StringGrid4, r.fieldRule);
    }
}

// Loading a default ExtractScript puts every control back to that script's defaults.
void TFrmExtract::LimparButtonClick() {
    load(ExtractScript{});
}

common::Status TFrmExtract::LeScript(const fs::path& FileName) {
    // Clearing first means a failed read leaves cleared controls rather than the previous script.
    LimparButtonClick();
    auto read = exporting::readScriptFile(FileName);
    if (!read) return read.error();
    load(*read);
    return common::Ok{};
}

void TFrmExtract::AbrirButtonClick() {
    if (auto chosen = interaction_.chooseFileToOpen(kCaption, kScriptFilter)) {
        // A read failure is shown as its message; cancelling the file choice does nothing.
        if (auto read = LeScript(*chosen); !read) interaction_.showMessage(read.error().message);
    }
}

void TFrmExtract::SalvarButtonClick() {
    // Only a range both of whose ends are numbers can be seen to be backwards.
    if (!Edit2->text().startsWith('*')) {
        const auto first = integerOf(Edit1->text());
        const auto last = integerOf(Edit2->text());
        if (first && last && *last < *first) {
            interaction_.showMessage("Página final menor que a inicial...");
            return;
        }
    }
    // A script saved with a cell the run refuses would only fail later, far from the mistake.
    if (common::Status valid = exporting::checkScript(currentScript()); !valid) {
        // The message goes through namedForItsBox, so a page-range refusal names its box just as
        // it does during a run.
        interaction_.showMessage(namedForItsBox(valid.error().message));
        return;
    }
    auto chosen = interaction_.chooseFileToSave(kCaption, kScriptFilter);
    if (!chosen) return;
    // A name with no extension gets ".xtr": e.g. "notas" becomes "notas.xtr", and "notas.txt" is
    // kept as typed.
    if (!chosen->has_extension()) *chosen += ".xtr";
    // Write failures are reported; a successful save shows nothing.
    if (auto written = exporting::writeScriptFile(*chosen, currentScript()); !written) {
        interaction_.showMessage(written.error().message);
    }
}

// Strips surrounding spaces from every grid cell in place, so the run and the person see the same
// trimmed script; the text boxes are left as typed. Only cells whose text actually changes are
// rewritten.
void TFrmExtract::trimCells() {
    for (QTableWidget* grid : {StringGrid1, StringGrid2, StringGrid3, StringGrid4}) {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                QTableWidgetItem* item = grid->item(row, column);
                const QString trimmed = item->text().trimmed();
                if (trimmed != item->text()) item->setText(trimmed);
            }
        }
    }
}

void TFrmExtract::setRunning(bool running) {
    running_ = running;
    // While a run is on, only Parar and Sair stay usable, so the script cannot be opened, saved,
    // cleared or run again partway through.
    for (QPushButton* b : {AbrirButton, SalvarButton, LimparButton, ExecutarButton}) {
        b->setEnabled(!running);
    }
    PararButton->setEnabled(running);
}

void TFrmExtract::ExecutarButtonClick() {
    // A run already in progress is not started a second time.
    if (running_) return;
    std::optional<ExtractSource> source = context_.source ? context_.source() : std::nullopt;
    // Without an active report window, or with one that has no document, the press ends silently.
    if (!source || source->document == nullptr) return;
    // A non-empty field blocker refuses the whole extraction with one message, before any output
    // file is asked for.
    if (source->blocker) {
        interaction_.showMessage(std::string(exporting::kExtractionBlockedMessage));
        return;
    }
    // The extraction asks its own question about a file that exists.
    auto chosen = interaction_.chooseOutputFile(kCaption, kOutputFilter, {});
    if (!chosen) return;
    // A name with no extension gets ".txt".
    if (!chosen->has_extension()) *chosen += ".txt";
    // A flag left raised by an earlier Parar or Sair would stop this run at once, so it is cleared
    // before starting.
    cancel_ = false;
    // Trimming happens before currentScript, so the run uses the trimmed cells.
    trimCells();

    exporting::ExtractionRequest request;
    request.script = currentScript();
    request.output = *chosen;
    // The wrappers are layered: progress sends messages through named, which names the page boxes
    // and forwards them to interaction_, while progress also drives ProgressBar1 and reads
    // cancel_. Both stay on the stack until runExtraction returns.
    NamingBoxes named(interaction_);
    DialogInteraction progress(named, *ProgressBar1, cancel_);
    exporting::ExtractionContext context(*source->document, progress);
    // running_ and the button states are set only around the synchronous runExtraction call, and
    // its result is kept for lastResult().
    setRunning(true);
    lastResult_ = exporting::runExtraction(context, request);
    setRunning(false);
    // The bar is emptied after every run, whether it finished or was stopped.
    ProgressBar1->setValue(ProgressBar1->minimum());
}

void TFrmExtract::SairButtonClick() {
    // Raising cancel_ first lets a run in progress stop before the window closes.
    cancel_ = true;
    close();
}

}  // namespace vellumark::gui
