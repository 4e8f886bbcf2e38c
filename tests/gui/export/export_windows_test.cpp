// The export dialog and the template editor, driven through their real widgets.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/common/private_directory.h"
#include "core/export/template_rows.h"
#include "core/store/store_session.h"
#include "gui/export/t_frm_descom.h"
#include "gui/export/t_frm_template.h"
#include "gui/paint/saved_path_edit.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/report_fixtures.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Stands in for the user. It answers yes to every question, returns fileToChoose from both file
// dialogs, and logs messages, notices and save choices so a test can check their order.
class RecordingInteraction : public common::SilentInteraction {
  public:
    // A message is kept in both lists: messages holds only messages, while events interleaves them
    // with notices and save choices.
    void showMessage(const std::string& text) override {
        messages.push_back(text);
        events.push_back(text);
    }
    // Notices are logged with an "aviso: " prefix so they can be told apart from messages in
    // events.
    void showNotice(const std::string& text) override { events.push_back("aviso: " + text); }
    common::Answer askYesNoCancel(const std::string&) override { return common::Answer::kYes; }
    bool askYesNo(const std::string&) override { return true; }
    // Opening a file is not logged in events, so only save choices show up there as "arquivo".
    std::optional<fs::path> chooseFileToOpen(const std::string&, const std::string&) override {
        return fileToChoose;
    }
    // Keeps the last filter, so a test can check which extension the dialog offered.
    std::optional<fs::path> chooseFileToSave(const std::string&,
                                             const std::string& filter) override {
        lastFilter = filter;
        events.push_back("arquivo");
        return fileToChoose;
    }
    // Forwards only the current step to the hook, so a test can act in the middle of an export,
    // for example by pressing SairBut.
    void progress(long long current, long long) override {
        if (onProgress) onProgress(current);
    }

    std::vector<std::string> messages;
    // Messages, notices and file choices in the order they came.
    std::vector<std::string> events;
    // An empty value stands for a cancelled file dialog. Tests set a path before pressing a button
    // that asks for one.
    std::optional<fs::path> fileToChoose;
    std::string lastFilter;
    // When this is empty, progress reports are ignored.
    std::function<void(long long)> onProgress;
};

