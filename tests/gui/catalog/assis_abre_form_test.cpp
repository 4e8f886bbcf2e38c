// The assisted open and the catalogue's frame wiring, driven through the real frame over a
// SQLite catalogue and runs made by the archiver.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "core/common/user_name.h"
#include "gui/catalog/assis_abre_form.h"
#include "gui/catalog/aviso_p.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/page_view.h"
#include "tests/gui/catalog/catalogue_fixture.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Report runs of one catalogue folder, each with its time stamp (seconds since the epoch).
struct Run {
    // Name of the run as passed to archiveReport.
    std::string name;
    // Page count for numberedPages; FOLHA runs ignore it and always get the one payroll page.
    int pages;
    // Set as the data file's modification time after archiving; the runs list is ordered by it.
    qint64 writtenAt;
    // Left default for an unchecked run, as VENDAS01 shows.
    store::ArchiveOptions options;
};

// Options for a run whose access is checked: an IAPX index, a header record, and the report,
// system and header group codes set. The user's rules are matched against these codes.
store::ArchiveOptions checked(const std::string& codRel, int system, int group) {
    store::ArchiveOptions options;
    options.index = store::IndexFormat::kIapx;
    options.definition.hasHeaderRecord = true;
    options.definition.reportCode = codRel;
    options.definition.headerGroupCode = group;
    options.definition.systemCode = system;
    options.definition.accessChecking = true;
    return options;
}

// The payroll: three heading lines, then employees with their salary in columns 53 to 62.
std::vector<PageLines> payroll() {
    // Three heading lines come first. Each employee line is padded to 52 characters, so kSalary
    // starts at index 52 (column 53) and " FIM" follows it.
    PageLines page = {"FOLHA01   FOLHA DE PAGAMENTO", "", "FUNCIONARIO"};
    for (int n = 1; n <= 5; ++n) {
        std::string line = "FUNCIONARIO " + std::to_string(n);
        line.resize(52, ' ');
        page.push_back(line + kSalary + " FIM");
    }
    // A single page, so the lines copied later are these eight in order.
    return {page};
}

QString datePrefix(qint64 secondsSinceEpoch) {
    // Uses local time in the same format as the runs list, so the expected text matches whatever
    // the test machine's zone is.
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch)
        .toString(QStringLiteral("yyyy/MM/dd, HH:mm:ss"));
}

}  // namespace

