/*
 * The export dialog. Radio buttons pick a scope: current page, search hits, a page range or the
 * whole report. A template file and two options complete the request, and each target button calls
 * exportTo. exportTo asks `context_.source` for the document and builds an ExportRequest through
 * prepareRequest and scopeFor. It asks for an output file unless the target is the clipboard or
 * `run_` already has its output open. Then it runs exporting::runExport, with a DialogInteraction
 * that drives ProgressBar1 and reads `cancel_`. `running_` refuses a second export during one,
 * `lastResult_` keeps the outcome, and `exported` follows every export that was not stopped.
 */
#include "gui/export/t_frm_descom.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <ctime>
#include <utility>

#include "core/common/paths.h"
#include "core/export/template_rows.h"
#include "gui/paint/dialog_interaction.h"
#include "gui/paint/radio_button.h"
#include "gui/paint/saved_path_edit.h"

namespace vellumark::gui {
namespace {

using exporting::ExportTarget;

// Export text reaches the system clipboard as UTF-8.
class QtClipboard : public exporting::Clipboard {
  public:
    void setText(const std::string& utf8) override {
        QApplication::clipboard()->setText(QString::fromUtf8(utf8));
    }
};

// The save dialog's filter and the extension added to a name typed without one.
struct TargetFile {
    const char* filter;
    const char* extension;
};

constexpr const char* kPreparingNotice = "Preparando para exportar...";

// The name the save dialog proposes: the moment of the export, "YYYYMMDDHHNNSS".
std::string timestampName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so the name uses local time.
    localtime_r(&now, &local);
    return exporting::defaultExportName(local);
}

TargetFile targetFile(ExportTarget target) {
    switch (target) {
        case ExportTarget::kPdf:
            return {"*.pdf (*.pdf)", ".pdf"};
        case ExportTarget::kWord:
            return {"*.docx (*.docx)", ".docx"};
        case ExportTarget::kSpreadsheet:
            return {"*.xlsx (*.xlsx)", ".xlsx"};
        // The text file and the clipboard both land here; the clipboard never asks for a file.
        default:
            return {"*.txt (*.txt)", ".txt"};
    }
}

}  // namespace

