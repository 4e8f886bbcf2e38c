#pragma once
// `TFrmTemplate`, "Templates para Exportação de Colunas": one tab per template field, each a
// grid of the 15 rows with their titles; open, save, clear, add and remove fields.
#include <QDialog>
#include <filesystem>

#include "core/common/interaction.h"
#include "core/common/result.h"
#include "core/export/export_template.h"

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vellumark::gui {

class TFrmTemplate : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmTemplate(common::Interaction& interaction, QWidget* parent = nullptr);

    QTabWidget* PageControl;
    QPushButton* LerBtn;
    QPushButton* SalvarBtn;
    QPushButton* LimparBtn;
    QPushButton* NovoCampoBtn;
    QPushButton* DelCampoBtn;
    QPushButton* CancelarBtn;

    // Empties the editor and loads `NomArq`; on failure the editor stays empty.
    common::Status LeTemplate(const std::filesystem::path& NomArq);
    // The fields in tab order.
    exporting::ExportTemplate currentTemplate() const;
    QTableWidget* grid(int field) const;

  private:
    void clearFields();
    void appendField();
    void removeCurrentField();
    void renumberTabs();
    void save();
    void load(const exporting::ExportTemplate& exportTemplate);

    common::Interaction& interaction_;
    int fieldCounter_ = 2;  // number of the next field made
};

}  // namespace vellumark::gui
