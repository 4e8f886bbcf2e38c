// "Descompactar Relatório..." and "Montar Template de Exportação..." driven through the real
// frame, its actions and the windows they show, on reports the archiver made.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>
#include <sstream>

#include "gui/export/t_frm_descom.h"
#include "gui/export/t_frm_template.h"
#include "gui/search/pickers.h"
#include "gui/search/q_help.h"
#include "gui/search/query_dlg.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_export.h"
#include "gui/viewer/frame_form.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/frame_in_folder.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Answers the save dialog with a fixed name, picks a row in the field picker and keeps what
// the help window showed.
class ExportInteraction : public ScriptedInteraction {
  public:
    // Ignores the title and filter it is given and returns whatever the test last stored in
    // fileToSave, so each export lands at a path the test chose just before clicking.
    std::optional<fs::path> chooseFileToSave(const std::string&, const std::string&) override {
        return fileToSave;
    }
    // The base handling runs first, then each dialog type the tests drive gets its own scripted
    // answer; a dialog of any other type gets only the base handling.
    void runModal(QDialog& dialog) override {
        ScriptedInteraction::runModal(dialog);
        if (auto* picker = qobject_cast<PickerDialog*>(&dialog); picker && pickRow > 0) {
            // pickRow counts from 1: pickRow = 2 clicks grid row 1, the second field, and 0 leaves
            // the picker untouched.
            emit picker->grid().cellClicked(pickRow - 1, 0);
        }
        if (auto* dialogQuery = qobject_cast<TQueryDlg*>(&dialog)) {
            dialogQuery->setQuery(query);
            // The query the test placed in `query` is put into the dialog before it is accepted,
            // so the frame searches with exactly those rows.
            dialogQuery->accept(false);
        }
        if (auto* help = qobject_cast<TQHelp*>(&dialog)) {
            QStringList lines;
            // One entry per help window shown, each holding all TQHelp::kLines lines, so a test
            // can count windows by size() and read a title as entry[0].
            for (int i = 0; i < TQHelp::kLines; ++i) lines.append(help->line(i));
            helpShown.append(lines);
        }
    }

    // Fields the tests set before a step (fileToSave, pickRow, query) or read after it
    // (helpShown).
    std::optional<fs::path> fileToSave;
    int pickRow = 0;
    search::EasyQuery query;
    QList<QStringList> helpShown;
};

