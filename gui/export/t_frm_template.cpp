/*
 * Edits an export template as one tab per field. Each tab is a two-column grid whose left column
 * holds the row titles and whose right column holds that field's values, with grid row n matching
 * template cell n. load and currentTemplate convert between the tabs and an ExportTemplate in
 * CP1252, and Abrir and Salvar go through readTemplateFile and writeTemplateFile. fieldCounter_
 * names the next appended tab; after a clear, appending and removing keep it one above the tab
 * count. Imp. Campo copies an index field's columns from the context's DefChave into the current
 * tab, and double clicks show row help through runModal.
 */
#include "gui/export/t_frm_template.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "core/common/cp1252.h"
#include "gui/export/template_row_help.h"
#include "gui/search/pickers.h"
#include "gui/search/q_help.h"

namespace vellumark::gui {
namespace {

// Row 0 stays empty, so grid rows 1..kTemplateRows match the template's 1-based cell numbers.
constexpr int kGridRows = static_cast<int>(exporting::kTemplateRows) + 1;
constexpr const char* kTemplateFilter = "*.exp (*.exp)";

}  // namespace

QTableWidget* TFrmTemplate::makeGrid() {
    // Each grid is parented to the tab widget, and its headers are hidden because column 0 carries
    // the titles.
    auto* grid = new QTableWidget(kGridRows, 2, PageControl);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(128);
    grid->verticalHeader()->setDefaultSectionSize(24);
    for (int row = 1; row < kGridRows; ++row) {
        auto* title = new QTableWidgetItem(QString::fromStdString(common::cp1252ToUtf8(
            exporting::kTemplateRowTitles[static_cast<std::size_t>(row - 1)])));
        // Titles are enabled but neither selectable nor editable, so only column 1 takes input.
        title->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, 0, title);
        grid->setItem(row, 1, new QTableWidgetItem);
    }
    // The grid is captured so the help matches the tab that was double clicked.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid] { showRowHelp(*grid); });
    return grid;
}

TFrmTemplate::TFrmTemplate(TemplateEditorContext context, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      interaction_(context_.interaction),
      help_(new TQHelp(this)) {
    // An empty runModal falls back to exec(); both the picker and the help windows always go
    // through it.
    if (!context_.runModal) context_.runModal = [](QDialog& dialog) { dialog.exec(); };
    setWindowTitle("Templates para Exportação de Colunas");
    setModal(false);
    PageControl = new QTabWidget(this);
    // The editor starts with one field tab, and clearFields and removeCurrentField never go below
    // one.
    PageControl->addTab(makeGrid(), "Campo1");
    LerBtn = new QPushButton("Ab&rir", this);
    LerBtn->setToolTip("Abrir e Carregar Arquivo com Template");
    SalvarBtn = new QPushButton("&Salvar", this);
    SalvarBtn->setToolTip("Salvar Template em Arquivo");
    LimparBtn = new QPushButton("&Limpar", this);
    LimparBtn->setToolTip("Limpar Gride de Definição deTemplate");
    NovoCampoBtn = new QPushButton("Ins. Ca&mpo", this);
    NovoCampoBtn->setToolTip("Adicionar Campo de Exportação");
    DelCampoBtn = new QPushButton("Rem. Cam&po", this);
    DelCampoBtn->setToolTip("Remover Campo de Exportação");
    ImpCampoBtn = new QPushButton("Imp. Campo", this);
    CancelarBtn = new QPushButton("S&air", this);
    const std::pair<QWidget*, const char*> named[] = {
        {PageControl, "PageControl"},   {LerBtn, "LerBtn"},
        {SalvarBtn, "SalvarBtn"},       {LimparBtn, "LimparBtn"},
        {NovoCampoBtn, "NovoCampoBtn"}, {DelCampoBtn, "DelCampoBtn"},
        {ImpCampoBtn, "ImpCampoBtn"},   {CancelarBtn, "CancelarBtn"}};
    for (const auto& [widget, name] : named) widget->setObjectName(QString::fromLatin1(name));
    CancelarBtn->setToolTip("Cancelar Edição de Template e Fechar");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {LerBtn, SalvarBtn, LimparBtn, NovoCampoBtn, DelCampoBtn, ImpCampoBtn, CancelarBtn}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    connect(LerBtn, &QPushButton::clicked, this, [this] {
        if (auto chosen = interaction_.chooseFileToOpen("Template", kTemplateFilter)) {
            if (auto read = LeTemplate(*chosen); !read)
                interaction_.showMessage(read.error().message);
        }
    });
    connect(SalvarBtn, &QPushButton::clicked, this, [this] { save(); });
    connect(LimparBtn, &QPushButton::clicked, this, [this] { clearFields(); });
    connect(NovoCampoBtn, &QPushButton::clicked, this, [this] { appendField(); });
    connect(DelCampoBtn, &QPushButton::clicked, this, [this] { removeCurrentField(); });
    connect(ImpCampoBtn, &QPushButton::clicked, this, [this] { ImpCampoBtnClick(); });
    // Sair closes the window without saving anything.
    connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::close);
}

TFrmTemplate::~TFrmTemplate() = default;

// Every page is made by makeGrid, so the cast yields a grid for any index below count(); index 0
// is the field that always exists.
QTableWidget* TFrmTemplate::grid(int field) const {
    return qobject_cast<QTableWidget*>(PageControl->widget(field));
}