TFrmDescom::TFrmDescom(ExportDialogContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), interaction_(context_.interaction) {
    setWindowTitle("Descompactar");
    setModal(false);

    auto* scopeBox = new QGroupBox("Descompactar", this);
    RadioPagAtu = new QRadioButton("A Página Atual", scopeBox);
    RadioPesq = new QRadioButton("A Pesquisa", scopeBox);
    CheckPesq = new QCheckBox("Apenas as Linhas com Pesquisa", scopeBox);
    RadioPag = new QRadioButton("As Páginas de", scopeBox);
    RadioTudo = new QRadioButton("Todo o Relatório", scopeBox);
    Edit1 = new QLineEdit(scopeBox);
    Edit2 = new QLineEdit(scopeBox);
    // The group keeps only one of the four scopes checked, though CheckPesq sits in the same box.
    auto* scopes = new QButtonGroup(this);
    for (QRadioButton* radio : {RadioPagAtu, RadioPesq, RadioPag, RadioTudo})
        scopes->addButton(radio);
    auto* scopeLayout = new QGridLayout(scopeBox);
    scopeLayout->addWidget(RadioPagAtu, 0, 0, 1, 4);
    scopeLayout->addWidget(RadioPesq, 1, 0);
    scopeLayout->addWidget(CheckPesq, 1, 1, 1, 3);
    scopeLayout->addWidget(RadioPag, 2, 0);
    scopeLayout->addWidget(Edit1, 2, 1);
    scopeLayout->addWidget(new QLabel("Até", scopeBox), 2, 2);
    scopeLayout->addWidget(Edit2, 2, 3);
    scopeLayout->addWidget(RadioTudo, 3, 0, 1, 4);

    ArqTempl = new SavedPathEdit(this);
    // Lets eventFilter catch a double-click on the template path.
    ArqTempl->installEventFilter(this);
    RemLinBran = new QCheckBox("Remover linhas em Branco", this);
    CheckOrig = new QCheckBox("Formato Original", this);

    ButtonArquivo = new QPushButton("&Arquivo", this);
    // Enter exports to a text file.
    ButtonArquivo->setDefault(true);
    ButtonClipBoard = new QPushButton("ClipBoard", this);
    ButtonWord = new QPushButton("Word", this);
    ButtonExcel = new QPushButton("Excel", this);
    ButtonPdf = new QPushButton("Pdf", this);
    SairBut = new QPushButton("&Sair", this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);
    Edit3 = new QLineEdit(this);
    // Shows the page being exported; exportTo clears it afterwards.
    Edit3->setReadOnly(true);

    const std::pair<QWidget*, const char*> named[] = {
        {RadioPagAtu, "RadioPagAtu"},
        {RadioPesq, "RadioPesq"},
        {CheckPesq, "CheckPesq"},
        {RadioPag, "RadioPag"},
        {RadioTudo, "RadioTudo"},
        {Edit1, "Edit1"},
        {Edit2, "Edit2"},
        {ArqTempl, "ArqTempl"},
        {RemLinBran, "RemLinBran"},
        {CheckOrig, "CheckOrig"},
        {ButtonArquivo, "ButtonArquivo"},
        {ButtonClipBoard, "ButtonClipBoard"},
        {ButtonWord, "ButtonWord"},
        {ButtonExcel, "ButtonExcel"},
        {ButtonPdf, "ButtonPdf"},
        {SairBut, "SairBut"},
        {ProgressBar1, "ProgressBar1"},
        {Edit3, "Edit3"},
    };
    // The object names let code find these widgets with findChild.
    for (const auto& [widget, name] : named) widget->setObjectName(QString::fromLatin1(name));

    auto* targets = new QHBoxLayout;
    targets->addWidget(new QLabel("Descompactar para :", this));
    for (QPushButton* b : {ButtonArquivo, ButtonClipBoard, ButtonWord, ButtonExcel, ButtonPdf}) {
        targets->addWidget(b);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(Edit3);
    bottom->addWidget(SairBut);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scopeBox);
    layout->addWidget(new QLabel("Ativar o Seguinte Template:", this));
    layout->addWidget(ArqTempl);
    layout->addWidget(RemLinBran);
    layout->addWidget(CheckOrig);
    layout->addLayout(targets);
    layout->addLayout(bottom);

    // The current page is the starting scope.
    RadioPagAtu->setChecked(true);
    auto clearEdits = [this] {
        Edit1->clear();
        Edit2->clear();
    };
    // The current page or the whole report empties the page edits and unticks "only hit lines".
    for (QRadioButton* radio : {RadioPagAtu, RadioTudo}) {
        connect(radio, &QRadioButton::clicked, this, [this, clearEdits] {
            clearEdits();
            CheckPesq->setChecked(false);
        });
    }
    // The search scope empties the page edits but keeps the checkbox.
    connect(RadioPesq, &QRadioButton::clicked, this, clearEdits);
    // A page range keeps the edits and unticks the checkbox.
    connect(RadioPag, &QRadioButton::clicked, this, [this] { CheckPesq->setChecked(false); });
    // Ticking "only hit lines" moves the scope to the search. Unticking changes nothing else.
    connect(CheckPesq, &QCheckBox::clicked, this, [this, clearEdits](bool checked) {
        if (!checked) return;
        clearEdits();
        RadioPesq->setChecked(true);
    });
    for (QLineEdit* edit : {Edit1, Edit2}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // Typing selects the page range only when Edit1 holds text; text in Edit2 alone leaves
            // the scope as it is.
            if (!Edit1->text().isEmpty()) RadioPag->setChecked(true);
        });
    }
    connect(ButtonArquivo, &QPushButton::clicked, this,
            [this] { exportTo(ExportTarget::kTextFile); });
    connect(ButtonClipBoard, &QPushButton::clicked, this,
            [this] { exportTo(ExportTarget::kClipboard); });
    connect(ButtonWord, &QPushButton::clicked, this, [this] { exportTo(ExportTarget::kWord); });
    connect(ButtonExcel, &QPushButton::clicked, this,
            [this] { exportTo(ExportTarget::kSpreadsheet); });
    connect(ButtonPdf, &QPushButton::clicked, this, [this] { exportTo(ExportTarget::kPdf); });
    connect(SairBut, &QPushButton::clicked, this, [this] { SairButClick(); });
}

bool TFrmDescom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ArqTempl && event->type() == QEvent::MouseButtonDblClick) {
        // The chosen template's path replaces the edit's text; a cancelled chooser leaves it as it
        // was.
        if (auto chosen = interaction_.chooseFileToOpen("Template", "*.exp (*.exp)")) {
            ArqTempl->setText(QString::fromStdString(chosen->string()));
        }
        // True even when the chooser is cancelled, so the double-click never reaches the edit.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmDescom::SairButClick() {
    // Set before closing, so an export reading it through DialogInteraction stops.
    cancel_ = true;
    close();
}

std::optional<exporting::ExportScope> TFrmDescom::scopeFor(const ExportSource& source) {
    exporting::ExportScope scope;
    // The current page keeps the default kind, with only `first` set.
    if (RadioPagAtu->isChecked()) {
        scope.first = source.currentPage;
    } else if (RadioPesq->isChecked()) {
        scope.kind = exporting::ExportScope::Kind::kHits;
        scope.hits = source.hits;
        scope.onlyHitLines = CheckPesq->isChecked();
    } else if (RadioPag->isChecked() || RadioTudo->isChecked()) {
        scope.kind = exporting::ExportScope::Kind::kRange;
        // The whole report runs to the document's page count. For a page range, the edits are
        // parsed against that count, and a bad range is reported and ends the export.
        scope.last = source.document->Paginas();
        if (RadioPag->isChecked()) {
            auto range = exporting::pageRangeFromEdits(Edit1->text().toStdString(),
                                                       Edit2->text().toStdString(),
                                                       source.document->Paginas());
            if (!range) {
                interaction_.showMessage(range.error().message);
                return std::nullopt;
            }
            scope.first = range->first;
            scope.last = range->second;
        }
    } else {
        // With no scope radio checked, which can follow setSpecialMode(false), no scope is chosen
        // and no message is shown.
        return std::nullopt;
    }
    return scope;
}

