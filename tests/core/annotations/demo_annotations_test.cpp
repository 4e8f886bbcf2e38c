// The demo rows: what the demo user sees on page 1 of the sales report, once.
#include <gtest/gtest.h>

#include "core/annotations/annotation_repository.h"
#include "core/annotations/demo_annotations.h"
#include "core/annotations/page_check.h"
#include "tests/core/catalog/catalogue_fixture.h"

namespace vellumark::annotations {
namespace {

using catalog::testing::CatalogueDatabases;
using catalog::testing::TestBackend;

// Adds the demo rows twice to one SQLite catalogue, then checks page 1 as OPERADOR: exactly one
// public note and one undamaged drawing must show, so the second call must add nothing this user
// can see.
TEST(DemoAnnotations, DemoUserSeesThePublicNoteAndTheDrawingOnce) {
    CatalogueDatabases db(TestBackend::kSqlite);
    const auto sales =
        catalog::testing::writeReport(db.root() / "archive" / "VENDAS", "VENDAS01",
                                      catalog::testing::checkedDefinition("vendas", 1, 10, 0), 2);
    catalog::DatabaseConnection connection(
        catalog::kCatalogueDataLink, catalog::DataLinkFolders::standard(db.programDirectory()));
    ASSERT_TRUE(addDemoAnnotations(connection, sales).ok());
    ASSERT_TRUE(addDemoAnnotations(connection, sales).ok());

    // The repository is opened for OPERADOR, so checkPage sees only the notes and drawings that
    // user is shown.
    AnnotationRepository demoUser(connection, "OPERADOR");
    PageCheck check = checkPage(demoUser, {{"VENDAS", "VENDAS01.DAT"}, 1});
    EXPECT_FALSE(check.failure);
    ASSERT_EQ(check.notes.size(), 1u);
    EXPECT_TRUE(check.notes[0].isPublic());
    ASSERT_EQ(check.drawings.size(), 1u);
    EXPECT_TRUE(check.damaged.empty());
    // ASSERT rather than EXPECT, since firstDrawing is dereferenced on the next line.
    ASSERT_TRUE(check.firstDrawing);
    EXPECT_EQ(check.firstDrawing->transparentColour(), kWhite);
    long long rows = 0;
    // Counted straight from the table, past AnnotationRepository, so notes hidden from OPERADOR
    // count too.
    db.catalogue() << "SELECT COUNT(*) FROM COMENTARIOSTXT", soci::into(rows);
    EXPECT_EQ(rows, 2);  // the other user's private note is there, unseen
}

}  // namespace
}  // namespace vellumark::annotations
