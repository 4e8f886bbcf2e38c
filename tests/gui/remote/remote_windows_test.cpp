// The remote open driven through the real frame against a real vellumark-server process on a
// loopback port, over a SQLite catalogue and runs made by the archiver.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "core/common/user_name.h"
#include "core/remote/remote_assistant.h"
#include "gui/catalog/assis_abre_form.h"
#include "gui/export/t_frm_descom.h"
#include "gui/export/t_frm_extract.h"
#include "gui/paint/qt_conversions.h"
#include "gui/print/t_frm_imprim.h"
#include "gui/remote/assis_abre_remoto_form.h"
#include "gui/remote/log_in_remoto_form.h"
#include "gui/search/localizar.h"
#include "gui/search/query_dlg.h"
#include "gui/viewer/control_files.h"
#include "gui/viewer/edit_form.h"
#include "gui/viewer/frame_export.h"
#include "gui/viewer/frame_extract.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/frame_print.h"
#include "gui/viewer/frame_remote.h"
#include "gui/viewer/frame_search.h"
#include "gui/viewer/page_view.h"
#include "gui/viewer/position_controls.h"
#include "tests/gui/catalog/catalogue_fixture.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/pdf_reading.h"
#include "tests/gui/private_home.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Set for the test user by startServer and written into URLREMOTE.DAT by the tests that log in.
constexpr const char* kPassword = "senha-remota";

// Answers the login dialog with `answer`, and the easy-query dialog with `query`, when the
// frame shows them modally; the save dialog with `fileToSave`, the printer chooser with a
// PDF file named `pdf`.
class RemoteInteraction : public ScriptedInteraction {
  public:
    // The base class runs first, recording the dialog's title in modalTitles. A query dialog is
    // then always filled with query and accepted; every other dialog goes to answer, if one is
    // set.
    void runModal(QDialog& dialog) override {
        ScriptedInteraction::runModal(dialog);
        if (auto* queryDialog = qobject_cast<TQueryDlg*>(&dialog)) {
            queryDialog->setQuery(query);
            queryDialog->accept(false);
        } else if (answer) {
            answer(dialog);
        }
    }
    // Returns fileToSave as the tests set it, whatever name or filter is offered.
    std::optional<std::filesystem::path> chooseFileToSave(const std::string&,
                                                          const std::string&) override {
        return fileToSave;
    }
    // Every printer choice is accepted and sent to the PDF file named by pdf.
    bool choosePrinter(QPrinter& printer) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    std::function<void(QDialog&)> answer;
    QString pdf;
    search::EasyQuery query;
    std::optional<std::filesystem::path> fileToSave;
};

// Options for a run whose access the server checks, filed under the given report code, system and
// header group.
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
    // Resizing to 52 characters pads each employee's name, so kSalary starts at column 53. For
    // example "FUNCIONARIO 1" has 13 characters and gets 39 spaces.
    PageLines page = {"FOLHA01   FOLHA DE PAGAMENTO", "", "FUNCIONARIO"};
    for (int n = 1; n <= 5; ++n) {
        std::string line = "FUNCIONARIO " + std::to_string(n);
        line.resize(52, ' ');
        page.push_back(line + kSalary + " FIM");
    }
    return {page};
}

// Orders with the client in columns 10 to 13 and the order's date in columns 15 to 24, both
// index fields.
std::vector<PageLines> orders() {
    return {{"VENDAS02 PEDIDOS", " CLIENTE ACME 31/01/2024", " CLIENTE BETA 01/02/2024"},
            {"VENDAS02 PEDIDOS", " CLIENTE GAMA 15/03/2023", " CLIENTE ACME 01/02/2024"}};
}

store::IndexField indexField(const char* name, const char* type, int column, int width) {
    store::IndexField field;
    field.name = name;
    field.type = type;
    field.firstLine = 2;
    field.lastLine = 60;
    field.column = column;
    field.width = width;
    return field;
}