// Reads the whole file in binary mode so "\r\n" line ends reach the comparisons unchanged.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// init gives each case a new folder, interaction and frame, and cleanup drops them, so reports
// archived into dir() and files exported there don't carry over between cases.
class FrameExportTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<ExportInteraction> interaction_;
    std::unique_ptr<TFrameForm> frame_;

    fs::path dir() const { return folder_->path().toStdString(); }
    const FrameActions& actions() const { return frame_->actions(); }
    // These are the windows held by the frame's export commands, the same ones the actions show,
    // so the tests can inspect what a triggered action opened.
    TFrmDescom& descom() const { return frame_->exportCommands().descom(); }
    TFrmTemplate& editor() const { return frame_->exportCommands().templateEditor(); }

    // A QVERIFY failure here returns only from open(); the calling test keeps running and fails on
    // a later check.
    void open(const fs::path& data) {
        interaction_->filesToChoose = {QString::fromStdString(data.string())};
        actions().abrir->trigger();
        QVERIFY(frame_->activeReport() != nullptr);
    }

  private slots:
    // One private home is kept for the whole run, while folder_ changes for every case.
    void initTestCase() { home_ = vellumark::gui::usePrivateHome(); }

    void init() { startFrameInNewFolder(folder_, interaction_, frame_); }
    // closeFrame drops the frame before the interaction it talks to.
    void cleanup() { closeFrame(interaction_, frame_); }

    void commandsAreBuiltAndActOnlyOnAnOpenReport() {
        const FrameActions& a = actions();
        for (QAction* command :
             {a.descompactar, a.montarTemplate, a.toolDescompactar, a.toolTemplate}) {
            // None of the four commands may still carry the not-yet-available hint in its tooltip;
            // the command text names the one that fails.
            QVERIFY2(!command->toolTip().contains(notAvailableYetHint()),
                     qPrintable(command->text()));
        }
        QVERIFY(!a.descompactar->isEnabled());
        QVERIFY(!a.montarTemplate->isEnabled());
        // The tool buttons stay pressable and do nothing without a report window.
        a.toolDescompactar->trigger();
        a.toolTemplate->trigger();
        QVERIFY(!descom().isVisible());
        QVERIFY(!editor().isVisible());

        open(archiveReport(dir(), "REL", numberedPages(3, 2)));
        QVERIFY(a.descompactar->isEnabled());
        QVERIFY(a.montarTemplate->isEnabled());
        control<QRadioButton>(descom(), "RadioTudo")->setChecked(true);
        a.descompactar->trigger();
        QVERIFY(descom().isVisible());
        // The window is not modal, so the trigger returns and the test can keep clicking in it.
        QVERIFY(!descom().isModal());
        QVERIFY(control<QRadioButton>(descom(), "RadioPagAtu")->isChecked());
        a.montarTemplate->trigger();
        QVERIFY(editor().isVisible());
    }

    void exportsThePageShownAndOpensDocumentsWithTheDesktop() {
        open(archiveReport(dir(), "REL", numberedPages(3, 2)));
        // With page 2 shown, the current-page scope must write page 2 and no line of page 1.
        frame_->activeReport()->showPage(2);
        actions().descompactar->trigger();

        interaction_->fileToSave = dir() / "pagina.txt";
        QTest::mouseClick(control<QPushButton>(descom(), "ButtonArquivo"), Qt::LeftButton);
        const std::string text = slurp(dir() / "pagina.txt");
        QVERIFY2(text.find("PAGINA 2 LINHA 1") != std::string::npos, text.c_str());
        QVERIFY(text.find("PAGINA 1") == std::string::npos);
        // A text export opens nothing, while the Word export below opens its document, so `opened`
        // holds exactly one path.
        QVERIFY(interaction_->opened.isEmpty());

        interaction_->fileToSave = dir() / "tudo";
        control<QRadioButton>(descom(), "RadioTudo")->click();
        QTest::mouseClick(control<QPushButton>(descom(), "ButtonWord"), Qt::LeftButton);
        // The answer "tudo" has no extension, and the check expects the file as "tudo.docx".
        QVERIFY(fs::exists(dir() / "tudo.docx"));
        QCOMPARE(interaction_->opened,
                 QStringList{QString::fromStdString((dir() / "tudo.docx").string())});

        // The hit scope of a window without a search says so and writes nothing; after a
        // query it exports the hit pages, or only their hit lines.
        interaction_->messages.clear();
        interaction_->fileToSave = dir() / "pesquisa.txt";
        control<QRadioButton>(descom(), "RadioPesq")->click();
        QTest::mouseClick(control<QPushButton>(descom(), "ButtonArquivo"), Qt::LeftButton);
        // Without a search the hit scope shows exactly these two messages and writes no file.
        QCOMPARE(interaction_->messages,
                 (std::vector<std::string>{"Preparando para exportar...",
                                           "Nenhuma pesquisa realizada???"}));
        QVERIFY(!fs::exists(dir() / "pesquisa.txt"));
    }

    void exportsTheHitsOfTheWindowsQuery() {
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        store::IndexField cliente;
        cliente.name = "CLIENTE";
        cliente.type = "C";
        cliente.firstLine = 2;
        cliente.lastLine = 60;
        cliente.column = 10;
        cliente.width = 4;
        options.definition.indexFields = {cliente};
        open(archiveReport(dir(), "VENDAS",
                           {{"VENDAS 1", " CLIENTE ACME 100", " CLIENTE BETA 200"},
                            {"VENDAS 2", " CLIENTE GAMA 70"},
                            {"VENDAS 3", " CLIENTE BETA 10", " CLIENTE ACME 20"}},
                           options));
        // One query row: field, operator, value, and an empty fourth cell.
        interaction_->query.rows[0] = {"CLIENTE", "=", "ACME", ""};
        actions().montarQuery->trigger();
        // Ocorre counts two hits, the ACME lines on pages 1 and 3.
        QCOMPARE(frame_->activeReport()->searchHits().Ocorre, 2);

        actions().descompactar->trigger();
        // Checking CheckPesq also selects the hit scope, and the file then holds only the matching
        // lines in page order, each ended by "\r\n".
        control<QCheckBox>(descom(), "CheckPesq")->click();
        QVERIFY(control<QRadioButton>(descom(), "RadioPesq")->isChecked());
        interaction_->fileToSave = dir() / "linhas.txt";
        QTest::mouseClick(control<QPushButton>(descom(), "ButtonArquivo"), Qt::LeftButton);
        const std::string lines = slurp(dir() / "linhas.txt");
        QCOMPARE(QString::fromStdString(lines),
                 QString(" CLIENTE ACME 100\r\n CLIENTE ACME 20\r\n"));

        // Unchecking it exports the whole hit pages instead: pages 1 and 3, and page 2 stays out.
        control<QCheckBox>(descom(), "CheckPesq")->click();
        interaction_->fileToSave = dir() / "paginas.txt";
        QTest::mouseClick(control<QPushButton>(descom(), "ButtonArquivo"), Qt::LeftButton);
        const std::string pages = slurp(dir() / "paginas.txt");
        QVERIFY(pages.find("VENDAS 1") != std::string::npos);
        QVERIFY(pages.find("VENDAS 2") == std::string::npos);
        QVERIFY(pages.find("VENDAS 3") != std::string::npos);
    }

    void importsAnIndexFieldAndExplainsEachRow() {
        store::ArchiveOptions options;
        options.index = store::IndexFormat::kIapx;
        store::IndexField conta;
        conta.name = "CONTA";
        conta.type = "C";
        conta.firstLine = 2;
        conta.lastLine = 60;
        conta.column = 10;
        conta.width = 6;
        conta.blankTreatment = "4";
        conta.acceptedCharacters = "'0..9'";
        store::IndexField valor = conta;
        valor.name = "VALOR";
        valor.type = "N";
        valor.column = 20;
        valor.acceptedCharacters.clear();
        options.definition.indexFields = {conta, valor};
        open(archiveReport(dir(), "REL", numberedPages(1, 2), options));
        actions().montarTemplate->trigger();

        QTableWidget* grid = editor().grid(0);
        // Row 12 is filled first so the check below shows that an import overwrites it with
        // VALOR's empty value.
        grid->item(12, 1)->setText("DD/MM/AA");
        interaction_->pickRow = 2;
        QTest::mouseClick(control<QPushButton>(editor(), "ImpCampoBtn"), Qt::LeftButton);
        QCOMPARE(interaction_->modalTitles.last(), QString::fromUtf8("Seleção de Campo"));
        // Rows 1 to 12 after importing VALOR: 2, 60, 20, 6 and 4 come from its lines, column,
        // width and blank code, then its name and type, then empty cells for the cleared accepted
        // characters and the rest.
        const QStringList expected = {"2", "60", "20", "6", "4", "VALOR", "N", "", "", "", "", ""};
        for (int row = 1; row <= 12; ++row) QCOMPARE(grid->item(row, 1)->text(), expected[row - 1]);

        // With pickRow 0 no row is clicked, so the grid must keep the VALOR import.
        interaction_->pickRow = 0;
        QTest::mouseClick(control<QPushButton>(editor(), "ImpCampoBtn"), Qt::LeftButton);
        QCOMPARE(grid->item(6, 1)->text(), QString("VALOR"));

        // Row 5 explains the blank codes; row 12 shows its two windows in turn.
        grid->setCurrentCell(5, 1);
        // The signal is emitted directly, as a double click on the blank-code row would; one help
        // window results.
        emit grid->cellDoubleClicked(5, 1);
        QCOMPARE(interaction_->helpShown.size(), 1);
        QCOMPARE(interaction_->helpShown[0][0],
                 QString("Tratamento dos Brancos do Campo a ser Exportado"));
        QCOMPARE(interaction_->helpShown[0][5],
                 QString("4 - Retira os Brancos do Início e do Final do Campo"));
        grid->setCurrentCell(12, 1);
        emit grid->cellDoubleClicked(12, 1);
        // Row 12 shows two windows in turn, so the count goes from 1 to 3 and the second of them
        // is entry [2].
        QCOMPARE(interaction_->helpShown.size(), 3);
        QCOMPARE(interaction_->helpShown[2],
                 (QStringList{"Máscara do campo como está representada no relatório ( Geral )",
                              "C = Caracter desejado; X = Caracter a ser rejeitado",
                              "Ex.: CCCCXCCCCXCCCCXCCCC ", "", "", ""}));
        // A field added later explains its rows too; the title row explains nothing.
        QTest::mouseClick(control<QPushButton>(editor(), "NovoCampoBtn"), Qt::LeftButton);
        // grid(1) is the grid of the field just added by NovoCampoBtn.
        QTableWidget* second = editor().grid(1);
        second->setCurrentCell(14, 1);
        emit second->cellDoubleClicked(14, 1);
        QCOMPARE(interaction_->helpShown.last()[0], QString::fromUtf8("Campo sem função"));
        second->setCurrentCell(0, 1);
        emit second->cellDoubleClicked(0, 1);
        // Row 0 shows no window: the count stays at 4, the window from row 14 being the last
        // added.
        QCOMPARE(interaction_->helpShown.size(), 4);
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::FrameExportTest)
#include "frame_export_test.moc"