void TFrmTemplate::clearFields() {
    // removeTab only detaches the page, so each removed grid is deleted here; the loop works from
    // the last tab down and keeps the first.
    while (PageControl->count() > 1) {
        QWidget* page = PageControl->widget(PageControl->count() - 1);
        PageControl->removeTab(PageControl->count() - 1);
        delete page;
    }
    // With only Campo1 left, the next appended tab is named Campo2.
    fieldCounter_ = 2;
    for (int row = 1; row < kGridRows; ++row) grid(0)->item(row, 1)->setText({});
}

void TFrmTemplate::appendField() {
    PageControl->addTab(makeGrid(), "Campo" + QString::number(fieldCounter_));
    ++fieldCounter_;
}

void TFrmTemplate::removeCurrentField() {
    // The last remaining field cannot be removed.
    if (PageControl->count() <= 1) return;
    QWidget* page = PageControl->currentWidget();
    PageControl->removeTab(PageControl->currentIndex());
    delete page;
    // Tabs are renumbered from their positions, e.g. removing Campo2 of three turns Campo3 into
    // Campo2; the counter drops so the next append continues the sequence.
    --fieldCounter_;
    renumberTabs();
}

void TFrmTemplate::renumberTabs() {
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->setTabText(i, "Campo" + QString::number(i + 1));
}

void TFrmTemplate::ImpCampoBtnClick() {
    // Without an index definition from the context there is nothing to pick from.
    const store::DefChave* defChave = context_.indexFields ? context_.indexFields() : nullptr;
    if (defChave == nullptr) return;
    picker_ = std::make_unique<PickerDialog>("Seleção de Campo", kFieldPickerHeadings,
                                             fieldPickerRows(*defChave), this);
    context_.runModal(*picker_);
    const int chosen = picker_->chosenRow();
    // Only a row in 1..fieldCount() is used; any other answer from the picker leaves the tab
    // unchanged.
    if (chosen < 1 || static_cast<std::size_t>(chosen) > defChave->fieldCount()) return;
    const std::string& name =
        defChave->cell(static_cast<std::size_t>(chosen), store::DefChave::kColumnName);
    QTableWidget* target = qobject_cast<QTableWidget*>(PageControl->currentWidget());
    // Every row with the chosen name is copied, so with duplicate names the last one wins. Its
    // columns 1..kColumns fill template rows 1..kColumns, and later rows keep their values.
    for (std::size_t row = 1; row <= defChave->fieldCount(); ++row) {
        if (defChave->cell(row, store::DefChave::kColumnName) != name) continue;
        // The index field's columns are the template's first rows; it has no report mask.
        for (std::size_t k = 1; k <= store::DefChave::kColumns; ++k) {
            target->item(static_cast<int>(k), 1)
                ->setText(QString::fromStdString(common::cp1252ToUtf8(defChave->cell(row, k))));
        }
    }
}

void TFrmTemplate::showRowHelp(const QTableWidget& grid) {
    // currentRow is the grid row, which is also the template cell number, since row 0 holds no
    // cell.
    for (const QStringList& window : templateRowHelp(grid.currentRow())) {
        help_->setLines(window);
        context_.runModal(*help_);
    }
}

void TFrmTemplate::load(const exporting::ExportTemplate& exportTemplate) {
    // The first field reuses the tab left by clearFields and each further field appends one, so an
    // empty template leaves one blank tab.
    clearFields();
    for (std::size_t n = 0; n < exportTemplate.fields.size(); ++n) {
        if (n > 0) appendField();
        QTableWidget* g = grid(static_cast<int>(n));
        for (int row = 1; row < kGridRows; ++row) {
            g->item(row, 1)->setText(QString::fromStdString(common::cp1252ToUtf8(
                exportTemplate.fields[n].cell(static_cast<std::size_t>(row)))));
        }
    }
}

common::Status TFrmTemplate::LeTemplate(const std::filesystem::path& NomArq) {
    // The tabs are cleared before reading, so a failed read leaves one empty field rather than the
    // previous template.
    clearFields();
    auto read = exporting::readTemplateFile(NomArq);
    if (!read) return read.error();
    load(*read);
    return common::Ok{};
}

exporting::ExportTemplate TFrmTemplate::currentTemplate() const {
    exporting::ExportTemplate result;
    // There is one field per tab, in tab order, each filled from rows 1..kTemplateRows of its
    // grid's value column.
    result.fields.assign(static_cast<std::size_t>(PageControl->count()), {});
    for (int n = 0; n < PageControl->count(); ++n) {
        for (int row = 1; row < kGridRows; ++row) {
            result.fields[static_cast<std::size_t>(n)].cell(static_cast<std::size_t>(row)) =
                common::utf8ToCp1252(grid(n)->item(row, 1)->text().toStdString());
        }
    }
    return result;
}

void TFrmTemplate::save() {
    auto chosen = interaction_.chooseFileToSave("Template", kTemplateFilter);
    if (!chosen) return;
    // A name with no extension gets ".exp".
    if (!chosen->has_extension()) *chosen += ".exp";
    if (auto written = exporting::writeTemplateFile(*chosen, currentTemplate()); !written) {
        interaction_.showMessage(written.error().message);
    }
}

}  // namespace vellumark::gui