// A file that cannot be opened reads as empty, so a missing output file fails the comparisons
// instead of throwing.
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
    // Holds the private config, data and users folders. Everything archived or written lives under
    // it.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<RemoteInteraction> interaction_;
    std::unique_ptr<TFrameForm> frame_;
    std::string user_;
    std::string port_;
    // -1 until launched. stopServer ignores values that are not positive, so a server that never
    // started is not signalled.
    pid_t server_ = -1;
    pid_t tlsServer_ = -1;

    fs::path homeDir() const { return home_->path().toStdString(); }
    // Under the private home's config and data folders set by usePrivateHome.
    fs::path configDir() const { return homeDir() / "config" / "vellumark"; }
    fs::path archive() const { return homeDir() / "data" / "vellumark" / "archive"; }
    // Built from port_, the port the server reported in its log.
    std::string wsdlUrl() const {
        return "http://127.0.0.1:" + port_ + "/vellumark/VellumarkServer.exe/wsdl/IVellumarkServer";
    }
    const std::vector<std::string>& messages() const { return interaction_->messages; }
    // Looks through every message since the last clear, not only the last one.
    bool shown(const std::string& message) const {
        return std::find(messages().begin(), messages().end(), message) != messages().end();
    }
    TAssisAbreRemotoForm& assistant() const { return frame_->remote().assistant(); }

    // The run is archived into the report's catalogue folder and its file modification time is set
    // to writtenAt. The remote list is checked against these times, newest first. A failure to set
    // the time aborts the whole process.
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

    // Starts vellumark-server on a free loopback port with `extra` arguments; its port, with
    // its output in `logName`.
    std::string launchServer(const std::vector<std::string>& extra, const std::string& logName,
                             pid_t& pid) {
        // Listening on port 0 lets the system choose a free port, which the server then writes to
        // its log.
        const fs::path log = homeDir() / logName;
        std::vector<std::string> args = {"vellumark-server",
                                         "--archive",
                                         archive().string(),
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--users",
                                         (homeDir() / "users").string(),
                                         "--config",
                                         configDir().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // execv takes a null-terminated array of pointers into args' strings; args stays alive
        // until the child calls execv.
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid = ::fork();
        // In the child, stderr goes to the log before execv. If execv returns, the child exits
        // with 127 so that it never runs the tests' own code.
        if (pid == 0) {
            std::freopen(log.c_str(), "w", stderr);
            ::execv(VELLUMARK_SERVER_PATH, argv.data());
            ::_exit(127);
        }
        // The port is in the server's first line.
        const std::string marker = "em 127.0.0.1:";
        // Polls the log up to 200 times, 50 ms apart, about ten seconds. The digits after the
        // marker are the port, cut at the first non-digit.
        for (int i = 0; i < 200; ++i) {
            const std::string text = slurp(log);
            if (auto at = text.find(marker); at != std::string::npos) {
                const std::string digits = text.substr(at + marker.size());
                return digits.substr(0, digits.find_first_not_of("0123456789"));
            }
            QTest::qWait(50);
        }
        // On timeout the server's output goes to the test log and the empty port fails the
        // caller's check.
        qWarning("%s", slurp(log).c_str());
        return {};
    }

    void startServer() {
        const fs::path users = homeDir() / "users";
        // The server's passwd command reads the password from a bash here-string and writes the
        // user's entry to the users folder that launchServer also passes.
        const std::string passwd = std::string("'") + VELLUMARK_SERVER_PATH + "' passwd '" + user_ +
                                   "' --users '" + users.string() + "' <<<'" + kPassword + "'";
        QCOMPARE(std::system(("bash -c \"" + passwd + "\"").c_str()), 0);
        port_ = launchServer({}, "server.log", server_);
        QVERIFY(!port_.empty());
    }

    // SIGTERM followed by waitpid, so the process is reaped before the test case ends.
    static void stopServer(pid_t pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    // URLREMOTE.DAT in the user's config folder, readable by its owner alone.
    void configureRemote(const std::string& login) {
        // Line one is the address and line two the login, both CRLF-ended. The file is then made
        // readable by its owner only.
        const fs::path file = configDir() / "URLREMOTE.DAT";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << wsdlUrl() << "\r\n"
                                                                << login << "\r\n";
        fs::permissions(file, fs::perms(0600));
    }

    // A new interaction and frame for each test. The local assistant opens on its own and is
    // closed, and its messages are cleared, so a test sees only what its own steps show.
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

    // Each report's text, followed by each of its children prefixed with "> ", in tree order.
    QStringList treeTexts() const {
        QStringList texts;
        QTreeWidget& tree = *control<QTreeWidget>(assistant(), "TreeView1");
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
            control<QTreeWidget>(assistant(), "TreeView1")->findItems(report, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // A report's second child is the group node; Button1 lists the runs of the selected group.
        control<QTreeWidget>(assistant(), "TreeView1")->setCurrentItem(found.front()->child(1));
        control<QPushButton>(assistant(), "Button1")->click();
    }

    // Lists the report's runs, chooses those named and presses "Abrir".
    void openRuns(const QString& report, const QStringList& names) {
        listRuns(report);
        QListWidget& runs = *control<QListWidget>(assistant(), "ListBox2");
        // A row is selected when it contains any of the names. This is a substring test, so a name
        // also matches longer run names that contain it.
        for (int row = 0; row < runs.count(); ++row) {
            for (const QString& name : names) {
                if (runs.item(row)->text().contains(name)) runs.item(row)->setSelected(true);
            }
        }
        control<QPushButton>(assistant(), "Button2")->click();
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

    // 1-based numbers of the shown page's lines that carry the search mark.
    std::vector<int> markedLines(TEditForm& window) const {
        std::vector<int> marked;
        const render::PageDisplayLines& lines = window.displayLines();
        for (int i = 0; i < lines.lineCount(); ++i) {
            if (lines.ArrPag[static_cast<std::size_t>(i)].TemPesquisa) marked.push_back(i + 1);
        }
        return marked;
    }

    void runQuery(const char* field, const char* op, const char* value) {
        // Resets the query to a single row and clears messages. Triggering the action shows the
        // query dialog modally, where runModal fills it in and accepts it.
        interaction_->query = {};
        interaction_->query.rows[0] = {field, op, value, ""};
        interaction_->messages.clear();
        frame_->actions().montarQuery->trigger();
    }

    // A CA, and a key and certificate for "localhost" signed by it, in `dir`.
    static void makeCertificates(const fs::path& dir) {
        fs::create_directories(dir);
        const std::string script =
            "set -e; cd '" + dir.string() +
            "';"
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
            "-subj /CN=TesteCA >/dev/null 2>&1;"
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
            "-subj /CN=localhost >/dev/null 2>&1;"
            "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > san.ext;"
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
            "-out server.pem -days 2 -extfile san.ext >/dev/null 2>&1";
        QCOMPARE(std::system(("bash -c \"" + script + "\"").c_str()), 0);
    }

    QString pageText(TEditForm& window) const {
        // Every line of the shown page, each ended by a newline.
        QString text;
        for (const auto& line : window.displayLines().ArrPag)
            text += QString::fromStdString(line.LinhaRel) + '\n';
        return text;
    }

  private slots:
    void initTestCase() {
        // The private home is set before anything reads settings or the catalogue.
        home_ = vellumark::gui::usePrivateHome();
        auto user = common::currentUserCode();
        QVERIFY(user);
        user_ = *user;
        makeCatalogue(configDir(), homeDir() / "data" / "vellumark", user_);
        store::ArchiveOptions salaries = checked("FOLHA", 2, 0);
        salaries.definition.indexFields = {
            indexField("SALARIO", "C", 53, static_cast<int>(std::strlen(kSalary)))};
        archiveRun("FOLHA", "FOLHA01", payroll(), 1700000000, salaries);
        // An old run with a 32-bit index, a newer checked one, and the newest, archived under
        // a group the user's rules exclude.
        archiveRun("VENDAS", "VENDAS01", numberedPages(3, 3), 1700000000, {});
        store::ArchiveOptions indexed = checked("VENDAS", 1, 10);
        indexed.definition.indexFields = {indexField("CLIENTE", "C", 10, 4),
                                          indexField("DATA", "DT", 15, 10)};
        archiveRun("VENDAS", "VENDAS02", orders(), 1700500000, indexed);
        // The newest VENDAS run is in group 99; the user's rules exclude it, and the server
        // refuses it on open.
        archiveRun("VENDAS", "VENDAS03", numberedPages(1, 3), 1700900000, checked("VENDAS", 1, 99));
        startServer();
    }

    void cleanupTestCase() {
        stopServer(server_);
        stopServer(tlsServer_);
    }

    // Removing URLREMOTE.DAT gives each test no configured address unless it writes one.
    void init() { fs::remove(configDir() / "URLREMOTE.DAT"); }

    void cleanup() {
        // The frame is destroyed before the interaction it was constructed with.
        frame_.reset();
        interaction_.reset();
    }

    void loginDialogTakesTheConfiguredLogin_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const QString logon = QString::fromStdString(common::currentUserCode().value());
        // The text before the first slash is the user and the rest is the password, later slashes
        // included. A line with no slash is a password with no user.
        QTest::newRow("user and password")
            << QByteArray("http://a/wsdl\r\nANA/se/gredo\r\n") << "ANA"
            << "se/gredo";
        QTest::newRow("no slash") << QByteArray("http://a/wsdl\r\nsegredo\r\n") << ""
                                  << "segredo";
        // A blank or missing login line gives the current logon as user and an empty password.
        QTest::newRow("blank line") << QByteArray("http://a/wsdl\r\n   \r\n") << logon << "";
        QTest::newRow("address alone") << QByteArray("http://a/wsdl\r\n") << logon << "";
        // The file is written on the desktop's code page.
        QTest::newRow("windows-1252") << QByteArray("http://a/wsdl\r\nJOS\xC9/se\xE7redo\r\n")
                                      << QStringLiteral("JOSÉ") << QStringLiteral("seçredo");
    }
    void loginDialogTakesTheConfiguredLogin() {
        QFETCH(QByteArray, file);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        TLogInRemotoForm login(&owner);
        login.setConfigured(parseRemoteControl(file.toStdString(), true));
        // The old password has to be replaced by the configured one, even by an empty one.
        control<QLineEdit>(login, "PassEdit")->setText(QStringLiteral("antiga"));
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QCOMPARE(login.windowTitle(), QStringLiteral("LogIn Remoto"));
        QCOMPARE(control<QComboBox>(login, "URLEdit")->count(), 1);
        QCOMPARE(control<QComboBox>(login, "URLEdit")->currentText(),
                 QStringLiteral("http://a/wsdl"));
        QCOMPARE(control<QLineEdit>(login, "UsuEdit")->text(), user);
        QCOMPARE(control<QLineEdit>(login, "PassEdit")->text(), password);
        QCOMPARE(control<QLineEdit>(login, "PassEdit")->echoMode(), QLineEdit::Password);

        // Enter and the arrows in the user field walk the fields; the dialog stays.
        control<QLineEdit>(login, "UsuEdit")->setFocus();
        // Return in the user field moves to the password without accepting; Up moves back to the
        // address.
        QTest::keyClick(control<QLineEdit>(login, "UsuEdit"), Qt::Key_Return);
        QVERIFY(control<QLineEdit>(login, "PassEdit")->hasFocus());
        QVERIFY(login.isVisible());
        control<QLineEdit>(login, "UsuEdit")->setFocus();
        QTest::keyClick(control<QLineEdit>(login, "UsuEdit"), Qt::Key_Up);
        QVERIFY(control<QComboBox>(login, "URLEdit")->hasFocus());
        login.close();
        QCOMPARE(login.result(), int(QDialog::Rejected));
    }

    void withoutAnAddressTheDialogAsksUntilTheLoginSucceeds() {
        startFrame();
        // "Cancelar": nothing happens.
        interaction_->answer = [](QDialog& dialog) {
            control<QPushButton>(dialog, "CancelButton")->click();
        };
        openRemotelyExpectingNothing();
        QCOMPARE(interaction_->modalTitles, QStringList{QStringLiteral("LogIn Remoto")});
        QVERIFY(messages().empty());

        // A wrong password: the refusal with the server's explanation; nothing is built.
        auto answerWith = [this](const char* password) {
            interaction_->answer = [this, password](QDialog& dialog) {
                auto& login = static_cast<TLogInRemotoForm&>(dialog);
                control<QComboBox>(login, "URLEdit")
                    ->setEditText(QString::fromStdString(wsdlUrl()));
                control<QLineEdit>(login, "UsuEdit")->setText(QString::fromStdString(user_));
                control<QLineEdit>(login, "PassEdit")->setText(QString::fromLatin1(password));
                control<QPushButton>(login, "OkButton")->click();
            };
        };
        // The failure message carries the server's explanation ("inválid") and never the typed
        // password.
        answerWith("errada");
        openRemotelyExpectingNothing();
        QCOMPARE(messages().size(), std::size_t{1});
        QVERIFY2(messages()[0].starts_with("Conexão remota não foi realizada...\n"),
                 messages()[0].c_str());
        QVERIFY(messages()[0].find("inválid") != std::string::npos);
        QVERIFY(messages()[0].find("errada") == std::string::npos);

        // The next use tries again.
        answerWith(kPassword);
        // The earlier failure message is not cleared, so the successful build brings the count to
        // two.
        openRemotely();
        QVERIFY(assistant().catalogueBuilt());
        QCOMPARE(assistant().windowTitle(),
                 QStringLiteral("Assistente de abertura de relatórios remotos"));
        QCOMPARE(messages().size(), std::size_t{2});
        QCOMPARE(messages()[1], std::string("Montando árvore de relatórios remotos, aguarde..."));
        // Built once: a later use neither asks nor logs in again.
        control<QPushButton>(assistant(), "Button3")->click();
        interaction_->modalTitles.clear();
        openRemotely();
        QVERIFY(interaction_->modalTitles.isEmpty());
    }

    void remoteRunsAreListedOpenedAndPaged() {
        // With the login in URLREMOTE.DAT, the login dialog is never shown.
        configureRemote(user_ + "/" + kPassword);
        startFrame();
        openRemotely();
        QVERIFY(interaction_->modalTitles.isEmpty());
        QVERIFY(shown("Montando árvore de relatórios remotos, aguarde..."));
        // Unfiltered, with ESTOQUE excluded as in the local tree; placed as the local one.
        QCOMPARE(treeTexts(), (QStringList{"EXTRATO", ">   EXTRATOS BANCO", ">  010 - AGENCIAS",
                                           "FOLHA", ">   MENSAL PESSOAL", ">  000 - RH", "VENDAS",
                                           ">   COMERCIAL BANCO", ">  010 - AGENCIAS"}));
        // The remote assistant is 20 pixels narrower than the frame and as tall as the local
        // assistant.
        QCOMPARE(assistant().width(), frame_->width() - 20);
        QCOMPARE(assistant().height(), frame_->assisAbre()->height());

        // A report node is no group.
        auto* tree = control<QTreeWidget>(assistant(), "TreeView1");
        tree->setCurrentItem(tree->topLevelItem(0));
        control<QPushButton>(assistant(), "Button1")->click();
        QCOMPARE(messages().back(),
                 std::string("Selecione um Grupo abaixo do relatório desejado..."));

        listRuns(QStringLiteral("VENDAS"));
        QVERIFY(shown("BANCO\\AGENCIAS\\COMERCIAL\\VENDAS\\"));
        QListWidget& runs = *control<QListWidget>(assistant(), "ListBox2");
        // Runs are listed newest first by their written time, each with its page count.
        QCOMPARE(runs.count(), 3);
        QVERIFY(runs.item(0)->text().contains(QStringLiteral(" VENDAS03.DAT ->       1 Pgns")));
        QVERIFY(runs.item(1)->text().contains(QStringLiteral(" VENDAS02.DAT ->       2 Pgns")));
        QVERIFY(runs.item(2)->text().contains(QStringLiteral(" VENDAS01.DAT ->       3 Pgns")));

        // Nothing chosen, then all three: the newest is refused by the server's check, the
        // two others open.
        control<QPushButton>(assistant(), "Button2")->click();
        QCOMPARE(messages().back(), std::string("Nenhum relatório selecionado para abertura"));
        // All three runs are selected; the group-99 run is refused by name and the other two open.
        // The last one opened, VENDAS01, is the active window.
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
        control<QPushButton>(assistant(), "Button3")->click();
        for (QMdiSubWindow* sub : frame_->mdiArea().subWindowList()) sub->close();
        QTRY_VERIFY(frame_->reports().isEmpty());
        QTRY_VERIFY(assistant().isVisible());
        QVERIFY(!frame_->assisAbre()->isVisible());
    }

    // A server path may separate its folders with "\" as the service's desktop peers write
    // them: the caption is still the file name alone.
    void aRemoteWindowIsCaptionedWithTheRunsFileName() {
        // The run's name contains a backslash, but the window title is the final file name only.
        archiveRun("EXTRATO", "LOTE\\EXTRATO01", numberedPages(2, 2), 1700000000, {});
        configureRemote(user_ + "/" + kPassword);
        startFrame();
        openRemotely();
        openRuns(QStringLiteral("EXTRATO"), {"EXTRATO01"});
        QCOMPARE(frame_->reports().size(), 1);
        QVERIFY(frame_->activeReport()->document().remote());
        QCOMPARE(frame_->mdiArea().activeSubWindow()->windowTitle(),
                 QStringLiteral("EXTRATO01.DAT"));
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
        // The salary is blanked by the server before the page reaches the window.
        QVERIFY(!pageText(window).contains(salary));

        // The server says where it blanked: the salary columns are tinted and named.
        const std::vector<render::ColumnSpan> salaryColumns = {
            {53, static_cast<int>(std::strlen(kSalary))}};
        // Line index 3 is the first employee line. The blanked span starts at column 53 and is as
        // wide as kSalary; the heading line has no span.
        QCOMPARE(window.displayLines().ArrPag[3].blanked, salaryColumns);
        QVERIFY(window.displayLines().ArrPag[0].blanked.empty());
        const auto& frames = window.shownPage().frames;
        const auto tinted = std::find_if(frames.begin(), frames.end(), [](const render::Frame& f) {
            return f.BrushColor == render::kBlankedTint;
        });
        QVERIFY(tinted != frames.end());
        // The centre of the tinted frame is tested in page pixels and then scaled by the view's
        // zoom to find where the tooltip event must land.
        const QPoint inside(tinted->Left + tinted->Width / 2, tinted->Top + tinted->Height / 2);
        QCOMPARE(window.shownPageImage().pixel(inside), toQColor(render::kBlankedTint).rgb());
        auto* display = window.pageCanvas().findChild<PageView*>();
        QVERIFY(display);
        const QPoint at = (QPointF(inside) * display->scale()).toPoint();
        QHelpEvent tip(QEvent::ToolTip, at, display->mapToGlobal(at));
        QApplication::sendEvent(display, &tip);
        QCOMPARE(QToolTip::text(), QStringLiteral("Campo bloqueado para o seu usuário"));
        QToolTip::hideText();

        // Copying the page and the text mode both show the blanked line, not the salary.
        frame_->actions().copiarPagina->trigger();
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("FUNCIONARIO 5")));
        QVERIFY(!copied.contains(salary));
        frame_->actions().modoTexto->trigger();
        QVERIFY(!window.textBox().toPlainText().contains(salary));
        // Nor any work file of the run.
        for (const auto& entry :
             fs::recursive_directory_iterator(frame_->storeSession()->workDirectory())) {
            // Every file the store session wrote for the run is read whole and must not contain
            // the salary.
            if (entry.is_regular_file())
                QVERIFY2(!readAll(entry.path()).contains(kSalary), entry.path().c_str());
        }
        // Nor can it be searched for on the server (then the query history holds what was typed).
        runQuery("SALARIO", "=", kSalary);
        QVERIFY(
            shown("O campo SALARIO está bloqueado para este usuário; a pesquisa por ele não é "
                  "permitida"));
        QVERIFY(window.searchHits().gridQueryFacil.empty());
    }

    void theServerRunsTheEasyQueryOfARemoteWindow() {
        configureRemote(user_ + "/" + kPassword);
        startFrame();
        openRemotely();
        openRuns(QStringLiteral("VENDAS"), {"VENDAS02"});
        QCOMPARE(frame_->reports().size(), 1);
        TEditForm& window = *frame_->activeReport();
        const ReportHits& hits = window.searchHits();

        // The hits step from hit page to hit page as for a local report.
        runQuery("CLIENTE", "=", "ACME");
        QVERIFY(!shown("Nada encontrado."));
        QCOMPARE(hits.gridQueryFacil.size(), std::size_t{2});
        QCOMPARE(hits.Ocorre, 2);
        QCOMPARE(window.currentPage(), 1);
        QCOMPARE(markedLines(window), std::vector<int>{2});
        QCOMPARE(frame_->searchControls().positionLabel()->text(), QStringLiteral("1 de 2"));
        QCOMPARE(frame_->search().fieldPositions().entry(1).PosCampo, 10);
        frame_->actions().pesquisaProxima->trigger();
        QCOMPARE(window.currentPage(), 2);
        QCOMPARE(markedLines(window), std::vector<int>{3});

        // Dates are typed as the desktop writes them; the server gets them in its own form.
        const QLocale desktop;
        // Later QLocale() calls use this locale, so the dates are read month first. The desktop
        // locale is restored before the next check, whatever that check's result.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        runQuery("DATA", "BETWEEN", "1/31/24 AND 2/1/24");
        QCOMPARE(hits.gridQueryFacil.size(), std::size_t{3});
        QCOMPARE(hits.Ocorre, 2);
        QCOMPARE(markedLines(window), (std::vector<int>{2, 3}));
        // A day-first date under the month-first locale is refused, and the previous hits stay.
        runQuery("DATA", "=", "31/01/2024");
        QLocale::setDefault(desktop);
        QVERIFY(shown("Formato da data informada inválido, verifique"));
        QCOMPARE(hits.gridQueryFacil.size(), std::size_t{3});

        // The server's refusal is shown; nothing found is said as for a local report.
        runQuery("VALOR", "=", "1");
        // A field that is not an index field is refused by the server and keeps the earlier hits.
        // A query with no match shows "Nada encontrado." and clears them.
        QVERIFY(shown("O campo VALOR não é campo de índice deste relatório"));
        QCOMPARE(hits.gridQueryFacil.size(), std::size_t{3});
        runQuery("CLIENTE", "=", "ZETA");
        QVERIFY(shown("Nada encontrado."));
        QVERIFY(hits.gridQueryFacil.empty());

        // A report without index fields has no easy query on the server.
        openRuns(QStringLiteral("VENDAS"), {"VENDAS01"});
        TEditForm& plain = *frame_->activeReport();
        QVERIFY(&plain != &window);
        runQuery("CLIENTE", "=", "ACME");
        QCOMPARE(messages().back(), std::string(remote::kNoQuerySupport));
        QVERIFY(plain.searchHits().gridQueryFacil.empty());
        QCOMPARE(plain.currentPage(), 1);
    }

    void aRemoteWindowIsFoundInAndExportedAsALocalOne() {
        configureRemote(user_ + "/" + kPassword);
        startFrame();
        openRemotely();
        openRuns(QStringLiteral("VENDAS"), {"VENDAS02"});
        TEditForm& window = *frame_->activeReport();
        runQuery("CLIENTE", "=", "ACME");
        QCOMPARE(window.searchHits().Ocorre, 2);

        // Find over the whole report reaches the page fetched for it.
        frame_->actions().localizar->trigger();
        TLocalizar& find = frame_->search().findWindow();
        find.LocalizarEdit().setText(QStringLiteral("GAMA"));
        find.TodoRelatorio().setChecked(true);
        find.LocBut().click();
        QCOMPARE(window.currentPage(), 2);

        // The "Pesquisa" scope exports the hit lines the server found.
        frame_->actions().descompactar->trigger();
        TFrmDescom& descom = frame_->exportCommands().descom();
        // Ticking CheckPesq also selects the search scope, so the export writes only the two ACME
        // hit lines, each ended by CRLF.
        control<QCheckBox>(descom, "CheckPesq")->click();
        QVERIFY(control<QRadioButton>(descom, "RadioPesq")->isChecked());
        interaction_->fileToSave = homeDir() / "linhas.txt";
        QTest::mouseClick(control<QPushButton>(descom, "ButtonArquivo"), Qt::LeftButton);
        const QString lines = QString::fromStdString(slurp(homeDir() / "linhas.txt"));
        QCOMPARE(lines.count(QStringLiteral("\r\n")), 2);
        QVERIFY(lines.contains(QStringLiteral(" CLIENTE ACME 31/01/2024")));
        QVERIFY(lines.contains(QStringLiteral(" CLIENTE ACME 01/02/2024")));
    }

    // Every page is fetched from the server for the printer and for the extractor.
    void aRemoteWindowIsPrintedAndExtractedAsALocalOne() {
        configureRemote(user_ + "/" + kPassword);
        startFrame();
        openRemotely();
        openRuns(QStringLiteral("VENDAS"), {"VENDAS01"});
        QCOMPARE(frame_->reports().size(), 1);
        TEditForm& window = *frame_->activeReport();

        interaction_->pdf = QString::fromStdString((homeDir() / "remoto.pdf").string());
        // Only the print dialog is answered: text mode, whole report, print. The PDF goes to
        // interaction_->pdf.
        interaction_->answer = [](QDialog& dialog) {
            if (auto* imprim = qobject_cast<TFrmImprim*>(&dialog)) {
                control<QRadioButton>(*imprim, "ImpTextRadioButton")->click();
                control<QRadioButton>(*imprim, "ImpriTudoRdBut")->click();
                control<QPushButton>(*imprim, "ImprBut")->click();
            }
        };
        frame_->actions().imprimirRelatorio->trigger();
        QVERIFY(shown("Fim da Impressão!"));
        // All three pages were fetched and printed, and the window stays on page 1.
        QCOMPARE(pdfPages(interaction_->pdf), 3);
        const QString printed = pdfText(interaction_->pdf);
        QVERIFY2(printed.contains("PAGINA 1 LINHA 1") && printed.contains("PAGINA 3 LINHA 3"),
                 qPrintable(printed));
        QCOMPARE(window.currentPage(), 1);

        frame_->actions().toolScript->trigger();
        TFrmExtract& extractor = frame_->extractCommands().extractor();
        QVERIFY(extractor.isVisible());
        control<QLineEdit>(extractor, "Edit1")->setText("1");
        control<QLineEdit>(extractor, "Edit2")->setText("*");
        control<QLineEdit>(extractor, "Edit3")->setText("2");
        control<QLineEdit>(extractor, "Edit4")->setText("*");
        // The page number zero-filled and the line's own number, on every line 2 onwards.
        const std::array<std::array<const char*, 10>, 2> fields = {
            {{"PAG", "8", "*", " 3 ", "0", "3", "N", "N", "", "F"},
             {"LIN", "16", "*", "1", "0", "0", "N", "C", "", ""}}};
        // The grid is filled from row 1 and column 1 onwards, leaving row 0 and column 0
        // untouched.
        for (int row = 1; row <= 2; ++row) {
            for (int column = 1; column <= 10; ++column) {
                extractor.setCell(*control<QTableWidget>(extractor, "StringGrid3"), row, column,
                                  QString::fromLatin1(fields[static_cast<std::size_t>(
                                      row - 1)][static_cast<std::size_t>(column - 1)]));
            }
        }
        interaction_->fileToSave = homeDir() / "extraido";
        QTest::mouseClick(control<QPushButton>(extractor, "ExecutarButton"), Qt::LeftButton);
        QVERIFY(shown("Fim de extração"));
        QCOMPARE(QString::fromStdString(slurp(homeDir() / "extraido.txt")),
                 QStringLiteral("0012\r\n0013\r\n0022\r\n0023\r\n0032\r\n0033\r\n"));
    }

    void anHttpsServerIsCheckedAgainstTheConfiguredCaFile() {
        const fs::path tls = configDir() / "tls";
        makeCertificates(tls);
        const std::string port = launchServer(
            {"--cert", (tls / "server.pem").string(), "--key", (tls / "server.key").string()},
            "tls.log", tlsServer_);
        QVERIFY(!port.empty());
        // Writes the https address on the reported port, the login, and a third line naming the CA
        // file.
        auto configure = [&](const std::string& caLine) {
            const fs::path file = configDir() / "URLREMOTE.DAT";
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << "https://localhost:" << port
                << "/vellumark/VellumarkServer.exe/wsdl/IVellumarkServer\r\n"
                << user_ << "/" << kPassword << "\r\n"
                << caLine << "\r\n";
            fs::permissions(file, fs::perms(0600));
        };

        // Without the CA the server is not trusted, and nothing falls back to trusting it.
        configure("");
        startFrame();
        openRemotelyExpectingNothing();
        QVERIFY(shown(remote::kLoginFailed));
        frame_.reset();

        // With it (named relative to URLREMOTE.DAT), the login, the lists, the open and every
        // page go over the checked connection.
        configure("tls/ca.pem");
        startFrame();
        openRemotely();
        openRuns(QStringLiteral("VENDAS"), {"VENDAS01"});
        QCOMPARE(frame_->reports().size(), 1);
        TEditForm& window = *frame_->activeReport();
        // Page 3 is fetched over the same checked connection after the open.
        frame_->pageControls().scrollBar()->setValue(2);
        frame_->Scrolla2();
        QVERIFY(pageText(window).contains(QStringLiteral("PAGINA 3 LINHA 2")));
    }
};

}  // namespace vellumark::gui

// Creates the application and runs every private slot in order. The .moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(vellumark::gui::RemoteWindowsTest)
#include "remote_windows_test.moc"