bool TFrmDescom::prepareRequest(const ExportSource& source, ExportTarget target,
                                exporting::ExportRequest& request) {
    // Blocking rules refuse any export before the template or scope is looked at.
    if (source.hasBlockingRules) {
        interaction_.showMessageBox(std::string(exporting::kBlockedMessage));
        return false;
    }
    if (!ArqTempl->text().isEmpty()) {
        auto read =
            exporting::readTemplateFile(common::pathFromOutside(ArqTempl->text().toStdString()));
        if (!read) {
            interaction_.showMessage(read.error().message);
            return false;
        }
        // The template is prepared only to check it. The request carries the template as read.
        if (auto prepared = exporting::PreparedTemplate::prepare(*read); !prepared) {
            interaction_.showMessage(prepared.error().message);
            return false;
        }
        request.exportTemplate = std::move(read).value();
    }
    interaction_.showNotice(kPreparingNotice);
    // processEvents lets the notice paint before it is closed.
    QCoreApplication::processEvents();
    interaction_.closeNotice();

    auto scope = scopeFor(source);
    if (!scope) return false;
    request.target = target;
    request.scope = *scope;
    request.removeBlankLines = RemLinBran->isChecked();
    request.original = CheckOrig->isChecked();
    // A run passes itself on, so its later reports write to the output its first report opened.
    request.run = run_;
    // The request is checked against the document's page count, and a failure is shown and ends
    // the export.
    if (auto checked = exporting::checkExportScope(request, source.document->Paginas()); !checked) {
        interaction_.showMessage(checked.error().message);
        return false;
    }
    return true;
}

bool TFrmDescom::exportTo(ExportTarget target) {
    // Events processed during a running export could deliver another button click; that click is
    // refused here.
    if (running_) return false;
    std::optional<ExportSource> source = context_.source();
    // No source or no document ends the export silently.
    if (!source || source->document == nullptr) return false;
    // Reset, so an earlier Sair does not stop this export.
    cancel_ = false;
    exporting::ExportRequest request;
    if (!prepareRequest(*source, target, request)) return false;
    // Later reports of a run write to the output its first report opened. The export asks
    // its own question about a file that exists.
    if (target != ExportTarget::kClipboard && !(run_ != nullptr && run_->outputOpen())) {
        const TargetFile file = targetFile(target);
        auto chosen = interaction_.chooseOutputFile("Descompactar", file.filter, timestampName());
        if (!chosen) return false;
        // The extension is added only to a name without one: "saida" becomes "saida.pdf", while a
        // name typed with any extension is kept as typed.
        if (!chosen->has_extension()) *chosen += file.extension;
        request.output = *chosen;
    }

    // Progress goes to this window's bar, and `cancel_` is read by reference, so Sair pressed
    // meanwhile counts.
    DialogInteraction progress(interaction_, *ProgressBar1, cancel_);
    exporting::ExportContext context(*source->document, progress, source->workDirectory);
    context.hasBlockingRules = source->hasBlockingRules;
    context.blocker = source->blocker;
    context.screenFont = source->screenFont;
    QtClipboard clipboard;
    // The clipboard object lives only for this call, which runExport finishes within.
    context.clipboard = &clipboard;
    context.showPage = [this](std::int32_t page) { Edit3->setText(QString::number(page)); };
    running_ = true;
    lastResult_ = exporting::runExport(context, request);
    // Cleared after the run, together with the page box and the bar.
    running_ = false;
    Edit3->clear();
    ProgressBar1->setValue(ProgressBar1->minimum());

    // A stopped export opens nothing and emits nothing.
    if (lastResult_->outcome == exporting::ExportOutcome::kStopped) return false;
    const bool document = target == ExportTarget::kWord || target == ExportTarget::kSpreadsheet;
    // Word and spreadsheet files are opened by the system only outside a run.
    if (document && run_ == nullptr) showDocument(lastResult_->written);
    emit exported(target);
    return true;
}

void TFrmDescom::resetScope() {
    RadioPagAtu->setChecked(true);
}

void TFrmDescom::setSpecialMode(bool on) {
    for (QWidget* other : {static_cast<QWidget*>(RadioPagAtu), static_cast<QWidget*>(RadioPag),
                           static_cast<QWidget*>(RadioTudo), static_cast<QWidget*>(Edit1),
                           static_cast<QWidget*>(Edit2)}) {
        // Special mode leaves only the search scope usable.
        other->setEnabled(!on);
    }
    if (on) {
        RadioPesq->setChecked(true);
    } else {
        // The search radio is unchecked through uncheck, so no scope is set until the user picks
        // one.
        uncheck(*RadioPesq);
    }
}

void TFrmDescom::showDocument(const std::filesystem::path& written) {
    // When no application opens the file, the user is told where it was written.
    if (!context_.opener(written)) {
        interaction_.showMessage(
            "Nenhum aplicativo instalado para abrir o arquivo; ele foi gravado em " +
            written.string());
    }
}

}  // namespace vellumark::gui
