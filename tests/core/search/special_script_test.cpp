// The special-search script grid and its ".pes" file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/common/private_directory.h"
#include "core/search/special_script.h"

namespace vellumark::search {
namespace {

// dimension accepts 1 to 99 in the index box and 1 to 9999 in the file box; each bad value here
// ("150", "0", "x", "-3", "100", "10000") is put back to "1". The grid has three fixed columns
// plus one per index, and a heading row plus one per file, so "99" and "9999" give 102 columns and
// 10000 rows.
TEST(SpecialScript, DimensionResetsOutOfRangeBoxesAndPadsLabels) {
    struct Case {
        const char* indices;
        const char* files;
        const char* indicesAfter;
        const char* filesAfter;
        int columns;
        int rows;
        const char* lastHeading;
        const char* lastLabel;
    };
    // Labels are zero-padded to the width of the box's text, not of its value, so "03" is kept as
    // typed and names the third index column "Índice 03".
    for (const Case& c : std::vector<Case>{
             {"1", "12", "1", "12", 4, 13, "Índice 1", "Relatório 12"},
             {"150", "0", "1", "1", 4, 2, "Índice 1", "Relatório 1"},
             {"x", "-3", "1", "1", 4, 2, "Índice 1", "Relatório 1"},
             {"99", "9999", "99", "9999", 102, 10000, "Índice 99", "Relatório 9999"},
             {"100", "10000", "1", "1", 4, 2, "Índice 1", "Relatório 1"},
             {"03", "4", "03", "4", 6, 5, "Índice 03", "Relatório 4"},
         }) {
        SCOPED_TRACE(std::string(c.indices) + " / " + c.files);
        SpecialScript s;
        s.dimension(c.indices, c.files);
        EXPECT_EQ(s.indicesText(), c.indicesAfter);
        EXPECT_EQ(s.filesText(), c.filesAfter);
        EXPECT_EQ(s.columnCount(), c.columns);
        EXPECT_EQ(s.rowCount(), c.rows);
        EXPECT_EQ(s.cell(s.columnCount() - 1, 0), c.lastHeading);
        EXPECT_EQ(s.cell(0, s.rowCount() - 1), c.lastLabel);
    }
    // Twelve files pad the first label to two digits. The heading row names column 1 "Apelido" and
    // column 2 "Dat", and leaves the corner empty.
    SpecialScript s;
    s.dimension("1", "12");
    EXPECT_EQ(s.cell(0, 1), "Relatório 01");
    EXPECT_EQ(s.cell(1, 0), "Apelido");
    EXPECT_EQ(s.cell(2, 0), "Dat");
    EXPECT_EQ(s.cell(0, 0), "");
}

// The default grid has one index and four files: columns 0 to 3 and rows 0 to 4. A setCell at
// column 4 falls outside it and is not kept, and column 0 keeps its label.
TEST(SpecialScript, DimensionKeepsCellsInsideAndDropsCellsOutside) {
    SpecialScript s;
    s.setCell(1, 1, "jan");
    s.setCell(3, 4, "idx");
    s.setCell(0, 1, "label");  // not editable
    s.setCell(4, 1, "outside");
    s.dimension("3", "6");
    EXPECT_EQ(s.cell(1, 1), "jan");
    EXPECT_EQ(s.cell(3, 4), "idx");
    EXPECT_EQ(s.cell(0, 1), "Relatório 1");
    EXPECT_EQ(s.cell(4, 1), "");
    // Redimensioning with the boxes' own text leaves the grid as it is, so cells survive.
    s.dimension(s.indicesText(), s.filesText());  // the boxes as they stand
    EXPECT_EQ(s.cell(3, 4), "idx");
    // Shrinking to two files drops row 4 for good, because growing back leaves it empty. Row 1
    // survives both steps.
    s.dimension("1", "2");
    s.dimension("1", "4");
    EXPECT_EQ(s.cell(3, 4), "");
    EXPECT_EQ(s.cell(1, 1), "jan");
    // clear empties every cell and resets the boxes to the defaults "1" and "4".
    s.clear();
    EXPECT_EQ(s.cell(1, 1), "");
    EXPECT_EQ(s.indicesText(), "1");
    EXPECT_EQ(s.filesText(), "4");
}

// moveRow takes a row's contents out and reinserts them at the target, shifting the rows between.
// Moving row 1 to 3 turns a,b,c,d into b,c,a,d, and moving row 4 to 1 then brings d first.
TEST(SpecialScript, MoveRowShiftsContentsButNotLabels) {
    SpecialScript s;
    for (int r = 1; r <= 4; ++r) s.setCell(1, r, std::string(1, static_cast<char>('a' + r - 1)));
    s.moveRow(1, 3);
    std::vector<std::string> names;
    for (const auto& p : s.periods()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "a", "d"}));
    s.moveRow(4, 1);
    EXPECT_EQ(s.periods().front().name, "d");
    EXPECT_EQ(s.cell(0, 1), "Relatório 1");
}

