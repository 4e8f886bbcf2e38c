#pragma once
// `TFrmTemplate`, "Templates para Exportação de Colunas": one tab per template field, each a
// grid of the 15 rows with their titles; open, save, clear, add and remove fields, copy an
// index field of the active report into a field, and help on a row by a double click.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/common/interaction.h"
#include "core/common/result.h"
#include "core/export/export_template.h"
#include "core/store/def_chave.h"

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vellumark::gui {

class PickerDialog;
class TQHelp;

// What the editor needs of the program around it.
struct TemplateEditorContext {
    // Shows messages and answers the file choices; outlives the editor.
    common::Interaction& interaction;
    // The index fields of the active report; null (or no source) when none is open.
    std::function<const store::DefChave*()> indexFields;
    // Shows a modal window (the field picker, the help); empty for the window's own exec().
    std::function<void(QDialog&)> runModal;
};

class TFrmTemplate : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmTemplate(TemplateEditorContext context, QWidget* parent = nullptr);
    ~TFrmTemplate() override;

    // Empties the editor and loads `NomArq`; on failure the editor stays empty.
    common::Status LeTemplate(const std::filesystem::path& NomArq);
    // The fields in tab order.
    exporting::ExportTemplate currentTemplate() const;
    QTableWidget* grid(int field) const;
    TQHelp& helpWindow() const { return *help_; }
    PickerDialog* fieldPicker() const { return picker_.get(); }

  private:
    void clearFields();
    void appendField();
    void removeCurrentField();
    void ImpCampoBtnClick();
    void showRowHelp(const QTableWidget& grid);
    QTableWidget* makeGrid();
    void renumberTabs();
    void save();
    void load(const exporting::ExportTemplate& exportTemplate);

    // The controls, each named as its object name.
    QTabWidget* PageControl;
    QPushButton* LerBtn;
    QPushButton* SalvarBtn;
    QPushButton* LimparBtn;
    QPushButton* NovoCampoBtn;
    QPushButton* DelCampoBtn;
    QPushButton* ImpCampoBtn;
    QPushButton* CancelarBtn;
    TemplateEditorContext context_;
    common::Interaction& interaction_;
    int fieldCounter_ = 2;  // number of the next field made
    TQHelp* help_;
    std::unique_ptr<PickerDialog> picker_;  // made each time, from the report shown
};

}  // namespace vellumark::gui
