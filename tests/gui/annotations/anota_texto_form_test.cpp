// The text annotation window over a real SQLite catalogue: counters, saving, browsing,
// deleting, the page-leave prompt and a database that goes away.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <fstream>
#include <memory>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "core/annotations/annotation_messages.h"
#include "core/annotations/page_check.h"
#include "core/catalog/schema.h"
#include "core/common/private_directory.h"
#include "gui/annotations/anota_texto_form.h"
#include "tests/gui/annotations/annotation_catalogue.h"
#include "tests/gui/dialog_control.h"

namespace vellumark::gui {

namespace {

// Types `text` into `widget` as one key press carrying it (keyClicks takes Latin-1 only).
void type(QWidget& widget, const QString& text) {
    // Carrying the whole string in one key event lets characters outside Latin-1 reach the editor.
    // Key_unknown keeps the widget from treating the event as a special key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

// Report key and page 2, used both for the form's page and for reading notes back from the
// database.
const annotations::PageKey kPage{{"VENDAS", "VENDAS01.DAT"}, 2};

// A catalogue with the annotation tables, the window over it and a report window stand-in
// that re-renders the page: clears the typing flag and runs the page check.
struct Fixture : AnnotationCatalogue {
    Fixture() {
        form.setPage(kPage);
        // Saves and deletes ask for a re-render, which the lambda runs at once, so counter and
        // memo are current after each click.
        QObject::connect(&form, &TAnotaTextoForm::pageRenderRequested, [this] { render(); });
    }

    void render() {
        // Clearing the typing flag before loading means notes shown by a re-render do not count as
        // typed. The test at the end of the save below expects the flag off again.
        form.clearTyping();
        form.loadNotes(annotations::checkPage(me, kPage).notes);
    }
    // A repository for any user on the same connection, used to add notes as another user or to
    // read what that user sees.
    annotations::AnnotationRepository as(const std::string& user) { return {connection, user}; }
    // Counts only what MARIA can see, so another user's private note is not included.
    std::size_t rows() { return as("MARIA").visibleNotes(kPage.report, kPage.page)->size(); }
    QString counter() const { return control<QLabel>(form, "Label1")->text(); }
    QString memo() const { return control<QPlainTextEdit>(form, "Memo1")->toPlainText(); }

    annotations::AnnotationRepository me{connection, "MARIA"};
    AnsweringInteraction ui;
    TAnotaTextoForm form{me, ui};
};

}  // namespace

class AnotaTextoFormTest : public QObject {
    Q_OBJECT
  private slots:
    void pageWithoutNotesSavesNothingAndRefusesDelete() {
        Fixture f;
        f.render();
        QCOMPARE(f.form.windowTitle(), QStringLiteral("Anotações de Texto"));
        QCOMPARE(f.counter(), QStringLiteral("0 de 0"));
        QVERIFY(control<QRadioButton>(f.form, "PublicaRadioButton")->isChecked());
        // An empty memo on an empty page saves nothing and shows no message. Deleting reports an
        // error.
        control<QPushButton>(f.form, "SalvarButton")->click();
        QVERIFY(f.ui.messages.empty());
        control<QPushButton>(f.form, "ExcluirButton")->click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kNoteDeleteError});
        QCOMPARE(f.rows(), std::size_t{0});
    }