// trimForSave drops rows without a name, then empty rows and index columns at the end. An empty
// index column before a used one is kept: a path in grid column 4 leaves column 3 empty and gives
// "2". Each cell is written with a trailing tab, and each row ends in CR LF.
TEST(SpecialScript, SaveTrimsEmptyTrailingRowsAndIndexColumns) {
    struct Case {
        int indexColumnWithPath;  // grid column holding the only index path
        const char* expected;
        const char* indicesAfter;
    };
    for (const Case& c : std::vector<Case>{
             {3, "jan\t/a.dat\t/i.dbf\t\r\nfev\t\t\t\r\n", "1"},
             {4, "jan\t/a.dat\t\t/i.dbf\t\r\nfev\t\t\t\t\r\n", "2"},
         }) {
        SpecialScript s;
        s.dimension("3", "4");
        s.setCell(1, 1, "jan");
        s.setCell(2, 1, "/a.dat");
        s.setCell(1, 2, "fev");
        s.setCell(2, 4, "/no-name.dat");  // a row without a name is dropped
        s.setCell(c.indexColumnWithPath, 1, "/i.dbf");
        s.trimForSave();
        EXPECT_EQ(s.filesText(), "2");
        EXPECT_EQ(s.indicesText(), c.indicesAfter);
        EXPECT_EQ(*s.format(), c.expected);
    }
    // Trimming never goes below one row and one index column, so an empty script still writes
    // three empty cells.
    SpecialScript empty;
    empty.trimForSave();
    EXPECT_EQ(*empty.format(), "\t\t\t\r\n");
}

// The tab-terminated cells of the first line fix the columns: five cells mean name, path and three
// indices.
TEST(SpecialScript, OpenTakesColumnsFromTheFirstLine) {
    auto s =
        SpecialScript::parse("a\tA.dat\t1\t2\t3\t\r\nb\tB.dat\t\t\t\t\r\nc\tC.dat\t\t\t9\t\r\n");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->indicesText(), "3");
    EXPECT_EQ(s->filesText(), "3");
    EXPECT_EQ(s->cell(5, 3), "9");
    EXPECT_EQ(s->cell(3, 1), "1");

    // Ragged lines: extra cells beyond the first line's columns are dropped, text after
    // the last tab is ignored, short lines leave cells empty; a lone CR ends a line too.
    auto r = SpecialScript::parse("a\tA.dat\tI\t\rb\tB.dat\tJ\tK\tL\t\nc\tC.dat\ttail");
    ASSERT_TRUE(r.ok());
    // The first line has three cells, which gives one index column. Three lines give three files
    // below the heading row.
    EXPECT_EQ(r->columnCount(), 4);
    EXPECT_EQ(r->rowCount(), 4);
    EXPECT_EQ(r->cell(3, 2), "J");
    EXPECT_EQ(r->cell(2, 3), "C.dat");
    EXPECT_EQ(r->cell(3, 3), "");

    // Windows-1252 text becomes UTF-8 and goes back unchanged.
    auto w = SpecialScript::parse("Mar\xe7o\t/rel/Relat\xf3rio.dat\t\t\r\n");
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w->periods().front().name, "Março");
    EXPECT_EQ(w->periods().front().dat, "/rel/Relatório.dat");
    EXPECT_EQ(*w->format(), "Mar\xe7o\t/rel/Relat\xf3rio.dat\t\t\r\n");

    // Empty input still yields one empty file row.
    auto none = SpecialScript::parse("");
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none->rowCount(), 2);
}

// Ten thousand lines exceed 9999 files. 102 tabs make 100 index cells, over the limit of 99. A NUL
// byte inside a cell is refused.
TEST(SpecialScript, RefusesWhatItCannotShowOrKeep) {
    std::string tooManyRows;
    for (int i = 0; i < 10000; ++i) tooManyRows += "p\tp.dat\t\t\r\n";
    std::string wideLine(102, '\t');
    for (const std::string& bytes : {tooManyRows, wideLine, std::string("a\tb\0c\t\t\r\n", 9)}) {
        EXPECT_FALSE(SpecialScript::parse(bytes).ok());
    }
    // The largest grid the window shows is read whole.
    auto most =
        SpecialScript::parse(std::string(101, '\t') + "\r\n" + tooManyRows.substr(0, 9998 * 11));
    // 101 tabs give 99 index columns. Each "p\tp.dat\t\t\r\n" line is 11 bytes, so 9998 * 11 bytes
    // add exactly 9998 lines, for 9999 files and 10000 rows.
    ASSERT_TRUE(most.ok());
    EXPECT_EQ(most->rowCount(), 10000);

    // format refuses a cell holding a tab or a line break, and text that Windows-1252 cannot hold.
    SpecialScript s;
    for (const char* bad : {"a\tb", "a\r\nb", "日本"}) {
        s.setCell(1, 1, bad);
        EXPECT_FALSE(s.format().ok()) << bad;
    }
}

// save trims before writing, so the default four-file box reads "2" afterwards. read refuses a
// directory, a FIFO and a missing path.
TEST(SpecialScript, FileRoundTripAndNonRegularFiles) {
    auto dir = common::PrivateDirectory::create();
    ASSERT_TRUE(dir.ok());
    const auto path = dir->path() / "meses.pes";
    SpecialScript s;
    s.setCell(1, 1, "jan");
    s.setCell(2, 1, "/arq/jan.dat");
    s.setCell(1, 2, "fev");
    s.setCell(2, 2, "/arq/fev.dat");
    ASSERT_TRUE(s.save(path).ok());
    EXPECT_EQ(s.filesText(), "2");
    auto back = SpecialScript::read(path);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->periods().size(), 2u);
    EXPECT_EQ(back->periods()[1].dat, "/arq/fev.dat");

    EXPECT_FALSE(SpecialScript::read(dir->path()).ok());
    const auto fifo = dir->path() / "fifo.pes";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(SpecialScript::read(fifo).ok());
    EXPECT_FALSE(SpecialScript::read(dir->path() / "missing.pes").ok());
}

}  // namespace
}  // namespace vellumark::search
