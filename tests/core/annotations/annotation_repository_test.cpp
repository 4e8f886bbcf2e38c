// Notes and drawings in a real catalogue database (SQLite file, the private PostgreSQL server
// scripts/test starts, and that SQLite file through a real ODBC driver): who sees what, in which
// order, who may delete, several writers at once, and a database that goes away between two
// page checks.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "core/annotations/annotation_repository.h"
#include "core/annotations/note_text.h"
#include "core/annotations/page_check.h"
#include "core/annotations/stored_drawing.h"
#include "tests/core/catalog/catalogue_fixture.h"

namespace vellumark::annotations {
namespace {

using catalog::testing::CatalogueDatabases;
using catalog::testing::TestBackend;

// Two users: each test checks what one sees of the rows the other writes.
const std::string kMe = "MARIA";
const std::string kOther = "JOAO";
// Page 3 of VENDAS01.DAT under code VENDAS. The code is part of the report key, so the same file
// under ESTOQUE is a different report.
const PageKey kPage{{"VENDAS", "VENDAS01.DAT"}, 3};

// The catalogue as the viewer reaches it.
enum class Reached { kSqlite, kPostgresql, kOdbcSqlite };

// Gives each parameter a readable test name. The final return is reached only for a value outside
// the enum.
std::string reachedName(const ::testing::TestParamInfo<Reached>& info) {
    switch (info.param) {
        case Reached::kSqlite:
            return "SQLite";
        case Reached::kPostgresql:
            return "PostgreSQL";
        case Reached::kOdbcSqlite:
            return "OdbcSQLite";
    }
    return "";
}

// Debian's SQLite ODBC driver (scripts/install-deps installs it).
std::optional<std::filesystem::path> sqliteOdbcDriver() {
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                               "/usr/lib/odbc", "/usr/lib64"}) {
        const std::filesystem::path driver = std::filesystem::path(folder) / "libsqlite3odbc.so";
        if (std::filesystem::exists(driver)) return driver;
    }
    return std::nullopt;
}

class AnnotationRepositoryTest : public ::testing::TestWithParam<Reached> {
  protected:
    // The ODBC variant uses the SQLite backend and then rewrites the data link. The connection is
    // created last, so it reads the link as rewritten.
    void SetUp() override {
        if (GetParam() == Reached::kPostgresql && !catalog::testing::postgresqlAvailable()) {
            GTEST_SKIP() << "PostgreSQL is started by scripts/test";
        }
        db = std::make_unique<CatalogueDatabases>(
            GetParam() == Reached::kPostgresql ? TestBackend::kPostgresql : TestBackend::kSqlite);
        if (GetParam() == Reached::kOdbcSqlite) reachThroughOdbc();
        connection = std::make_unique<catalog::DatabaseConnection>(
            catalog::kCatalogueDataLink,
            catalog::DataLinkFolders::standard(db->programDirectory()));
    }

    // The data link file names the same SQLite file through the ODBC driver, registered in a
    // driver list of the test's own (ODBCSYSINI), as an installation registers it in its own.
    void reachThroughOdbc() {
        auto driver = sqliteOdbcDriver();
        ASSERT_TRUE(driver) << "libsqliteodbc is installed by scripts/install-deps";
        const std::filesystem::path odbc = db->root() / "odbc";
        std::filesystem::create_directories(odbc);
        std::ofstream(odbc / "odbcinst.ini")
            << "[VellumarkSQLite3]\nDriver=" << driver->string() << "\n";
        std::ofstream(odbc / "odbc.ini");
        setenv("ODBCSYSINI", odbc.c_str(), 1);
        setenv("ODBCINI", (odbc / "odbc.ini").c_str(), 1);
        // The link is truncated and rewritten. It goes through MSDASQL to the VellumarkSQLite3
        // driver declared above, on the same catalog.db the SQLite variant opens directly.
        std::ofstream(db->programDirectory() / catalog::kCatalogueDataLink, std::ios::trunc)
            << "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
            << "Provider=MSDASQL;Driver=VellumarkSQLite3;Database="
            << (db->programDirectory() / "catalog.db").string() << ";Timeout=30000\r\n";
    }

    // Every repository shares the fixture's one connection; only the user differs.
    AnnotationRepository as(const std::string& user) { return {*connection, user}; }

