// The standard dialogs in the program's language and starting where their kind of file was last
// chosen, and the program naming itself and its help the same way everywhere.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <functional>
#include <memory>

#include "core/common/version.h"
#include "gui/viewer/about_box.h"
#include "gui/viewer/dialog_folders.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/qt_interaction.h"
#include "gui/viewer/qt_translations.h"
#include "tests/gui/private_home.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

QString text(const fs::path& path) {
    return QString::fromStdString(path.string());
}

QString fromView(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

void touch(const fs::path& file) {
    std::ofstream(file, std::ios::binary) << "x";
}

// Hands the next modal dialog of type `Dialog` to `act` once it shows; `act` must close it.
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start(10);
}

// What a file dialog showed: its folder, the names listed in it and its buttons' texts.
struct FileDialogView {
    QString folder;
    QStringList names;
    QStringList buttons;
};

// Waits for the dialog's listing of `expected` names, notes what it shows, then chooses `name`
// (a name in its folder) or, when `name` is empty, cancels.
void lookAndChoose(QFileDialog& dialog, FileDialogView& seen, int expected, const QString& name) {
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    bool listed = true;
    if (list) {
        // The folder is listed by a thread of the dialog's, slow on a loaded machine.
        listed = QTest::qWaitFor(
            [&] { return list->model()->rowCount(list->rootIndex()) >= expected; }, 60000);
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            seen.names.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
        seen.names.sort();
    }
    seen.folder = dialog.directory().absolutePath();
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isVisible()) seen.buttons.append(button->text());
    if (name.isEmpty() || !listed) {
        dialog.reject();
        return;
    }
    // Typed, as a user would: selectFile leaves the name box alone once it has the focus,
    // which a busy machine gives it before the test gets here.
    auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameBox) nameBox->setText(name);
    // As the Open or Save button would: the dialog checks the name before it closes.
    QMetaObject::invokeMethod(&dialog, "accept");
    // Still open: closing it makes the test fail on the choice instead of hanging.
    if (dialog.isVisible()) dialog.reject();
}

}  // namespace

class IdentityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;

    fs::path configDir() const { return fs::path(home_->path().toStdString()) / "config"; }
    fs::path folderMemory() const { return configDir() / "vellumark" / kDialogFoldersFile; }
    fs::path newFolder(const std::string& name) const {
        fs::path folder = fs::path(home_->path().toStdString()) / name;
        fs::create_directories(folder);
        return folder;
    }

  private slots:
    void initTestCase() {
        home_ = usePrivateHome();
        QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    }

    void init() { fs::remove(folderMemory()); }

    void questionButtonsSpeakPortuguese() {
        QtInteraction interaction;
        QStringList buttons;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) buttons.append(button->text());
            box.button(QMessageBox::No)->click();
        });
        QCOMPARE(interaction.askYesNoCancel("Salvar as alterações?"), common::Answer::kNo);
        buttons.sort();
        QCOMPARE(buttons, QStringList({QStringLiteral("&Não"), QStringLiteral("&Sim"),
                                       QStringLiteral("Cancelar")}));
    }

    void reportDialogListsDatFilesWhateverTheirCase() {
        const fs::path reports = newFolder("relatorios");
        for (const char* name : {"VENDAS01.DAT", "vendas02.dat", "Vendas03.Dat", "notas.txt"})
            touch(reports / name);
        QtInteraction interaction;
        FileDialogView seen;
        whenShown<QFileDialog>([&](QFileDialog& dialog) {
            lookAndChoose(dialog, seen, 3, QStringLiteral("VENDAS01.DAT"));
        });
        const QStringList chosen =
            interaction.chooseFilesToOpen(QStringLiteral("Relatórios (*.dat)"), text(reports));
        QCOMPARE(seen.folder, text(reports));
        QCOMPARE(seen.names,
                 QStringList({QStringLiteral("VENDAS01.DAT"), QStringLiteral("Vendas03.Dat"),
                              QStringLiteral("vendas02.dat")}));
        QVERIFY(seen.buttons.contains(QStringLiteral("&Abrir")));
        QVERIFY(seen.buttons.contains(QStringLiteral("Cancelar")));
        QCOMPARE(chosen, QStringList({text(reports / "VENDAS01.DAT")}));
    }

    void dialogsStartWhereTheirKindOfFileWasLastChosen() {
        const fs::path reports = newFolder("vendas");
        const fs::path templates = newFolder("modelos");
        const fs::path elsewhere = newFolder("outra");
        touch(reports / "VENDAS01.DAT");
        {
            QtInteraction interaction;
            FileDialogView first;
            whenShown<QFileDialog>([&](QFileDialog& dialog) {
                lookAndChoose(dialog, first, 1, QStringLiteral("VENDAS01.DAT"));
            });
            QCOMPARE(interaction.chooseFileToOpenIn("Abrir", "Relatórios (*.dat)", reports),
                     std::optional<fs::path>(reports / "VENDAS01.DAT"));

            // A template saved elsewhere is a kind of its own.
            FileDialogView save;
            whenShown<QFileDialog>([&](QFileDialog& dialog) {
                lookAndChoose(dialog, save, 0, QStringLiteral("novo.exp"));
            });
            QCOMPARE(interaction.chooseFileToSaveIn("Template", "*.exp (*.exp)", templates),
                     std::optional<fs::path>(templates / "novo.exp"));
            QCOMPARE(save.folder, text(templates));

            // A cancelled choice is not remembered.
            FileDialogView cancelled;
            whenShown<QFileDialog>(
                [&](QFileDialog& dialog) { lookAndChoose(dialog, cancelled, 0, {}); });
            QCOMPARE(interaction.chooseFileToOpenIn("Abrir", "*.exp (*.exp)", elsewhere),
                     std::nullopt);
            QCOMPARE(cancelled.folder, text(templates));
        }
        // The next run: each kind starts in its own folder, whatever folder the caller offers.
        QtInteraction nextRun;
        FileDialogView report;
        whenShown<QFileDialog>([&](QFileDialog& dialog) { lookAndChoose(dialog, report, 1, {}); });
        QVERIFY(nextRun.chooseFilesToOpen(QStringLiteral("Relatórios (*.dat)"), text(elsewhere))
                    .isEmpty());
        QCOMPARE(report.folder, text(reports));
        QCOMPARE(report.names, QStringList({QStringLiteral("VENDAS01.DAT")}));
        FileDialogView exp;
        whenShown<QFileDialog>([&](QFileDialog& dialog) { lookAndChoose(dialog, exp, 0, {}); });
        QCOMPARE(nextRun.chooseFileToOpen("Template", "*.exp (*.exp)"), std::nullopt);
        QCOMPARE(exp.folder, text(templates));

        // A remembered folder that is gone gives way to the caller's.
        fs::remove_all(templates);
        QCOMPARE(rememberedFolder(folderMemory(), "exp"), fs::path());
        FileDialogView gone;
        whenShown<QFileDialog>([&](QFileDialog& dialog) { lookAndChoose(dialog, gone, 0, {}); });
        QCOMPARE(nextRun.chooseFileToOpenIn("Template", "*.exp (*.exp)", elsewhere), std::nullopt);
        QCOMPARE(gone.folder, text(elsewhere));
    }

    void folderMemoryFileAndKinds() {
        struct Case {
            const char* filter;
            const char* kind;
        };
        for (const Case& c :
             {Case{"Relatórios (*.dat)", "dat"}, Case{"*.EXP (*.EXP)", "exp"},
              Case{"Query (*.sql);;Todos (*.*)", "sql"}, Case{"Todos (*)", ""}, Case{"", ""}}) {
            QCOMPARE(fileKind(c.filter), std::string(c.kind));
        }
        const fs::path folder = newFolder("guardada");
        fs::create_directories(folderMemory().parent_path());
        std::ofstream(folderMemory(), std::ios::binary)
            << "lixo\r\n=sem-tipo\r\nsql=relativa/pasta\r\ndat=" << folder.string() << "\r\n";
        QCOMPARE(rememberedFolder(folderMemory(), "dat"), folder);
        QCOMPARE(rememberedFolder(folderMemory(), "sql"), fs::path());
        QCOMPARE(rememberedFolder(folderMemory(), "xtr"), fs::path());
        // A name that would break the file's lines is not kept; the other kinds stay.
        rememberFolder(folderMemory(), "txt", folder / "a\nb");
        rememberFolder(folderMemory(), "xtr", folder);
        QCOMPARE(rememberedFolder(folderMemory(), "xtr"), folder);
        QCOMPARE(rememberedFolder(folderMemory(), "dat"), folder);
        QCOMPARE(rememberedFolder(folderMemory(), "txt"), fs::path());
    }

    void titleAndAboutBoxNameTheRelease() {
        ScriptedInteraction interaction;
        TFrameForm frame(interaction, fs::path());
        const QString release = QStringLiteral("Viewer V") + fromView(common::kVersion) +
                                QStringLiteral(" - ") + fromView(common::kReleaseDate);
        QCOMPARE(frame.windowTitle(), QStringLiteral("Vellumark - ") + release);

        // The about box sits under Help as well as under Info, which shows only with COMANDO.DAT.
        QMenu* help = nullptr;
        for (QAction* entry : frame.menuBar()->actions())
            if (entry->text() == QStringLiteral("Help")) help = entry->menu();
        QVERIFY(help);
        QVERIFY(help->actions().contains(frame.actions().help));
        QVERIFY(help->actions().contains(frame.actions().helpSobre));
        QCOMPARE(frame.actions().helpSobre->text(), QStringLiteral("Sobre o Vellumark"));
        frame.actions().helpSobre->trigger();
        QCOMPARE(interaction.modalTitles, QStringList({QStringLiteral("Vellumark")}));
        auto* about = frame.findChild<TSobreForm*>();
        QVERIFY(about);
        QStringList lines;
        for (QLabel* label : about->findChildren<QLabel*>()) lines.append(label->text());
        QVERIFY2(lines.contains(QStringLiteral("Vellumark - ERM (Enterprise Report Management)")),
                 qPrintable(lines.join('|')));
        QVERIFY2(lines.contains(release), qPrintable(lines.join('|')));
    }

    void helpOpensTheFirstHelpThereIsOrSaysWhereItLooked() {
        // Run from the build folder: the source tree's pages.
        {
            ScriptedInteraction interaction;
            TFrameForm frame(interaction, QCoreApplication::applicationDirPath().toStdString());
            frame.actions().help->trigger();
            QCOMPARE(interaction.opened.size(), 1);
            QVERIFY(interaction.opened.front().endsWith(QStringLiteral("docs/help/index.html")));
        }
        // Installed: the help beside the program's share folder; a CHM beside the program first.
        const fs::path prefix = newFolder("prefixo");
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share" / "vellumark" / "help");
        touch(prefix / "share" / "vellumark" / "help" / "index.html");
        {
            ScriptedInteraction interaction;
            TFrameForm frame(interaction, prefix / "bin");
            frame.actions().help->trigger();
            touch(prefix / "bin" / "vellumark.chm");
            frame.actions().help->trigger();
            QCOMPARE(interaction.opened,
                     QStringList({text(prefix / "share" / "vellumark" / "help" / "index.html"),
                                  text(prefix / "bin" / "vellumark.chm")}));
        }
        // Nothing there: the message names every file looked for.
        const fs::path bare = newFolder("sem-ajuda") / "bin";
        fs::create_directories(bare);
        ScriptedInteraction interaction;
        TFrameForm frame(interaction, bare);
        const std::size_t before = interaction.messages.size();
        frame.actions().help->trigger();
        QVERIFY(interaction.opened.isEmpty());
        QCOMPARE(interaction.messages.size(), before + 1);
        QCOMPARE(interaction.messages.back(),
                 "Ajuda não encontrada. Procurada em:\n" + (bare / "VELLUMARK.CHM").string() +
                     "\n" + (bare.parent_path() / "share/vellumark/help/index.html").string());
    }
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::IdentityTest)
#include "identity_test.moc"