    void savingBrowsingAndDeletingKeepCounterAndMemoTogether() {
        Fixture f;
        QVERIFY(f.as("JOAO").addNote(kPage, true, "pública do João").ok());
        QVERIFY(f.as("JOAO").addNote(kPage, false, "privada do João").ok());
        f.render();
        // JOAO's private note is hidden from MARIA, so only his public one is counted and shown.
        QCOMPARE(f.counter(), QStringLiteral("1 de 1"));
        QCOMPARE(f.memo(), QStringLiteral("pública do João"));

        // Saving the note shown unchanged stores nothing; edited, it becomes a second note.
        control<QPushButton>(f.form, "SalvarButton")->click();
        // Saving the note shown, unchanged, neither stores nor reports anything.
        QVERIFY(f.ui.messages.empty());
        // Selecting all first makes the typed text replace the memo, and typing sets the typed
        // flag.
        control<QPlainTextEdit>(f.form, "Memo1")->selectAll();
        type(*control<QPlainTextEdit>(f.form, "Memo1"), QStringLiteral("conferir € ✓ 中文"));
        QVERIFY(f.form.FezAnotacoesDeTexto());
        control<QRadioButton>(f.form, "PrivadaRadioButton")->setChecked(true);
        // The edited text is stored as a new private note. The re-render shows it second, and the
        // typed flag is cleared.
        control<QPushButton>(f.form, "SalvarButton")->click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kNoteSaved});
        QCOMPARE(f.counter(), QStringLiteral("2 de 2"));
        QCOMPARE(f.memo(), QStringLiteral("conferir € ✓ 中文"));
        QVERIFY(control<QRadioButton>(f.form, "PrivadaRadioButton")->isChecked());
        QVERIFY(!f.form.FezAnotacoesDeTexto());
        QCOMPARE(f.rows(), std::size_t{2});  // the first note stays as it was

        control<QScrollBar>(f.form, "ScrollBar1")
            ->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // Stepping back shows JOAO's public note with its public choice.
        QCOMPARE(f.counter(), QStringLiteral("1 de 2"));
        QCOMPARE(f.memo(), QStringLiteral("pública do João"));
        QVERIFY(control<QRadioButton>(f.form, "PublicaRadioButton")->isChecked());
        control<QScrollBar>(f.form, "ScrollBar1")->setValue(2);
        QCOMPARE(f.counter(), QStringLiteral("2 de 2"));

        // Deleting the second leaves the first; another user's public note may be deleted.
        control<QPushButton>(f.form, "ExcluirButton")->click();
        // MARIA's own private note, shown second, is deleted first.
        QCOMPARE(f.ui.messages.back(), std::string(annotations::kNoteDeleted));
        QCOMPARE(f.counter(), QStringLiteral("1 de 1"));
        // MARIA may delete JOAO's public note, leaving "0 de 0".
        control<QPushButton>(f.form, "ExcluirButton")->click();
        QCOMPARE(f.counter(), QStringLiteral("0 de 0"));
        // JOAO still sees his private note, the only row left.
        QCOMPARE(f.as("JOAO").visibleNotes(kPage.report, kPage.page)->size(), std::size_t{1});
    }

    void aNoteOfSeveralLinesIsStoredWithCrLfAndShownUnchangedIsNotSavedAgain() {
        Fixture f;
        f.render();
        // The line break reaches the editor inside the single key event.
        type(*control<QPlainTextEdit>(f.form, "Memo1"), QStringLiteral("primeira\nsegunda"));
        control<QPushButton>(f.form, "SalvarButton")->click();
        QCOMPARE(f.ui.messages, std::vector<std::string>{annotations::kNoteSaved});
        // Stored with CR LF, while the memo still shows the plain line break.
        QCOMPARE(f.as("MARIA").visibleNotes(kPage.report, kPage.page)->front().text,
                 std::string("primeira\r\nsegunda"));
        QCOMPARE(f.memo(), QStringLiteral("primeira\nsegunda"));
        // Shown again and saved unchanged, also when another program stored it with LF alone.
        control<QPushButton>(f.form, "SalvarButton")->click();
        {
            soci::session other(*soci::factory_sqlite3(),
                                "db=\"" + (f.folder.path() / "catalogo.db").string() + "\"");
            // A row written as another program would, with a bare LF from char(10) and the public
            // flag 'T'.
            other << "INSERT INTO COMENTARIOSTXT (CODUSUARIO, CODREL, PATHREL, FLAGPUBLICO, "
                     "PAGINA, COMENTARIOTXT) VALUES ('JOAO', 'VENDAS', 'VENDAS01.DAT', 'T', 2, "
                     "'a' || char(10) || 'b')";
        }
        f.render();
        // Scroll to JOAO's LF-only note, which is now second.
        control<QScrollBar>(f.form, "ScrollBar1")->setValue(2);
        QCOMPARE(f.memo(), QStringLiteral("a\nb"));
        control<QPushButton>(f.form, "SalvarButton")->click();
        // Only the first save's message and two rows, so neither unchanged save, CR LF or LF
        // alone, stored anything.
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QCOMPARE(f.rows(), std::size_t{2});
    }

    void leavingThePageOffersToSaveOnlyATypedNote() {
        Fixture f;
        f.render();
        QTest::keyClicks(control<QPlainTextEdit>(f.form, "Memo1"), QStringLiteral("a"));
        QTest::keyClick(control<QPlainTextEdit>(f.form, "Memo1"), Qt::Key_Backspace);
        // Typing and erasing back to an empty memo leaves the typed flag off.
        QVERIFY(!f.form.FezAnotacoesDeTexto());
        f.form.offerToSaveBeforeLeaving();
        // Without typed text the prompt is not shown at all.
        QVERIFY(f.ui.messages.empty());

        QTest::keyClicks(control<QPlainTextEdit>(f.form, "Memo1"), QStringLiteral("nota"));
        // With answerYes set, askYesNo returns true, so the form goes on to save.
        f.ui.answerYes = true;
        f.form.offerToSaveBeforeLeaving();
        // The question comes first and the saved notice follows it.
        QCOMPARE(f.ui.messages, (std::vector<std::string>{annotations::kSaveNotesQuestion,
                                                          annotations::kNoteSaved}));
        QCOMPARE(f.rows(), std::size_t{1});
    }

    void databaseGoneHidesNotesAndSaysWhySavingFailed() {
        Fixture f;
        QVERIFY(f.as("MARIA").addNote(kPage, true, "antes").ok());
        f.render();
        QCOMPARE(f.counter(), QStringLiteral("1 de 1"));
        {
            // Another program drops the tables under the open connection.
            soci::session other(*soci::factory_sqlite3(),
                                "db=\"" + (f.folder.path() / "catalogo.db").string() + "\"");
            // The notes table is dropped under the fixture's open connection.
            other << "DROP TABLE COMENTARIOSTXT";
        }
        f.render();
        // After the drop, the page check gives no notes, so the counter reads "0 de 0".
        QCOMPARE(f.counter(), QStringLiteral("0 de 0"));
        QTest::keyClicks(control<QPlainTextEdit>(f.form, "Memo1"), QStringLiteral("depois"));
        control<QPushButton>(f.form, "SalvarButton")->click();
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        const std::string& message = f.ui.messages.front();
        // The message starts with the fixed text and has something appended; only that prefix and
        // a longer length are checked, not the exact detail.
        QVERIFY(message.starts_with(annotations::kNoteSaveError));
        QVERIFY(message.size() > std::string(annotations::kNoteSaveError).size());
        // A failed save leaves the typed text in the memo so it can be saved again.
        QCOMPARE(f.memo(), QStringLiteral("depois"));  // the typed note is not lost
    }
};

}  // namespace vellumark::gui

// QTEST_MAIN provides main, creating the application and running each private slot in turn.
QTEST_MAIN(vellumark::gui::AnotaTextoFormTest)
#include "anota_texto_form_test.moc"