// Reads the whole file as raw bytes, so CRLF and non-UTF-8 bytes can be checked exactly.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Each slot gets a fresh private folder, store session, archived report and export dialog from
// init, and cleanup releases them.
class ExportWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    // The dialog goes first because its callbacks capture this and read document and session. The
    // document goes before the session it was opened in, and the folder goes last so its files
    // outlive every user.
    void cleanup() {
        dialog.reset();
        interaction.reset();
        document.reset();
        session.reset();
        folder.reset();
    }

    void init() {
        folder.emplace(common::PrivateDirectory::create().value());
        session.emplace(store::StoreSession::create(folder->path()).value());
        // Four pages of three lines each, as the "PAGINA 4 LINHA 3" and three-line checks below
        // show.
        fs::path report = archiveReport(folder->path(), "REL", numberedPages(4, 3));
        document.emplace(store::ReportDocument::open(report, *session).value());
        interaction = std::make_unique<RecordingInteraction>();
        opened.clear();
        blockingRules = false;
        // The dialog pulls its source through the first callback on each use. That way the
        // blockingRules value set by a case after init still reaches it.
        dialog = std::make_unique<TFrmDescom>(
            ExportDialogContext{*interaction,
                                [this]() -> std::optional<ExportSource> {
                                    ExportSource source;
                                    source.document = &*document;
                                    // Page 2 is the "current" page, which is why
                                    // currentPageToAFile expects its text to start with "PAGINA 2
                                    // LINHA 1".
                                    source.currentPage = 2;
                                    source.hasBlockingRules = blockingRules;
                                    source.workDirectory = session->workDirectory();
                                    return source;
                                },
                                [this](const fs::path& path) {
                                    opened.push_back(path);
                                    return openerWorks;
                                }});
    }

    // Typing a start page selects RadioPag. Checking CheckPesq selects RadioPesq and empties
    // Edit1. RadioTudo clears CheckPesq, and RadioPesq empties Edit2.
    void scopeControlsFollowTheRules() {
        QVERIFY(control<QRadioButton>(*dialog, "RadioPagAtu")->isChecked());
        control<QLineEdit>(*dialog, "Edit1")->setText("2");
        QVERIFY(control<QRadioButton>(*dialog, "RadioPag")->isChecked());
        QTest::mouseClick(control<QCheckBox>(*dialog, "CheckPesq"), Qt::LeftButton);
        QVERIFY(control<QRadioButton>(*dialog, "RadioPesq")->isChecked());
        QVERIFY(control<QLineEdit>(*dialog, "Edit1")->text().isEmpty());
        QTest::mouseClick(control<QRadioButton>(*dialog, "RadioTudo"), Qt::LeftButton);
        QVERIFY(!control<QCheckBox>(*dialog, "CheckPesq")->isChecked());
        control<QLineEdit>(*dialog, "Edit2")->setText("3");
        QTest::mouseClick(control<QRadioButton>(*dialog, "RadioPesq"), Qt::LeftButton);
        QVERIFY(control<QLineEdit>(*dialog, "Edit2")->text().isEmpty());
    }

    void templatePathShowsTheFileNameAndKeepsTheWholePath() {
        // The dynamic_cast checks that the "ArqTempl" control really is a SavedPathEdit, which
        // shownText needs.
        auto* edit = dynamic_cast<SavedPathEdit*>(control<QLineEdit>(*dialog, "ArqTempl"));
        QVERIFY(edit);
        const QString path =
            QStringLiteral("/srv/relatorios/modelos/de/exportacao/colunas_do_faturamento.exp");
        interaction->fileToChoose = path.toStdString();
        // A double click opens the file chooser, which returns the long path set just above.
        QTest::mouseDClick(edit, Qt::LeftButton);
        QCOMPARE(edit->text(), path);  // what the export reads
        QCOMPARE(edit->toolTip(), path);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        edit->resize(400, edit->height());
        // At 400 pixels wide only the file name is shown, while text() still returns the full
        // path.
        QCOMPARE(edit->shownText(), QStringLiteral("colunas_do_faturamento.exp"));
        // At 90 pixels even the name does not fit. The shown text must then contain a horizontal
        // ellipsis (U+2026) and still end with the extension.
        edit->resize(90, edit->height());
        const QString narrow = edit->shownText();
        QVERIFY2(narrow.contains(QChar(0x2026)) && narrow.endsWith(QStringLiteral("exp")),
                 qPrintable(narrow));
        // A path from a file with the other separator shows its name too.
        edit->setText(QStringLiteral("C:\\Modelos\\vendas.exp"));
        // A backslash path must also reduce to its last part.
        edit->resize(400, edit->height());
        QCOMPARE(edit->shownText(), QStringLiteral("vendas.exp"));
    }

    // Every refusal that does not depend on the name comes before the name is asked, and the
    // notice comes before the name too.
    void refusalsComeBeforeTheName() {
        // Expected as the first event of every case that gets past the blocking and template
        // checks.
        const std::string notice = "aviso: Preparando para exportar...";
        exporting::ExportTemplate badTemplate;
        // A template with text in a field's first-line row. Taking the message from prepare itself
        // keeps the test from hard-coding the template error text.
        badTemplate.fields[0].cell(exporting::kRowFirstLine) = "x";
        badTemplate.fields[0].cell(exporting::kRowName) = "VALOR";
        const std::string templateMessage =
            exporting::PreparedTemplate::prepare(badTemplate).error().message;
        // Each case has a name, an arrange step run on a fresh dialog, the button to press, and
        // the exact events expected.
        struct Case {
            const char* name;
            std::function<void()> arrange;
            const char* button;
            std::vector<std::string> events;
        };
        // The blocking and template cases expect no notice at all, and the others expect it first.
        // Only the "current page" case reaches the file choice, logged as "arquivo".
        const std::vector<Case> cases = {
            {"blocking",
             [this] { blockingRules = true; },
             "ButtonArquivo",
             {"Você tem bloqueio de campos neste relatório, não poderá exportar dados..."}},
            {"template",
             [this, &badTemplate] {
                 const fs::path file = folder->path() / "ruim.exp";
                 QVERIFY(exporting::writeTemplateFile(file, badTemplate));
                 control<QLineEdit>(*dialog, "ArqTempl")
                     ->setText(QString::fromStdString(file.string()));
             },
             "ButtonArquivo",
             {templateMessage}},
            {"pdf of hit lines",
             [this] {
                 QTest::mouseClick(control<QCheckBox>(*dialog, "CheckPesq"), Qt::LeftButton);
             },
             "ButtonPdf",
             {notice, "PDF não pode ser gerado com estes parâmetros..."}},
            {"no search",
             [this] {
                 QTest::mouseClick(control<QRadioButton>(*dialog, "RadioPesq"), Qt::LeftButton);
             },
             "ButtonArquivo",
             {notice, "Nenhuma pesquisa realizada???"}},
            {"range",
             [this] { control<QLineEdit>(*dialog, "Edit1")->setText("0"); },
             "ButtonArquivo",
             {notice, "Valor Inicial Inválido "}},
            {"current page", [] {}, "ButtonArquivo", {notice, "arquivo", "Fim da Descompactação!"}},
        };
        for (const Case& c : cases) {
            // Each case starts from a new dialog, interaction and session, so a radio button or a
            // flag set by the previous case cannot carry over.
            cleanup();
            init();
            // Every case gets a save target, so a case that wrongly reaches the file choice shows
            // "arquivo" in its events and does not fail some other way.
            interaction->fileToChoose = folder->path() / "saida.txt";
            c.arrange();
            QTest::mouseClick(control<QPushButton>(*dialog, c.button), Qt::LeftButton);
            // The case's name heads both lists, so a difference says which case it is.
            QStringList got{c.name}, expected{c.name};
            for (const std::string& e : interaction->events) got << QString::fromStdString(e);
            for (const std::string& e : c.events) expected << QString::fromStdString(e);
            QCOMPARE(got, expected);
        }
    }

    void currentPageToAFile() {
        interaction->fileToChoose = folder->path() / "pagina";
        QTest::mouseClick(control<QPushButton>(*dialog, "ButtonArquivo"), Qt::LeftButton);
        // The chosen name "pagina" has no extension. The dialog offers the txt filter and then
        // writes pagina.txt.
        QCOMPARE(interaction->lastFilter, std::string("*.txt (*.txt)"));
        const std::string text = slurp(folder->path() / "pagina.txt");
        QVERIFY(text.starts_with("PAGINA 2 LINHA 1"));
        // One page of three lines gives three newlines.
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 3L);
        QCOMPARE(interaction->messages, std::vector<std::string>{"Fim da Descompactação!"});
        // Edit3 stays empty after the export.
        QVERIFY(control<QLineEdit>(*dialog, "Edit3")->text().isEmpty());
    }

    // The range is checked against the report's four pages: an end of 9 is refused and nothing is
    // copied. The range 3 to 4 copies both pages but not page 2.
    void rangeMessagesAndClipboard() {
        control<QLineEdit>(*dialog, "Edit1")->setText("3");
        control<QLineEdit>(*dialog, "Edit2")->setText("9");
        QTest::mouseClick(control<QPushButton>(*dialog, "ButtonClipBoard"), Qt::LeftButton);
        // Only the end-value message appears, so the start value 3 was accepted.
        QCOMPARE(interaction->messages, std::vector<std::string>{"Valor Final Inválido "});
        control<QLineEdit>(*dialog, "Edit2")->setText("4");
        QTest::mouseClick(control<QPushButton>(*dialog, "ButtonClipBoard"), Qt::LeftButton);
        const QString clip = QApplication::clipboard()->text();
        QVERIFY(clip.startsWith("PAGINA 3 LINHA 1"));
        QVERIFY(clip.contains("PAGINA 4 LINHA 3"));
        QVERIFY(!clip.contains("PAGINA 2"));
    }

    // The progress hook clicks SairBut when step 1 is reported. The export must then stop before
    // page 2, report the cancel and hide the dialog.
    void sairStopsBetweenPages() {
        interaction->fileToChoose = folder->path() / "tudo.txt";
        QTest::mouseClick(control<QRadioButton>(*dialog, "RadioTudo"), Qt::LeftButton);
        dialog->show();
        // Set after show() so the click reaches a visible dialog during the running export.
        interaction->onProgress = [this](long long current) {
            if (current == 1)
                QTest::mouseClick(control<QPushButton>(*dialog, "SairBut"), Qt::LeftButton);
        };
        QTest::mouseClick(control<QPushButton>(*dialog, "ButtonArquivo"), Qt::LeftButton);
        QCOMPARE(interaction->messages, std::vector<std::string>{"Cancelado pelo usuário"});
        QVERIFY(!dialog->isVisible());
        const std::string text = slurp(folder->path() / "tudo.txt");
        // The output holds page 1 but nothing of page 2, so the cancel took effect between pages.
        QVERIFY(text.find("PAGINA 1") != std::string::npos);
        QVERIFY(text.find("PAGINA 2") == std::string::npos);
    }

    // When the opener fails, the file must still exist with .xlsx added, and the last message must
    // give its full path.
    void documentsOpenOrSayWhereTheyAre() {
        interaction->fileToChoose = folder->path() / "planilha";
        openerWorks = false;
        QTest::mouseClick(control<QPushButton>(*dialog, "ButtonExcel"), Qt::LeftButton);
        QCOMPARE(opened.size(), std::size_t{1});
        // The extension is added to the chosen name "planilha".
        QCOMPARE(opened[0], folder->path() / "planilha.xlsx");
        QVERIFY(fs::exists(opened[0]));
        QCOMPARE(interaction->messages.back(),
                 "Nenhum aplicativo instalado para abrir o arquivo; ele foi gravado em " +
                     opened[0].string());
    }

    // A new editor starts with one tab, Campo1. Reading a 31-line file splits it into fields of 15
    // lines, giving C1 to C15, C16 to C30 and C31 alone in Campo3.
    void templateEditorReadsEditsAndSaves() {
        TFrmTemplate editor({.interaction = *interaction});
        QCOMPARE(control<QTabWidget>(editor, "PageControl")->tabText(0), QString("Campo1"));
        std::string exp;
        // Writes lines "C1" to "C31", each ending in CRLF.
        for (int i = 1; i <= 31; ++i) exp += "C" + std::to_string(i) + "\r\n";
        std::ofstream(folder->path() / "t.exp", std::ios::binary) << exp;
        interaction->fileToChoose = folder->path() / "t.exp";
        QTest::mouseClick(control<QPushButton>(editor, "LerBtn"), Qt::LeftButton);
        QCOMPARE(control<QTabWidget>(editor, "PageControl")->count(), 3);
        QCOMPARE(control<QTabWidget>(editor, "PageControl")->tabText(2), QString("Campo3"));
        // Grid 2, row 1, column 1 holds the first value of the third field, which is C31.
        QCOMPARE(editor.grid(2)->item(1, 1)->text(), QString("C31"));
        // Column 0 holds the row labels, and row 6 is the name row.
        QCOMPARE(editor.grid(0)->item(6, 0)->text(), QString("Nome"));

        control<QTabWidget>(editor, "PageControl")->setCurrentIndex(0);
        // Deletes the current tab, index 0. The remaining fields are renumbered from Campo1, so
        // the first grid now begins at C16.
        QTest::mouseClick(control<QPushButton>(editor, "DelCampoBtn"), Qt::LeftButton);
        QCOMPARE(control<QTabWidget>(editor, "PageControl")->count(), 2);
        QCOMPARE(control<QTabWidget>(editor, "PageControl")->tabText(0), QString("Campo1"));
        QCOMPARE(editor.grid(0)->item(1, 1)->text(), QString("C16"));
        // A new field gets the next number, Campo3, after the two that are left.
        QTest::mouseClick(control<QPushButton>(editor, "NovoCampoBtn"), Qt::LeftButton);
        QCOMPARE(control<QTabWidget>(editor, "PageControl")->tabText(2), QString("Campo3"));
        editor.grid(2)->item(6, 1)->setText("AÇÃO");

        interaction->fileToChoose = folder->path() / "saida";
        QTest::mouseClick(control<QPushButton>(editor, "SalvarBtn"), Qt::LeftButton);
        const std::string saved = slurp(folder->path() / "saida.exp");
        // Three fields of 15 lines each are saved, which gives 45 newlines.
        QCOMPARE(std::count(saved.begin(), saved.end(), '\n'), 45L);
        // The edited name is searched for as raw bytes with a CRLF ending.
        QVERIFY(saved.find("A\xC7\xC3O\r\n") != std::string::npos);

        // After clearing, one empty tab is left, and numbering restarts, so the next new field is
        // Campo2.
        QTest::mouseClick(control<QPushButton>(editor, "LimparBtn"), Qt::LeftButton);
        QCOMPARE(control<QTabWidget>(editor, "PageControl")->count(), 1);
        QVERIFY(editor.grid(0)->item(1, 1)->text().isEmpty());
        QTest::mouseClick(control<QPushButton>(editor, "NovoCampoBtn"), Qt::LeftButton);
        QCOMPARE(control<QTabWidget>(editor, "PageControl")->tabText(1), QString("Campo2"));
    }

  private:
    std::optional<common::PrivateDirectory> folder;
    std::optional<store::StoreSession> session;
    std::optional<store::ReportDocument> document;
    std::unique_ptr<RecordingInteraction> interaction;
    std::unique_ptr<TFrmDescom> dialog;
    std::vector<fs::path> opened;
    // init does not reset this value. documentsOpenOrSayWhereTheyAre sets it to false to take the
    // failing-opener path.
    bool openerWorks = true;
    // Read by the source callback each time the dialog asks for its source.
    bool blockingRules = false;
};

}  // namespace vellumark::gui

// Creates the application object that the widgets and the clipboard need, then runs every private
// slot with init and cleanup around each one.
QTEST_MAIN(vellumark::gui::ExportWindowsTest)
#include "export_windows_test.moc"
