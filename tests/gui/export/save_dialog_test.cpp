// The viewer's own save dialog in front of the export and the extractor: what it proposes, and
// that the program's existing-file question is the only one the person is asked.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/common/private_directory.h"
#include "core/export/export_engine.h"
#include "core/store/store_session.h"
#include "gui/export/t_frm_descom.h"
#include "gui/export/t_frm_extract.h"
#include "tests/gui/dialog_control.h"
#include "tests/gui/report_fixtures.h"
#include "tests/gui/scripted_interaction.h"

namespace vellumark::gui {
namespace {

namespace fs = std::filesystem;

// Answers the real file dialog: notes the name it proposes, types `answer` and accepts. Any
// other modal box is noted and refused; the file dialog is then cancelled.
class DialogAnswerer : public QObject {
  public:
    // The timer polls every 20 ms because the button click blocks inside the dialog's own modal
    // loop until something closes it.
    explicit DialogAnswerer(QString answer) : answer_(std::move(answer)) {
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(20);
    }

    QString proposed;
    QStringList boxes;

  private:
    // Each message box is noted once and refused; each file dialog is answered once. A file dialog
    // still up after a box was refused is cancelled, so the test ends and fails on `boxes` instead
    // of hanging.
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->isVisible() && !noted_.contains(box)) {
                noted_.append(box);
                boxes.append(box->text());
                // Queued, so the box closes from the event loop after look() returns.
                QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (!dialog->isVisible() || answered_.contains(dialog)) {
                if (!boxes.isEmpty()) QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            answered_.append(dialog);
            // The name part of the dialog's first selected file, the name it proposed before the
            // answer replaces it.
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(answer_);
            // Accepting may show a box of its own, which this timer must still see.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    }

    QString answer_;
    QTimer timer_;
    // These lists keep a box or dialog that stays active over several ticks from being handled
    // twice; they are only compared, never dereferenced.
    QList<QObject*> noted_;
    QList<QObject*> answered_;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name the export would propose at this moment, taken before and after the click to bracket
// the one proposed.
std::string nowName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return exporting::defaultExportName(local);
}

}  // namespace

class SaveDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Folder, session, report and interaction are created in this order, each later one built from
    // the ones before.
    void init() {
        folder.emplace(common::PrivateDirectory::create().value());
        session.emplace(store::StoreSession::create(folder->path()).value());
        fs::path report = archiveReport(folder->path(), "REL", numberedPages(3, 2));
        document.emplace(store::ReportDocument::open(report, *session).value());
        interaction = std::make_unique<ScriptedInteraction>();
    }

    // Released in the reverse order of init.
    void cleanup() {
        interaction.reset();
        document.reset();
        session.reset();
        folder.reset();
    }

    // The export proposes the time as the name and asks its own question about a file that
    // exists: replace or append for a text file, go on or not for the other targets.
    void exportAsksItsOwnQuestionOnly() {
        struct Case {
            const char* file;
            const char* button;
            const char* question;
            const char* written;  // after "ANTES\r\n"; null when the export stopped
        };
        // A text file that exists gets the replace-or-append question and the export is added
        // after "ANTES\r\n"; a PDF gets the go-on question, and the file staying "ANTES\r\n" shows
        // the export stopped.
        const std::vector<Case> cases = {
            {"saida.txt", "ButtonArquivo", exporting::kReplaceOrAppendQuestion.data(),
             "PAGINA 2 LINHA 1"},
            {"saida.pdf", "ButtonPdf", "Arquivo já Existe, Continua?", nullptr},
        };
        for (const Case& c : cases) {
            interaction->messages.clear();
            const fs::path existing = folder->path() / c.file;
            // Written beforehand so the chosen file already exists and the export's own question
            // comes up.
            std::ofstream(existing, std::ios::binary) << "ANTES\r\n";
            TFrmDescom dialog(ExportDialogContext{*interaction,
                                                  [this]() -> std::optional<ExportSource> {
                                                      ExportSource source;
                                                      source.document = &*document;
                                                      // The export reads page 2 as the current page, which
                                                      // is why the text case expects "PAGINA 2 LINHA 1".
                                                      source.currentPage = 2;
                                                      source.workDirectory =
                                                          session->workDirectory();
                                                      return source;
                                                  },
                                                  [](const fs::path&) { return true; }});
            const std::string before = nowName();
            DialogAnswerer answerer(QString::fromStdString(existing.string()));
            QTest::mouseClick(control<QPushButton>(dialog, c.button), Qt::LeftButton);
            const std::string after = nowName();

            // An empty list proves the file dialog asked no overwrite question of its own.
            QVERIFY2(answerer.boxes.isEmpty(), qPrintable(answerer.boxes.join(" | ")));
            const std::string proposed = answerer.proposed.toStdString();
            // Fourteen characters, and lying between the names taken before and after the click in
            // string order, which shows the proposal is the time of the click.
            QVERIFY2(proposed.size() == 14 && proposed >= before && proposed <= after,
                     proposed.c_str());
            QVERIFY(std::find(interaction->messages.begin(), interaction->messages.end(),
                              std::string(c.question)) != interaction->messages.end());
            const std::string text = slurp(existing);
            if (c.written == nullptr) {
                QCOMPARE(text, std::string("ANTES\r\n"));
            } else {
                QVERIFY(text.starts_with(std::string("ANTES\r\n") + c.written));
            }
        }
    }

    void extractorAsksItsOwnQuestionOnly() {
        const fs::path existing = folder->path() / "extraido.txt";
        std::ofstream(existing, std::ios::binary) << "ANTES\r\n";
        TFrmExtract window(
            {.interaction = *interaction, .source = [this]() -> std::optional<ExtractSource> {
                 ExtractSource source;
                 source.document = &*document;
                 return source;
             }});
        control<QLineEdit>(window, "Edit1")->setText("1");
        control<QLineEdit>(window, "Edit2")->setText("*");
        control<QLineEdit>(window, "Edit3")->setText("1");
        control<QLineEdit>(window, "Edit4")->setText("*");
        // Ten cells for columns 1 to 10 of grid row 1.
        const char* field[] = {"TEXTO", "1", "*", "16", "0", "1", "N", "C", "", ""};
        for (int column = 1; column <= 10; ++column) {
            window.setCell(*control<QTableWidget>(window, "StringGrid3"), 1, column,
                           field[column - 1]);
        }
        DialogAnswerer answerer(QString::fromStdString(existing.string()));
        QTest::mouseClick(control<QPushButton>(window, "ExecutarButton"), Qt::LeftButton);

        QVERIFY2(answerer.boxes.isEmpty(), qPrintable(answerer.boxes.join(" | ")));
        QVERIFY(!interaction->messages.empty());
        // The first message must be the same replace-or-append question the export asks, and the
        // extraction is then written after "ANTES\r\n".
        QCOMPARE(interaction->messages.front(), std::string(exporting::kReplaceOrAppendQuestion));
        QVERIFY(slurp(existing).starts_with("ANTES\r\nPAGINA 1 LINHA 1"));
    }

  private:
    std::optional<common::PrivateDirectory> folder;
    std::optional<store::StoreSession> session;
    std::optional<store::ReportDocument> document;
    std::unique_ptr<ScriptedInteraction> interaction;
};

}  // namespace vellumark::gui

QTEST_MAIN(vellumark::gui::SaveDialogTest)
#include "save_dialog_test.moc"
