// The remote open driven through the real frame against a real vellumark-server process on a
// loopback port, over a SQLite catalogue and runs made by the archiver.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <functional>
#include <memory>

#include "core/common/user_name.h"
#include "core/remote/remote_assistant.h"
#include "gui/catalog/assis_abre_form.h"
#include "gui/remote/assis_abre_remoto_form.h"
#include "gui/remote/log_in_remoto_form.h"
#include "gui/viewer/control_files.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/frame_remote.h"
#include "gui/viewer/position_controls.h"
#include "tests/gui/catalog/catalogue_fixture.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "senha-remota";

// Answers the login dialog with `answer` when the frame shows it modally.
class RemoteInteraction : public ScriptedInteraction {
  public:
    void runModal(QDialog& dialog) override {
        ScriptedInteraction::runModal(dialog);
        if (answer) answer(dialog);
    }
    std::function<void(QDialog&)> answer;
};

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
    PageLines page = {"FOLHA01   FOLHA DE PAGAMENTO", "", "FUNCIONARIO"};
    for (int n = 1; n <= 5; ++n) {
        std::string line = "FUNCIONARIO " + std::to_string(n);
        line.resize(52, ' ');
        page.push_back(line + kSalary + " FIM");
    }
    return {page};
}

QByteArray readAll(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

std::string slurp(const fs::path& file) {
    return readAll(file).toStdString();
}

}  // namespace

class RemoteWindowsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<RemoteInteraction> interaction_;
    std::unique_ptr<TFrameForm> frame_;
    std::string user_;
    std::string port_;
    pid_t server_ = -1;

    fs::path homeDir() const { return home_->path().toStdString(); }
    fs::path configDir() const { return homeDir() / "config" / "vellumark"; }
    fs::path archive() const { return homeDir() / "data" / "vellumark" / "archive"; }
    std::string wsdlUrl() const {
        return "http://127.0.0.1:" + port_ + "/vellumark/VellumarkServer.exe/wsdl/IVellumarkServer";
    }
    const std::vector<std::string>& messages() const { return interaction_->messages; }
    bool shown(const std::string& message) const {
        return std::find(messages().begin(), messages().end(), message) != messages().end();
    }
    TAssisAbreRemotoForm& assistant() const { return frame_->remote().assistant(); }

    void archiveRun(const std::string& codRel, const std::string& name,
                    const std::vector<PageLines>& pages, qint64 writtenAt,
                    const store::ArchiveOptions& options) {
        const fs::path folder = catalogueFolder(archive(), codRel);
        fs::create_directories(folder);
        const fs::path data = archiveReport(folder, name, pages, options);
        QFile file(QString::fromStdString(data.string()));
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::fromSecsSinceEpoch(writtenAt),
                              QFileDevice::FileModificationTime)) {
            qFatal("could not date %s", data.c_str());
        }
    }

    void startServer() {
        const fs::path users = homeDir() / "users";
        const std::string passwd = std::string("'") + VELLUMARK_SERVER_PATH + "' passwd '" + user_ +
                                   "' --users '" + users.string() + "' <<<'" + kPassword + "'";
        QCOMPARE(std::system(("bash -c \"" + passwd + "\"").c_str()), 0);
        const fs::path log = homeDir() / "server.log";
        const std::string archiveDir = archive().string(), usersFile = users.string(),
                          config = configDir().string();
        server_ = ::fork();
        if (server_ == 0) {
            std::freopen(log.c_str(), "w", stderr);
            ::execl(VELLUMARK_SERVER_PATH, "vellumark-server", "--archive", archiveDir.c_str(),
                    "--listen", "127.0.0.1:0", "--users", usersFile.c_str(), "--config",
                    config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The port is in the server's first line.
        const std::string marker = "em 127.0.0.1:";
        for (int i = 0; i < 200 && port_.empty(); ++i) {
            const std::string text = slurp(log);
            if (auto at = text.find(marker); at != std::string::npos) {
                const std::string digits = text.substr(at + marker.size());
                port_ = digits.substr(0, digits.find_first_not_of("0123456789"));
            }
            QTest::qWait(50);
        }
        QVERIFY2(!port_.empty(), slurp(log).c_str());
    }

    // URLREMOTE.DAT in the user's config folder, readable by its owner alone.
    void configureRemote(const std::string& login) {
        const fs::path file = configDir() / "URLREMOTE.DAT";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << wsdlUrl() << "\r\n"
                                                                << login << "\r\n";
        fs::permissions(file, fs::perms(0600));
    }

    void startFrame() {
        interaction_ = std::make_unique<RemoteInteraction>();
        frame_ = std::make_unique<TFrameForm>(*interaction_, fs::path());
        frame_->resize(1000, 700);
        frame_->show();
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        // The local assistant comes up first; the remote one takes its place.
        QTRY_VERIFY(frame_->assisAbre()->isVisible());
        frame_->assisAbre()->close();
        interaction_->messages.clear();
    }

    QStringList treeTexts() const {
        QStringList texts;
        QTreeWidget& tree = assistant().TreeView1();
        for (int r = 0; r < tree.topLevelItemCount(); ++r) {
            QTreeWidgetItem* report = tree.topLevelItem(r);
            texts << report->text(0);
            for (int c = 0; c < report->childCount(); ++c)
                texts << "> " + report->child(c)->text(0);
        }
        return texts;
    }

    // Lists the runs under the report's group node ("Relatórios").
    void listRuns(const QString& report) {
        const QList<QTreeWidgetItem*> found =
            assistant().TreeView1().findItems(report, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        assistant().TreeView1().setCurrentItem(found.front()->child(1));
        assistant().Button1().click();
    }

    // Lists the report's runs, chooses those named and presses "Abrir".
    void openRuns(const QString& report, const QStringList& names) {
        listRuns(report);
        QListWidget& runs = assistant().ListBox2();
        for (int row = 0; row < runs.count(); ++row) {
            for (const QString& name : names) {
                if (runs.item(row)->text().contains(name)) runs.item(row)->setSelected(true);
            }
        }
        assistant().Button2().click();
    }

    void openRemotely() {
        frame_->actions().abrirRemoto->trigger();
        QVERIFY(assistant().isVisible());
    }

    void openRemotelyExpectingNothing() {
        frame_->actions().abrirRemoto->trigger();
        QVERIFY(!assistant().isVisible());
        QVERIFY(!assistant().catalogueBuilt());
    }

    QString pageText(TEditForm& window) const {
        QString text;
        for (const auto& line : window.displayLines().ArrPag)
            text += QString::fromStdString(line.LinhaRel) + '\n';
        return text;
    }

  private slots:
    void initTestCase() {
        home_ = std::make_unique<QTemporaryDir>();
        const QByteArray home = home_->path().toUtf8();
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("TEMP", home);
        auto user = common::currentUserCode();
        QVERIFY(user);
        user_ = *user;
        makeCatalogue(configDir(), homeDir() / "data" / "vellumark", user_);
        archiveRun("FOLHA", "FOLHA01", payroll(), 1700000000, checked("FOLHA", 2, 0));
        // An old run with a 32-bit index, a newer checked one, and the newest, archived under
        // a group the user's rules exclude.
        archiveRun("VENDAS", "VENDAS01", numberedPages(3, 3), 1700000000, {});
        archiveRun("VENDAS", "VENDAS02", numberedPages(2, 3), 1700500000, checked("VENDAS", 1, 10));
        archiveRun("VENDAS", "VENDAS03", numberedPages(1, 3), 1700900000, checked("VENDAS", 1, 99));
        startServer();
    }

    void cleanupTestCase() {
        if (server_ <= 0) return;
        ::kill(server_, SIGTERM);
        int status = 0;
        ::waitpid(server_, &status, 0);
    }

    void init() { fs::remove(configDir() / "URLREMOTE.DAT"); }

    void cleanup() {
        frame_.reset();
        interaction_.reset();
    }

    void loginDialogTakesTheConfiguredLogin_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const QString logon = QString::fromStdString(common::currentUserCode().value());
        QTest::newRow("user and password") << "http://a/wsdl\r\nANA/se/gredo\r\n"
                                           << "ANA"
                                           << "se/gredo";
        QTest::newRow("no slash") << "http://a/wsdl\r\nsegredo\r\n"
                                  << ""
                                  << "segredo";
        QTest::newRow("blank line") << "http://a/wsdl\r\n   \r\n" << logon << "";
        QTest::newRow("address alone") << "http://a/wsdl\r\n" << logon << "";
    }
    void loginDialogTakesTheConfiguredLogin() {
        QFETCH(QString, file);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        TLogInRemotoForm login(&owner);
        login.setConfigured(parseRemoteControl(file.toStdString(), true));
        login.PassEdit().setText(QStringLiteral("antiga"));
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QCOMPARE(login.windowTitle(), QStringLiteral("LogIn Remoto"));
        QCOMPARE(login.URLEdit().count(), 1);
        QCOMPARE(login.URLEdit().currentText(), QStringLiteral("http://a/wsdl"));
        QCOMPARE(login.UsuEdit().text(), user);
        QCOMPARE(login.PassEdit().text(), password);
        QCOMPARE(login.PassEdit().echoMode(), QLineEdit::Password);

        // Enter and the arrows in the user field walk the fields; the dialog stays.
        login.UsuEdit().setFocus();
        QTest::keyClick(&login.UsuEdit(), Qt::Key_Return);
        QVERIFY(login.PassEdit().hasFocus());
        QVERIFY(login.isVisible());
        login.UsuEdit().setFocus();
        QTest::keyClick(&login.UsuEdit(), Qt::Key_Up);
        QVERIFY(login.URLEdit().hasFocus());
        login.close();
        QCOMPARE(login.result(), int(QDialog::Rejected));
    }

    void withoutAnAddressTheDialogAsksUntilTheLoginSucceeds() {
        startFrame();
        // "Cancelar": nothing happens.
        interaction_->answer = [](QDialog& dialog) {
            static_cast<TLogInRemotoForm&>(dialog).CancelButton().click();
        };
        openRemotelyExpectingNothing();
        QCOMPARE(interaction_->modalTitles, QStringList{QStringLiteral("LogIn Remoto")});
        QVERIFY(messages().empty());

        // A wrong password: the refusal with the server's explanation; nothing is built.
        auto answerWith = [this](const char* password) {
            interaction_->answer = [this, password](QDialog& dialog) {
                auto& login = static_cast<TLogInRemotoForm&>(dialog);
                login.URLEdit().setEditText(QString::fromStdString(wsdlUrl()));
                login.UsuEdit().setText(QString::fromStdString(user_));
                login.PassEdit().setText(QString::fromLatin1(password));
                login.OkButton().click();
            };
        };
        answerWith("errada");
        openRemotelyExpectingNothing();
        QCOMPARE(messages().size(), std::size_t{1});
        QVERIFY2(messages()[0].starts_with("Conexão remota não foi realizada...\n"),
                 messages()[0].c_str());
        QVERIFY(messages()[0].find("inválid") != std::string::npos);
        QVERIFY(messages()[0].find("errada") == std::string::npos);

        // The next use tries again.
        answerWith(kPassword);
        openRemotely();
        QVERIFY(assistant().catalogueBuilt());
        QCOMPARE(assistant().windowTitle(),
                 QStringLiteral("Assistente de abertura de relatórios remotos"));
        QCOMPARE(messages().size(), std::size_t{2});
        QCOMPARE(messages()[1], std::string("Montando árvore de relatórios remotos, aguarde..."));
        // Built once: a later use neither asks nor logs in again.
        assistant().Button3().click();
        interaction_->modalTitles.clear();
        openRemotely();
        QVERIFY(interaction_->modalTitles.isEmpty());
    }

    void remoteRunsAreListedOpenedAndPaged() {
        configureRemote(user_ + "/" + kPassword);
        startFrame();
        openRemotely();
        QVERIFY(interaction_->modalTitles.isEmpty());
        QVERIFY(shown("Montando árvore de relatórios remotos, aguarde..."));
        // Unfiltered, with ESTOQUE excluded as in the local tree; placed as the local one.
        QCOMPARE(treeTexts(), (QStringList{"EXTRATO", ">   EXTRATOS BANCO", ">  010 - AGENCIAS",
                                           "FOLHA", ">   MENSAL PESSOAL", ">  000 - RH", "VENDAS",
                                           ">   COMERCIAL BANCO", ">  010 - AGENCIAS"}));
        QCOMPARE(assistant().width(), frame_->width() - 20);
        QCOMPARE(assistant().height(), frame_->assisAbre()->height());

        // A report node is no group.
        assistant().TreeView1().setCurrentItem(assistant().TreeView1().topLevelItem(0));
        assistant().Button1().click();
        QCOMPARE(messages().back(),
                 std::string("Selecione um Grupo abaixo do relatório desejado..."));

        listRuns(QStringLiteral("VENDAS"));
        QVERIFY(shown("BANCO\\AGENCIAS\\COMERCIAL\\VENDAS\\"));
        QListWidget& runs = assistant().ListBox2();
        QCOMPARE(runs.count(), 3);
        QVERIFY(runs.item(0)->text().contains(QStringLiteral(" VENDAS03.DAT ->       1 Pgns")));
        QVERIFY(runs.item(1)->text().contains(QStringLiteral(" VENDAS02.DAT ->       2 Pgns")));
        QVERIFY(runs.item(2)->text().contains(QStringLiteral(" VENDAS01.DAT ->       3 Pgns")));

        // Nothing chosen, then all three: the newest is refused by the server's check, the
        // two others open.
        assistant().Button2().click();
        QCOMPARE(messages().back(), std::string("Nenhum relatório selecionado para abertura"));
        openRuns(QStringLiteral("VENDAS"), {"VENDAS01", "VENDAS02", "VENDAS03"});
        QVERIFY(shown("Usuário " + user_ + " não autorizado a abrir este relatório: VENDAS03.DAT"));
        QCOMPARE(frame_->reports().size(), 2);
        TEditForm& window = *frame_->activeReport();
        QCOMPARE(frame_->mdiArea().activeSubWindow()->windowTitle(),
                 QStringLiteral("VENDAS01.DAT"));
        QVERIFY(window.document().remote());
        QCOMPARE(window.Paginas(), 3);
        QVERIFY(pageText(window).contains(QStringLiteral("PAGINA 1 LINHA 1")));

        // Paging fetches each page from the server; text mode shows the same lines.
        frame_->pageControls().scrollBar()->setValue(2);
        frame_->Scrolla2();
        QCOMPARE(window.currentPage(), 3);
        QVERIFY(pageText(window).contains(QStringLiteral("PAGINA 3 LINHA 2")));
        frame_->actions().modoTexto->trigger();
        QVERIFY(window.textBox().toPlainText().contains(QStringLiteral("PAGINA 3 LINHA 2")));

        // With the remote assistant the last one used, it comes back when the last report
        // window closes.
        assistant().Button3().click();
        for (QMdiSubWindow* sub : frame_->mdiArea().subWindowList()) sub->close();
        QTRY_VERIFY(frame_->reports().isEmpty());
        QTRY_VERIFY(assistant().isVisible());
        QVERIFY(!frame_->assisAbre()->isVisible());
    }

    void aMaskedColumnNeverReachesTheRemoteWindow() {
        configureRemote(user_ + "/" + kPassword);
        startFrame();
        openRemotely();
        openRuns(QStringLiteral("FOLHA"), {"FOLHA01"});
        QCOMPARE(frame_->reports().size(), 1);
        TEditForm& window = *frame_->activeReport();
        const QString salary = QString::fromLatin1(kSalary);
        QVERIFY(pageText(window).contains(QStringLiteral("FUNCIONARIO 5")));
        QVERIFY(!pageText(window).contains(salary));

        frame_->actions().copiarPagina->trigger();
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("FUNCIONARIO 5")));
        QVERIFY(!copied.contains(salary));
        frame_->actions().modoTexto->trigger();
        QVERIFY(!window.textBox().toPlainText().contains(salary));
        // Nor any work file of the run.
        for (const auto& entry :
             fs::recursive_directory_iterator(frame_->storeSession()->workDirectory())) {
            if (entry.is_regular_file())
                QVERIFY2(!readAll(entry.path()).contains(kSalary), entry.path().c_str());
        }
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::RemoteWindowsTest)
#include "remote_windows_test.moc"
