#pragma once
// `TFrmExtract`, "Extrator de Dados": the non-modal editor of an extraction script (its edits,
// check boxes and four grids are the script; nothing else holds it), opening and saving
// ".xtr" files, and running the extraction over the active report into a text file, with
// progress and a "Parar" button that stops it between lines.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/common/interaction.h"
#include "core/common/result.h"
#include "core/export/extract_script.h"
#include "core/export/extraction.h"
#include "core/render/field_blocker.h"
#include "core/store/report_document.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace vellumark::gui {

class TQHelp;

// What the extractor needs of the active report window when "&Executar" is pressed.
struct ExtractSource {
    store::ReportDocument* document = nullptr;
    // The window's field blocker: a user with rules on the report extracts nothing.
    render::FieldBlocker blocker;
};

// What the extractor needs of the program around it.
struct ExtractorContext {
    // Answers the file dialogs and shows messages; outlives the window.
    common::Interaction& interaction;
    // The active report window when "&Executar" is pressed; nothing without one.
    std::function<std::optional<ExtractSource>()> source;
    // Shows the help window modally; empty for its own exec(). Tests answer it themselves.
    std::function<void(QDialog&)> runModal;
};

class TFrmExtract : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmExtract(ExtractorContext context, QWidget* parent = nullptr);

    // Presses "&Limpar", then reads `FileName` into the controls; on failure they stay empty.
    common::Status LeScript(const std::filesystem::path& FileName);
    exporting::ExtractScript currentScript() const;
    void load(const exporting::ExtractScript& script);

    // The text of grid cell (`row`, `column`) as the script numbers them; fields and field
    // rules from column 1, page and line rules from column 0.
    QString cell(const QTableWidget& grid, int row, int column) const;
    void setCell(QTableWidget& grid, int row, int column, const QString& text);

    TQHelp& helpWindow() const { return *help_; }
    bool running() const { return running_; }
    const std::optional<exporting::ExtractionResult>& lastResult() const { return lastResult_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AbrirButtonClick();
    void SalvarButtonClick();
    void LimparButtonClick();
    void ExecutarButtonClick();
    void SairButtonClick();
    void trimCells();
    void showHelp(const QList<QStringList>& windows);
    void showCellHelp(const QTableWidget& grid);
    void setRunning(bool running);

    // The controls, each named as its object name.
    QLineEdit* Edit5;           // description
    QTableWidget* StringGrid1;  // page rules
    QTableWidget* StringGrid2;  // line rules
    QLineEdit* Edit1;           // first page
    QLineEdit* Edit2;           // last page or "*"
    QLineEdit* Edit3;           // first line
    QLineEdit* Edit4;           // last line or "*"
    QTableWidget* StringGrid3;  // fields, grid columns 1 to 10
    QTableWidget* StringGrid4;  // field rules, grid columns 1 to 3
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QLineEdit* Edit6;  // separator
    QCheckBox* CheckBox3;
    QPushButton* AbrirButton;
    QPushButton* SalvarButton;
    QPushButton* LimparButton;
    QPushButton* ExecutarButton;
    QPushButton* PararButton;
    QPushButton* SairButton;
    QProgressBar* ProgressBar1;

    ExtractorContext context_;
    common::Interaction& interaction_;
    TQHelp* help_;
    bool cancel_ = false;
    bool running_ = false;
    std::optional<exporting::ExtractionResult> lastResult_;
};

}  // namespace vellumark::gui