    // Adds one note and returns its id. On failure it records a test failure with the message and
    // returns -1.
    std::int64_t note(const std::string& user, bool isPublic, const std::string& text,
                      const PageKey& page = kPage) {
        auto id = as(user).addNote(page, isPublic, text);
        EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error().message);
        return id.ok() ? *id : -1;
    }

    // Texts of the notes the user can see on the report. The default is page 3, and nullopt asks
    // for every page. On failure it records a test failure and returns an empty list.
    std::vector<std::string> textsSeenBy(const std::string& user,
                                         std::optional<std::int32_t> page = kPage.page) {
        std::vector<std::string> texts;
        auto notes = as(user).visibleNotes(kPage.report, page);
        EXPECT_TRUE(notes.ok()) << (notes.ok() ? "" : notes.error().message);
        if (notes) {
            for (const TextNote& n : *notes) texts.push_back(n.text);
        }
        return texts;
    }

    // The database goes away under the open connection: the PostgreSQL database is dropped
    // (its sessions are ended); from the SQLite file, kept open in write-ahead mode, another
    // program drops the annotation tables.
    void loseDatabase() {
        if (GetParam() == Reached::kPostgresql) {
            db->dropCatalogue();
            return;
        }
        db->catalogue() << "DROP TABLE COMENTARIOSTXT";
        db->catalogue() << "DROP TABLE COMENTARIOSBIN";
    }

    std::unique_ptr<CatalogueDatabases> db;
    std::unique_ptr<catalog::DatabaseConnection> connection;
};

// Of the seven rows, MARIA sees on page 3 only the public rows of others plus her own rows. JOAO's
// private row is hidden from her, and other pages, reports and codes are left out.
TEST_P(AnnotationRepositoryTest, UsersSeeTheirOwnRowsAndPublicRowsInInsertionOrder) {
    note(kOther, true, "pública de outro");
    note(kOther, false, "privada de outro");
    note(kMe, false, "minha privada");
    note(kMe, true, "minha pública");
    note(kMe, true, "outra página", {kPage.report, 4});
    note(kMe, true, "outro relatório", {{"VENDAS", "VENDAS02.DAT"}, 3});
    note(kMe, true, "outro código", {{"ESTOQUE", "VENDAS01.DAT"}, 3});

    EXPECT_EQ(textsSeenBy(kMe),
              (std::vector<std::string>{"pública de outro", "minha privada", "minha pública"}));
    EXPECT_EQ(textsSeenBy(kOther),
              (std::vector<std::string>{"pública de outro", "privada de outro", "minha pública"}));
    // With no page, page 4 of the same report joins the list. The rows of the other report and of
    // the other code still do not.
    EXPECT_EQ(textsSeenBy(kMe, std::nullopt),
              (std::vector<std::string>{"pública de outro", "minha privada", "minha pública",
                                        "outra página"}));

    auto notes = as(kMe).visibleNotes(kPage.report, kPage.page);
    ASSERT_TRUE(notes.ok());
    ASSERT_EQ(notes->size(), 3u);
    // Rising ids give insertion order, which is the order the lists above are compared in.
    EXPECT_LT((*notes)[0].id, (*notes)[1].id);
    EXPECT_LT((*notes)[1].id, (*notes)[2].id);
    EXPECT_EQ((*notes)[0].user, kOther);
    EXPECT_TRUE((*notes)[0].isPublic());
    EXPECT_FALSE((*notes)[1].isPublic());
    EXPECT_EQ((*notes)[2].page, 3);
}

TEST_P(AnnotationRepositoryTest, TextOutsideWindows1252AndLongTextComeBackWhole) {
    // Euro sign, dash, check mark, CJK characters and an emoji, none of them in Windows-1252, plus
    // CRLF breaks and a backslash.
    const std::string unicode = "Conferir € — ✓ 中文 😀\r\nsegunda linha\r\nterceira\\fim";
    std::string longText;
    // Each of the 19,000 entries from 1000 on takes at least 11 characters, so the note is over
    // 209,000 characters long.
    for (int i = 0; i < 20000; ++i) longText += "linha " + std::to_string(i) + " ";
    note(kMe, true, unicode);
    note(kMe, true, longText);
    EXPECT_EQ(textsSeenBy(kMe), (std::vector<std::string>{unicode, longText}));
}

TEST_P(AnnotationRepositoryTest, NotesAreStoredWithCrLfLineBreaks) {
    // LF, CRLF and a lone CR are all stored as CRLF, and the two trailing line breaks are kept.
    note(kMe, true, "um\ndois\r\ntrês\rquatro\n\n");
    EXPECT_EQ(textsSeenBy(kMe), std::vector<std::string>{"um\r\ndois\r\ntrês\r\nquatro\r\n\r\n"});
    // What the memo gives back for the stored note (line breaks as LF alone) is that note.
    const std::string stored = textsSeenBy(kMe).front();
    // The LF-only form of the stored text matches it. Dropping a trailing break or turning a break
    // into a space does not.
    EXPECT_TRUE(sameNoteAsStored("um\ndois\ntrês\nquatro\n\n", stored));
    EXPECT_FALSE(sameNoteAsStored("um\ndois\ntrês\nquatro\n", stored));
    EXPECT_FALSE(sameNoteAsStored("um dois\ntrês\nquatro\n\n", stored));
}

