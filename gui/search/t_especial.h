#pragma once
// `TEspecial`, "Montar Pesquisa Especial": the non-modal window where the periods of a special
// search are listed (name, report data file, index tables), sized with "Dimensionar", saved
// and opened as ".pes" scripts, and the run started with "Executar". The grid shows a
// search::SpecialScript; every edit, move and button goes through it.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/common/interaction.h"
#include "core/search/special_script.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vellumark::gui {

class SavedPathEdit;

// What the window needs of the program around it.
struct SpecialScriptContext {
    // Answers the file choices and shows messages; outlives the window.
    common::Interaction& interaction;
    // Where the first report or index table choice starts (the frame's report folder);
    // empty for the script folder.
    std::function<std::filesystem::path()> reportFolder;
};

class TEspecial : public QDialog {
    Q_OBJECT
  public:
    explicit TEspecial(SpecialScriptContext context, QWidget* parent = nullptr);

    // Where the script dialogs start; the home folder when it does not exist.
    // Default $XDG_DATA_HOME/vellumark.
    void setScriptFolder(const std::filesystem::path& folder) { scriptFolder_ = folder; }

    const search::SpecialScript& script() const { return script_; }
    void setScript(search::SpecialScript script);

    // The handlers, as the buttons and the grid call them. Rows and columns as the script
    // counts them (the headings are row 0 and the labels column 0).
    void DimensionarButClick();
    void LimparButClick();
    void SalvarButClick();
    void AbrirButClick();
    void StringGrid1DblClick(int column, int row);

  signals:
    void executarClicked();

  private:
    // Shows the script: sizes, headings, labels, cells and box texts.
    void refresh();
    // Widens columns to their headings, and report and index columns to a usual path.
    void fitColumns();
    void cellEdited(int tableRow, int tableColumn);
    void rowMoved(int from, int to);
    std::filesystem::path scriptDialogFolder() const;

    // The controls, each named as its object name.
    QLineEdit* IndicesEdit;
    QLineEdit* ArquivosEdit;
    QTableWidget* StringGrid1;
    QPushButton* DimensionarBut;
    QPushButton* LimparBut;
    QPushButton* SalvarBut;
    QPushButton* AbrirBut;
    QPushButton* ExecutarBut;
    SavedPathEdit* Label3;  // the script file saved or opened

    SpecialScriptContext context_;
    common::Interaction& interaction_;
    search::SpecialScript script_;
    std::filesystem::path scriptFolder_;
    std::filesystem::path lastChosenFolder_;
    bool refreshing_ = false;
};

}  // namespace vellumark::gui