// Each test gets a fresh catalogue. Each test that starts the frame also gets the assistant, which
// shows by itself once the frame is active.
class AssistedOpenTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<ScriptedInteraction> interaction_;
    std::unique_ptr<TFrameForm> frame_;
    std::string user_;

    fs::path homeDir() const { return home_->path().toStdString(); }
    fs::path configDir() const { return homeDir() / "config" / "vellumark"; }
    fs::path archive() const { return homeDir() / "data" / "vellumark" / "archive"; }
    // Dereferenced unchecked; the frame creates the assistant even when the catalogue fails, as
    // the silent-start test relies on.
    TAssisAbreForm& assistant() const { return *frame_->assisAbre(); }
    const std::vector<std::string>& messages() const { return interaction_->messages; }
    // True if the message was ever recorded, whatever came after it.
    bool shown(const std::string& message) const {
        return std::find(messages().begin(), messages().end(), message) != messages().end();
    }

    fs::path archiveRuns(const std::string& codRel, const std::vector<Run>& runs) {
        // Runs go into the catalogue folder of codRel under the archive root, which is created
        // first.
        const fs::path folder = catalogueFolder(archive(), codRel);
        fs::create_directories(folder);
        fs::path last;
        for (const Run& run : runs) {
            const std::vector<PageLines> pages =
                codRel == "FOLHA" ? payroll() : numberedPages(run.pages, 3);
            last = archiveReport(folder, run.name, pages, run.options);
            QFile data(QString::fromStdString(last.string()));
            // The file is opened read-write because setFileTime needs an open file. Any failure
            // stops the run, since the listing order would no longer be known.
            if (!data.open(QIODevice::ReadWrite) ||
                !data.setFileTime(QDateTime::fromSecsSinceEpoch(run.writtenAt),
                                  QFileDevice::FileModificationTime)) {
                qFatal("could not date %s", last.c_str());
            }
        }
        // Path of the last run written, or empty when runs is empty.
        return last;
    }
    // The sales runs: an old one with a 32-bit index, a newer checked one, and the newest,
    // archived under a group the user's rules exclude.
    void archiveSales() {
        // Time stamps rise from VENDAS01 to VENDAS03, so the list shows them in reverse order.
        archiveRuns("VENDAS", {{"VENDAS01", 3, 1700000000, {}},
                               {"VENDAS02", 2, 1700500000, checked("VENDAS", 1, 10)},
                               {"VENDAS03", 1, 1700900000, checked("VENDAS", 1, 99)}});
    }
    void startFrame() {
        // A new interaction per frame, so messages holds only what this frame produced.
        interaction_ = std::make_unique<ScriptedInteraction>();
        frame_ = std::make_unique<TFrameForm>(*interaction_, fs::path());
        frame_->resize(1000, 700);
        frame_->show();
        // Waits for activation, since the assistant is brought up when the frame is first
        // activated.
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
    }
    QTreeWidgetItem* treeItem(const QString& report, int child) const {
        const QList<QTreeWidgetItem*> found =
            control<QTreeWidget>(assistant(), "TreeView1")->findItems(report, Qt::MatchExactly);
        if (found.isEmpty()) return nullptr;
        // A child of -1 gives the report node itself; otherwise the child at that index, or null
        // when the report is not in the tree.
        return child < 0 ? found.front() : found.front()->child(child);
    }
    // Lists the runs under the report's group node ("Relatórios").
    void listRuns(const QString& report) {
        // The second child (index 1) is the group node; index 0 is the module node, as the data
        // rows of buttonsTellWhatIsMissing show.
        QTreeWidgetItem* group = treeItem(report, 1);
        QVERIFY(group != nullptr);
        control<QTreeWidget>(assistant(), "TreeView1")->setCurrentItem(group);
        control<QPushButton>(assistant(), "Button1")->click();
    }
    // Lists the report's runs, chooses those named and presses "Abrir".
    void openRuns(const QString& report, const QStringList& names) {
        listRuns(report);
        QListWidget& runs = *control<QListWidget>(assistant(), "ListBox2");
        // Selects each row whose text contains any of the names, so "VENDAS0" would select all
        // three runs.
        for (int row = 0; row < runs.count(); ++row) {
            for (const QString& name : names) {
                if (runs.item(row)->text().contains(name)) runs.item(row)->setSelected(true);
            }
        }
        control<QPushButton>(assistant(), "Button2")->click();
    }
    QStringList treeTexts() const {
        QStringList texts;
        QTreeWidget& tree = *control<QTreeWidget>(assistant(), "TreeView1");
        // Walks two levels and marks children with "> ", giving one flat list to compare.
        for (int r = 0; r < tree.topLevelItemCount(); ++r) {
            QTreeWidgetItem* report = tree.topLevelItem(r);
            texts << report->text(0);
            for (int c = 0; c < report->childCount(); ++c)
                texts << "> " + report->child(c)->text(0);
        }
        return texts;
    }

  private slots:
    void initTestCase() {
        home_ = vellumark::gui::usePrivateHome();
        auto user = common::currentUserCode();
        QVERIFY(user);
        user_ = *user;
    }

    void init() {
        fs::remove_all(homeDir() / "config");
        fs::remove_all(homeDir() / "data");
        // Only the catalogue is made here; each test starts its own frame, so a test can remove
        // files before the frame reads them.
        makeCatalogue(configDir(), homeDir() / "data" / "vellumark", user_);
    }

    void cleanup() {
        // The frame goes before the interaction it was given.
        frame_.reset();
        interaction_.reset();
    }

    void firstActivationShowsTheTreeOfTheUsersReports() {
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        QCOMPARE(assistant().windowTitle(), QStringLiteral("Assistente de abertura de relatórios"));
        QVERIFY(control<QCheckBox>(assistant(), "FiltradoCheckBox")->isChecked());
        // ESTOQUE is excluded; EXTRATO has no compilation and "Filtrado" is ticked.
        QCOMPARE(treeTexts(), (QStringList{"FOLHA", ">   MENSAL PESSOAL", ">  000 - RH", "VENDAS",
                                           ">   COMERCIAL BANCO", ">  010 - AGENCIAS"}));
        QVERIFY(shown("Montando árvore, aguarde..."));

        // Unticking Filtrado adds EXTRATO, the report with no compilation, ahead of the others.
        control<QCheckBox>(assistant(), "FiltradoCheckBox")->click();
        QCOMPARE(treeTexts(), (QStringList{"EXTRATO", ">   EXTRATOS BANCO", ">  010 - AGENCIAS",
                                           "FOLHA", ">   MENSAL PESSOAL", ">  000 - RH", "VENDAS",
                                           ">   COMERCIAL BANCO", ">  010 - AGENCIAS"}));
        // Placed along the bottom of the frame, nearly its width.
        QCOMPARE(assistant().width(), frame_->width() - 20);
    }

    void withoutDataLinkFilesTheFrameStartsSilently() {
        // With the config folder gone, the frame finds no data link files.
        fs::remove_all(configDir());
        startFrame();
        // Gives the event loop time to show the assistant or post a message if it were going to;
        // neither may happen.
        QTest::qWait(50);
        QVERIFY(!assistant().isVisible());
        QVERIFY(messages().empty());
        QVERIFY(assistant().catalogueFailure());
    }

    void runsAreListedNewestFirstWithTheirPageCounts() {
        archiveSales();
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        listRuns(QStringLiteral("VENDAS"));
        QListWidget& runs = *control<QListWidget>(assistant(), "ListBox2");
        QCOMPARE(runs.count(), 3);
        // VENDAS03 has the latest time stamp (1700900000), so it heads the list; each row ends
        // with the run's page count.
        QCOMPARE(runs.item(0)->text(), datePrefix(1700900000) + " VENDAS03.DAT ->       1 Pgns");
        QCOMPARE(runs.item(1)->text(), datePrefix(1700500000) + " VENDAS02.DAT ->       2 Pgns");
        QCOMPARE(runs.item(2)->text(), datePrefix(1700000000) + " VENDAS01.DAT ->       3 Pgns");
    }

    void buttonsTellWhatIsMissing_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("child");
        QTest::addColumn<QString>("notice");
        // An empty report leaves no current item. The other rows pick the report node, its module
        // node (child 0), and the FOLHA group, which has no runs since nothing is archived in this
        // test.
        QTest::newRow("nothing chosen")
            << QString() << -1 << "Nenhum código de relatório selecionado!";
        QTest::newRow("report node")
            << "VENDAS" << -1 << "Selecione um Grupo abaixo do relatório desejado...";
        QTest::newRow("module node") << "VENDAS" << 0 << "Módulo do Relatório...";
        QTest::newRow("group without runs") << "FOLHA" << 1 << "Nenhum relatório encontrado...";
    }
    void buttonsTellWhatIsMissing() {
        QFETCH(QString, report);
        QFETCH(int, child);
        QFETCH(QString, notice);
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        control<QTreeWidget>(assistant(), "TreeView1")
            ->setCurrentItem(report.isEmpty() ? nullptr : treeItem(report, child));
        // Button1 gives the notice for the chosen node; Button2 with no runs chosen gives its own
        // notice and opens nothing.
        control<QPushButton>(assistant(), "Button1")->click();
        QVERIFY2(shown(notice.toStdString()), qPrintable(notice));
        control<QPushButton>(assistant(), "Button2")->click();
        QVERIFY(shown("Nenhum relatório selecionado para abertura"));
        QVERIFY(frame_->reports().isEmpty());
    }

    void abrirOpensTheChosenRunsInReportWindows() {
        archiveSales();
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        // VENDAS02 is checked and allowed; VENDAS01 has no definition file to check.
        openRuns(QStringLiteral("VENDAS"),
                 {QStringLiteral("VENDAS01"), QStringLiteral("VENDAS02")});
        // VENDAS01 opens with no definition file to check and VENDAS02 passes its check, so there
        // are two windows.
        QCOMPARE(frame_->reports().size(), 2);
        QStringList titles;
        for (QMdiSubWindow* window : frame_->mdiArea().subWindowList())
            titles << window->windowTitle();
        // Sorted because the order of the sub-windows is not fixed.
        titles.sort();
        QCOMPARE(titles, (QStringList{"VENDAS01.DAT", "VENDAS02.DAT"}));
        // VENDAS01 is the only run with 3 pages, so it is the active window.
        QCOMPARE(frame_->activeReport()->Paginas(), 3);
    }

    void aRefusedReportLeavesNoWindow_data() {
        QTest::addColumn<bool>("assisted");
        QTest::addColumn<QString>("refusal");
        // The assisted open names the refused file in its notice; the open dialog's notice stops
        // before the name.
        QTest::newRow("assisted open")
            << true << " não autorizado a abrir este relatório: VENDAS03.DAT";
        QTest::newRow("open dialog") << false << " não autorizado a abrir este relatório";
    }
    void aRefusedReportLeavesNoWindow() {
        QFETCH(bool, assisted);
        QFETCH(QString, refusal);
        archiveSales();
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        if (assisted) {
            openRuns(QStringLiteral("VENDAS"), {QStringLiteral("VENDAS03")});
        } else {
            // VENDAS03 was archived under group 99, which the user's rules exclude.
            const fs::path refused = catalogueFolder(archive(), "VENDAS") / "VENDAS03.DAT";
            interaction_->filesToChoose = {QString::fromStdString(refused.string())};
            frame_->actions().abrir->trigger();
        }
        QVERIFY(frame_->reports().isEmpty());
        // The refusal is the last message, made of the user's code between "Usuário " and the
        // refusal text.
        QCOMPARE(QString::fromStdString(messages().back()),
                 QStringLiteral("Usuário ") + QString::fromStdString(user_) + refusal);
    }

    void aBlockedColumnIsNeverShownOrCopied() {
        // A checked payroll run under system 2 and group 0, whose rules block the salary column.
        archiveRuns("FOLHA", {{"FOLHA01", 1, 1700000000, checked("FOLHA", 2, 0)}});
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        openRuns(QStringLiteral("FOLHA"), {QStringLiteral("FOLHA01")});
        QCOMPARE(frame_->reports().size(), 1);
        TEditForm& window = *frame_->activeReport();

        QString drawn;
        for (const auto& text : window.shownPage().texts)
            drawn += QString::fromStdString(text.Text) + '\n';
        QVERIFY(drawn.contains(QStringLiteral("FUNCIONARIO 5")));
        // The drawn page keeps the employee lines but not the salary.
        QVERIFY(!drawn.contains(QString::fromLatin1(kSalary)));

        frame_->actions().copiarPagina->trigger();
        // The copy joins lines with CR LF; at least the three headings and five employees must
        // come back.
        const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QVERIFY(copied.size() >= 8);
        // copied[3] is the first employee line. The ten blocked columns (indexes 52 to 61) come
        // back as spaces, and " FIM" stays in its place, giving 11 spaces and "FIM" over 14
        // characters.
        QCOMPARE(copied[3].mid(52, 14), QStringLiteral("           FIM"));
        QVERIFY(!copied.join('\n').contains(QString::fromLatin1(kSalary)));

        // Text mode builds its memo from the same filtered lines.
        frame_->actions().modoTexto->trigger();
        QVERIFY(window.isTextMode());
        const QString memo = window.textBox().toPlainText();
        QVERIFY(memo.contains(QStringLiteral("FUNCIONARIO 5")));
        QVERIFY(!memo.contains(QString::fromLatin1(kSalary)));
    }

    void theAssistantComesBackWhenTheLastReportCloses() {
        archiveSales();
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        openRuns(QStringLiteral("VENDAS"), {QStringLiteral("VENDAS01")});
        // Button3 hides the assistant, so its return below can only come from the last report
        // closing.
        control<QPushButton>(assistant(), "Button3")->click();
        QVERIFY(!assistant().isVisible());
        frame_->actions().fechar->trigger();
        QTRY_VERIFY(frame_->reports().isEmpty());
        QTRY_VERIFY(assistant().isVisible());
        // The tree is kept, not built again.
        QCOMPARE(control<QTreeWidget>(assistant(), "TreeView1")->topLevelItemCount(), 2);
        // The tree-building notice appears only once: the assistant is shown again without being
        // rebuilt.
        QCOMPARE(std::count(messages().begin(), messages().end(), "Montando árvore, aguarde..."),
                 1);
        // Closing the frame closes the report windows without bringing the assistant back.
        openRuns(QStringLiteral("VENDAS"), {QStringLiteral("VENDAS01")});
        // Hidden first, so the check after closing the frame shows it did not come back.
        assistant().close();
        frame_->close();
        QTest::qWait(50);
        QVERIFY(!assistant().isVisible());
    }

    void theAssistantNeverComesUpOverAModalDialog() {
        archiveSales();
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        openRuns(QStringLiteral("VENDAS"), {QStringLiteral("VENDAS01")});
        control<QPushButton>(assistant(), "Button3")->click();
        // A modal dialog owned by the frame, which stands in the way of the assistant.
        QDialog question(frame_.get());
        question.setModal(true);

        // The last report closes while the user answers a dialog: the assistant waits for it.
        question.show();
        // Checks that the dialog really is the active modal widget before the last report closes.
        QCOMPARE(QApplication::activeModalWidget(), &question);
        frame_->actions().fechar->trigger();
        QTRY_VERIFY(frame_->reports().isEmpty());
        // Waits long enough for the assistant to have appeared if it were not waiting on the
        // dialog.
        QTest::qWait(50);
        QVERIFY(!assistant().isVisible());
        question.accept();
        QTRY_VERIFY(assistant().isVisible());

        // A report opened before the dialog went keeps it away.
        openRuns(QStringLiteral("VENDAS"), {QStringLiteral("VENDAS01")});
        control<QPushButton>(assistant(), "Button3")->click();
        question.show();
        frame_->actions().fechar->trigger();
        QTRY_VERIFY(frame_->reports().isEmpty());
        QTest::qWait(50);
        // A report is opened after the last one closed, while the dialog is still up; once the
        // dialog goes, an open report keeps the assistant away.
        openRuns(QStringLiteral("VENDAS"), {QStringLiteral("VENDAS01")});
        question.accept();
        QTest::qWait(50);
        QVERIFY(!assistant().isVisible());
        QCOMPARE(frame_->reports().size(), 1);
    }

    void noticesGoToOneNoticeWindowThatDoesNotWait() {
        QWidget owner;
        // The notice window is made as a child of owner, so findChild can reach it.
        QtInteraction interaction(&owner);
        interaction.showNotice("Montando árvore, aguarde...");
        auto* notice = owner.findChild<TAvisoP*>();
        if (notice == nullptr) QFAIL("no notice window");
        QVERIFY(notice->isVisible());
        // Non-modal, so showing a notice does not block the caller.
        QVERIFY(!notice->isModal());
        QCOMPARE(notice->noticeLine().text(), QStringLiteral("Montando árvore, aguarde..."));
        QCOMPARE(notice->closeButton().text(), QStringLiteral("Fechar"));
        interaction.closeNotice();
        QVERIFY(!notice->isVisible());
        interaction.showNotice("Carregando dados...");
        // The second notice reuses the same window instead of making another.
        QCOMPARE(owner.findChildren<TAvisoP*>().size(), 1);
        // The window's own close button hides it too.
        notice->closeButton().click();
        QVERIFY(!notice->isVisible());
    }

    void ctrlBShowsTheAssistantAgain() {
        startFrame();
        QTRY_VERIFY(assistant().isVisible());
        assistant().close();
        // Ctrl+B is bound to the same action that the test triggers next.
        QCOMPARE(frame_->actions().abrirAssistido->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+B")));
        frame_->actions().abrirAssistido->trigger();
        QVERIFY(assistant().isVisible());
    }
};

}  // namespace vellumark::gui

// Builds the application and runs every private slot; _data slots feed the test of the same name
// row by row.
QTEST_MAIN(vellumark::gui::AssistedOpenTest)
#include "assis_abre_form_test.moc"