TEST_P(AnnotationRepositoryTest, DeletingFollowsTheWindowsRule) {
    const std::int64_t othersPublic = note(kOther, true, "pública de outro");
    const std::int64_t othersPrivate = note(kOther, false, "privada de outro");
    const std::int64_t mine = note(kMe, false, "minha");
    AnnotationRepository me = as(kMe);

    // Another report's row with the same id is out of reach through this report.
    auto wrongReport = me.deleteNote({"VENDAS", "OUTRO.DAT"}, mine);
    ASSERT_FALSE(wrongReport.ok());
    EXPECT_EQ(wrongReport.error().code, common::ErrorCode::kRefused);
    // A private row of someone else cannot be shown, so it cannot be deleted either.
    auto hidden = me.deleteNote(kPage.report, othersPrivate);
    ASSERT_FALSE(hidden.ok());
    EXPECT_EQ(hidden.error().code, common::ErrorCode::kRefused);
    // An id with no row fails too; only the failure is checked, not its code.
    EXPECT_FALSE(me.deleteNote(kPage.report, 999999).ok());

    // Another user's public note may be deleted; a second delete of the same note fails because
    // the row is gone.
    EXPECT_TRUE(me.deleteNote(kPage.report, othersPublic).ok());
    EXPECT_TRUE(me.deleteNote(kPage.report, mine).ok());
    EXPECT_FALSE(me.deleteNote(kPage.report, mine).ok());
    EXPECT_TRUE(textsSeenBy(kMe).empty());
    // Only JOAO's private note is left, and only JOAO sees it.
    EXPECT_EQ(textsSeenBy(kOther), std::vector<std::string>{"privada de outro"});
}

TEST_P(AnnotationRepositoryTest, DrawingsKeepEveryByteAndTheSameRules) {
    Bitmap picture = Bitmap::white(40, 30);
    // A white 40 by 30 image with row y = 10 painted 0xFF0000, so a round trip has a line to keep.
    for (int x = 0; x < 40; ++x) picture.at(x, 10) = 0xFF0000;
    auto stored = compressDrawing(picture);
    ASSERT_TRUE(stored.ok());
    // Zero bytes and every other byte value, as a damaged row might hold.
    std::string allBytes;
    // 512 values wrap the char range twice, including zero bytes, so any byte lost or translated
    // in storage would show.
    for (int i = 0; i < 512; ++i) allBytes.push_back(static_cast<char>(i));

    auto first = as(kOther).addDrawing(kPage, true, *stored);
    auto second = as(kMe).addDrawing(kPage, false, allBytes);
    auto hidden = as(kOther).addDrawing(kPage, false, *stored);
    ASSERT_TRUE(first.ok() && second.ok() && hidden.ok())
        << (first.ok() ? "" : first.error().message);

    auto drawings = as(kMe).visibleDrawings(kPage.report, kPage.page);
    ASSERT_TRUE(drawings.ok()) << drawings.error().message;
    // Two drawings are visible: JOAO's public one and MARIA's private one. JOAO's private drawing
    // (hidden) is left out.
    ASSERT_EQ(drawings->size(), 2u);
    EXPECT_EQ((*drawings)[0].id, *first);
    EXPECT_EQ((*drawings)[0].bytes, *stored);
    EXPECT_EQ((*drawings)[1].bytes, allBytes);
    // The public drawing's bytes decode back to the same pixels.
    EXPECT_EQ(decodeStoredDrawing((*drawings)[0].bytes)->pixels, picture.pixels);

    // A drawing that MARIA cannot see cannot be deleted by her, while JOAO's public one can.
    EXPECT_FALSE(as(kMe).deleteDrawing(kPage.report, *hidden).ok());
    EXPECT_TRUE(as(kMe).deleteDrawing(kPage.report, *first).ok());
    EXPECT_EQ(as(kMe).visibleDrawings(kPage.report, kPage.page)->size(), 1u);
}

