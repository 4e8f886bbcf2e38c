#pragma once
// `TQueryDlg` "Query Fácil": the grid of up to 26 conditions (rows A to Z; Campo, Operador,
// Valor, Conector), the three pickers on a double-click, the run's query history with its
// scroll bar and label, "&Limpar", "&Salvar", "&Abrir", "&Ok", "&Cancelar" and "&Especial".
// Shown modally by the frame's Ctrl+M; on OK the frame runs `query()` on the active report.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/common/interaction.h"
#include "core/search/easy_query.h"
#include "core/store/def_chave.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTableWidget;

namespace vellumark::gui {

class PickerDialog;

// What the dialog needs of the program around it.
struct QueryDialogContext {
    // Answers the save and open dialogs and shows messages; outlives the dialog.
    common::Interaction& interaction;
    // How a picker is shown, modally; empty for the picker's own exec().
    std::function<void(PickerDialog&)> runPicker;
};

class TQueryDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TQueryDlg(QueryDialogContext context, QWidget* parent = nullptr);
    ~TQueryDlg() override;

    // The active report's index fields, for the field picker.
    void setFields(const store::DefChave& defChave);
    // The run's query history (the first report's ".555"); the scroll bar starts at "0 de 0".
    void setHistoryFile(const std::filesystem::path& file);
    const std::filesystem::path& historyFile() const { return historyFile_; }
    // Where "&Salvar" and "&Abrir" start; made when missing. Default $XDG_DATA_HOME/vellumark.
    void setQueryFolder(const std::filesystem::path& folder) { queryFolder_ = folder; }

    search::EasyQuery query() const;
    void setQuery(const search::EasyQuery& query);
    // True when the dialog closed through "&Especial".
    bool special() const { return special_; }
    // Enables "&Especial", the query over many reports.
    void offerEspecial(bool on);

    // The handlers, as the buttons and the grid call them. The controls keep their screen
    // names as object names.
    void limpar();
    void salvar();
    void abrir();
    void accept(bool especial);
    using QDialog::accept;
    void cellDoubleClicked(int row, int column);
    void browseHistory(int position);

  signals:
    // "&Especial" was pressed on a query that is kept: sent before the dialog closes.
    void especialChosen();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    std::filesystem::path startFolder();

    QueryDialogContext context_;
    common::Interaction& interaction_;
    QTableWidget* grid_;
    QScrollBar* scrollBar_;
    QLabel* scrollLabel_;
    QCheckBox* naMesma_;
    QCheckBox* seq_;
    QPushButton* ok_;
    QPushButton* okEsp_;
    QPushButton* cancel_;
    QPushButton* limpar_;
    QPushButton* salvar_;
    QPushButton* abrir_;
    std::unique_ptr<PickerDialog> fieldPicker_;
    std::unique_ptr<PickerDialog> operatorPicker_;
    std::unique_ptr<PickerDialog> connectorPicker_;
    std::filesystem::path historyFile_;
    std::filesystem::path queryFolder_;
    bool special_ = false;
};

}  // namespace vellumark::gui