TEST_P(AnnotationRepositoryTest, PageCheckCountsAndLeavesDamagedDrawingsOut) {
    AnnotationRepository me = as(kMe);
    PageCheck empty = checkPage(me, kPage);
    EXPECT_FALSE(empty.failure);
    EXPECT_FALSE(empty.hasDrawings() || empty.hasNotes());
    // counter gives the text "N de M".
    EXPECT_EQ(PageCheck::counter(0, 0), "0 de 0");

    Bitmap picture = Bitmap::white(8, 8);
    picture.at(1, 1) = 0x00FF00;
    auto stored = compressDrawing(picture);
    ASSERT_TRUE(stored.ok());
    // The garbage and empty blobs are stored without error; only decoding them fails.
    auto garbage = me.addDrawing(kPage, true, "not a drawing");
    auto emptyBlob = me.addDrawing(kPage, true, "");
    auto good = me.addDrawing(kPage, true, *stored);
    ASSERT_TRUE(garbage.ok() && emptyBlob.ok() && good.ok());
    note(kMe, true, "primeira");
    note(kOther, true, "segunda");

    PageCheck check = checkPage(me, kPage);
    EXPECT_FALSE(check.failure);
    // Only the drawing that decodes is listed, and it becomes firstDrawing. The two others are
    // listed as damaged, in insertion order.
    ASSERT_EQ(check.drawings.size(), 1u);
    EXPECT_EQ(check.drawings[0].id, *good);
    ASSERT_TRUE(check.firstDrawing);
    EXPECT_EQ(check.firstDrawing->pixels, picture.pixels);
    ASSERT_EQ(check.damaged.size(), 2u);
    EXPECT_EQ(check.damaged[0].id, *garbage);
    EXPECT_EQ(check.damaged[1].id, *emptyBlob);
    // The message for a damaged drawing includes its id.
    EXPECT_NE(damagedDrawingMessage(check.damaged[0]).find(std::to_string(*garbage)),
              std::string::npos);
    ASSERT_EQ(check.notes.size(), 2u);
    EXPECT_EQ(check.notes[0].text, "primeira");
    EXPECT_EQ(PageCheck::counter(1, check.notes.size()), "1 de 2");
}

TEST_P(AnnotationRepositoryTest, DatabaseGoneBetweenTwoChecksEndsTheCheckAndFailsTheSave) {
    AnnotationRepository me = as(kMe);
    note(kMe, true, "antes");
    ASSERT_TRUE(checkPage(me, kPage).hasNotes());

    // After this, the repository's open connection faces a database without the annotation tables,
    // or with no database at all.
    loseDatabase();
    PageCheck check = checkPage(me, kPage);
    ASSERT_TRUE(check.failure);
    EXPECT_EQ(check.failure->code, common::ErrorCode::kUnavailable);
    EXPECT_FALSE(check.hasDrawings() || check.hasNotes());
    // The save fails the same way as the check, with kUnavailable and a non-empty message.
    auto saved = me.addNote(kPage, true, "depois");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, common::ErrorCode::kUnavailable);
    EXPECT_FALSE(saved.error().message.empty());
    // Nothing is left half-open: asking again fails the same way.
    EXPECT_TRUE(checkPage(me, kPage).failure);
}

// Two forked processes each add 40 public notes to the same page at the same time; none may be
// lost.
TEST_P(AnnotationRepositoryTest, TwoProcessesAddingToOnePageAtOnceKeepEveryNote) {
    constexpr int kPerWriter = 40;
    std::vector<pid_t> writers;
    for (const std::string& user : {kMe, kOther}) {
        pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            // Each writer has its own connection, as two viewers on two desks do.
            catalog::DatabaseConnection own(
                catalog::kCatalogueDataLink,
                catalog::DataLinkFolders::standard(db->programDirectory()));
            AnnotationRepository repository(own, user);
            int failures = 0;
            for (int i = 0; i < kPerWriter; ++i) {
                // An add counts as failed when its result converts to false.
                if (!repository.addNote(kPage, true, user + " " + std::to_string(i))) ++failures;
            }
            own.close();
            // _exit ends the child without running atexit handlers or static destructors, so the
            // test process's copied state is not cleaned up in the child. The child exits 1 if any
            // add failed.
            _exit(failures == 0 ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Both writers must have exited normally, with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> seen = textsSeenBy(kMe);
    // 80 notes in total, so no write was lost or doubled.
    ASSERT_EQ(seen.size(), 2u * kPerWriter);
    // Each writer's notes keep their own order within the interleaving.
    for (const std::string& user : {kMe, kOther}) {
        int next = 0;
        for (const std::string& text : seen) {
            if (text.starts_with(user + " ")) {
                EXPECT_EQ(text, user + " " + std::to_string(next++));
            }
        }
        EXPECT_EQ(next, kPerWriter);
    }
}

// Each test runs once per way of reaching the catalogue. The PostgreSQL runs are skipped when its
// server is not available.
INSTANTIATE_TEST_SUITE_P(Backends, AnnotationRepositoryTest,
                         ::testing::Values(Reached::kSqlite, Reached::kPostgresql,
                                           Reached::kOdbcSqlite),
                         reachedName);

}  // namespace
}  // namespace vellumark::annotations
