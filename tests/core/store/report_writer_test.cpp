/*
 * Tests archiving a spool into rel/EXTRATO.DAT with ReportWriter and archiveSpool, then reads
 * every page back through ReportDocument. Pages split at form feeds, at a line count or before a
 * '1' control character, and lines are stored ending in "\r\n". Blank compression folds high
 * bytes. The default .IAP index writes nothing else, while IAPX also writes the Dfn definition and
 * one DBF table per index field, read here with shapelib's DBF calls.
 */
#include "core/store/report_writer.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <sstream>

#include "core/store/report_document.h"
#include "core/store/spool_archiver.h"
#include "tests/core/store/temp_folder.h"

namespace vellumark::store {
namespace {

namespace fs = std::filesystem;

class ArchiverTest : public ::testing::Test {
  protected:
    fs::path dat() const { return folder.path() / "rel" / "EXTRATO.DAT"; }

    // Each call makes a new writer over the same data path. On failure it records the error and
    // returns an empty summary.
    ArchiveSummary archive(const std::string& spool, ArchiveOptions options, SpoolLayout layout) {
        auto writer = ReportWriter::create(dat(), std::move(options));
        EXPECT_TRUE(writer.ok()) << writer.error().message;
        std::istringstream in(spool);
        auto summary = archiveSpool(in, layout, **writer);
        EXPECT_TRUE(summary.ok()) << summary.error().message;
        return summary.ok() ? *summary : ArchiveSummary{};
    }

    // GetPaginaDoRel loads page p and PaginaAcertada returns the loaded page's text, so each load
    // must come before its read. orig keeps the control characters.
    std::vector<std::string> readAll(bool orig = false) {
        std::vector<std::string> pages;
        auto document = ReportDocument::open(dat(), session);
        EXPECT_TRUE(document.ok()) << document.error().message;
        if (!document.ok()) return pages;
        for (std::int32_t p = 1; p <= document->Paginas(); ++p) {
            EXPECT_TRUE(document->GetPaginaDoRel(p, orig).ok());
            pages.push_back(document->PaginaAcertada());
        }
        return pages;
    }

    TempFolder folder;
    StoreSession session = StoreSession::create(folder.path()).value();
};

// Both "\r\n" and "\n" end a line. With two lines per page the text splits as BANCO/CONTA 1 then a
// form feed, CONTA 2/A then a form feed, B/C, and D/E.
TEST_F(ArchiverTest, PagesSplitAtFormFeedsAndLineCountsAndReadBack) {
    std::string spool = "BANCO      SALDO\r\nCONTA 1        10,00\n\fCONTA 2\nA\fB\nC\nD\nE\n";
    ArchiveSummary summary = archive(spool, ArchiveOptions{}, SpoolLayout{.linesPerPage = 2});
    // Four pages, so the .IAP checked below holds four 4-byte offsets, 16 bytes in total.
    EXPECT_EQ(summary.pages, 4);
    EXPECT_EQ(readAll(),
              (std::vector<std::string>{"BANCO      SALDO\r\nCONTA 1        10,00\r\n",
                                        "CONTA 2\r\nA\r\n", "B\r\nC\r\n", "D\r\nE\r\n"}));
    // The default index is the 32-bit one, and nothing else is written.
    EXPECT_EQ(fs::file_size(folder.path() / "rel" / "EXTRATO.IAP"), 16u);
    EXPECT_FALSE(fs::exists(folder.path() / "rel" / "EXTRATODfn.Dfn"));
}

// Each '1' starts a new page, so the six lines make two pages. The decoded text turns controls
// into spacing, while readAll(true) keeps them.
TEST_F(ArchiverTest, CarriageControlSpoolsBreakBeforeControlOne) {
    std::string spool = "1TITULO\n0LINHA A\n-LINHA B\n LINHA C\n1TITULO 2\n LINHA D\n";
    ArchiveOptions options;
    options.index = IndexFormat::kIapx;
    options.carriageControl = true;
    EXPECT_EQ(archive(spool, options, SpoolLayout{.carriageControl = true}).pages, 2);
    EXPECT_EQ(readAll(),
              (std::vector<std::string>{" TITULO\r\n\r\n LINHA A\r\n LINHA B\r\n\r\n LINHA C\r\n",
                                        " TITULO 2\r\n LINHA D\r\n"}));
    EXPECT_EQ(readAll(true).at(0), "1TITULO\r\n0LINHA A\r\n-LINHA B\r\n LINHA C\r\n");
}

TEST_F(ArchiverTest, AccentsSurviveOnlyWithoutBlankCompression) {
    std::string spool = "S\xC3O PAULO    A\xC7\xC3O\n";
    ArchiveOptions folded;
    // Three high bytes are folded to the plain letters of the read-back text.
    EXPECT_EQ(archive(spool, folded, {}).foldedCharacters, 3);
    EXPECT_EQ(readAll().at(0), "SAO PAULO    ACAO\r\n");

    ArchiveOptions plain;
    plain.index = IndexFormat::kIapx;
    // Without compression the bytes come back as written; only the line end becomes "\r\n".
    plain.blankCompression = false;
    EXPECT_EQ(archive(spool, plain, {}).foldedCharacters, 0);
    EXPECT_EQ(readAll().at(0), spool.substr(0, spool.size() - 1) + "\r\n");
    // The earlier .IAP is gone: it must not describe the new data file.
    EXPECT_FALSE(fs::exists(folder.path() / "rel" / "EXTRATO.IAP"));
}

// One row of a per-field DBF table: the value text and three integers. The defaulted == lets whole
// row lists be compared.
struct TableRow {
    std::string valor;
    int pagina, relativo, linha;
    bool operator==(const TableRow&) const = default;
};

// Collects the column names into columns, then reads each record's first attribute as text
// ("<null>" when NULL) and the next three as integers. A table that fails to open gives no rows.
std::vector<TableRow> readTable(const fs::path& path, std::vector<std::string>* columns) {
    std::vector<TableRow> rows;
    DBFHandle table = DBFOpen(path.c_str(), "rb");
    EXPECT_NE(table, nullptr) << path;
    if (table == nullptr) return rows;
    for (int f = 0; f < DBFGetFieldCount(table); ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(table, f, name, nullptr, nullptr);
        columns->push_back(name);
    }
    for (int r = 0; r < DBFGetRecordCount(table); ++r) {
        rows.push_back(TableRow{
            DBFIsAttributeNULL(table, r, 0) ? "<null>"
                                            : std::string(DBFReadStringAttribute(table, r, 0)),
            DBFReadIntegerAttribute(table, r, 1), DBFReadIntegerAttribute(table, r, 2),
            DBFReadIntegerAttribute(table, r, 3)});
    }
    DBFClose(table);
    return rows;
}

TEST_F(ArchiverTest, IapxWritesTheDefinitionAndOneIndexTablePerField) {
    std::string spool =
        "1EXTRATO BANCARIO\n"
        " CONTA  0001  31/01/2024      1.234,50\n"
        " CONTA  0002  xx/01/2024        -12,00\n"
        "\n"
        "1EXTRATO BANCARIO\n"
        " CONTA        28/02/2024          7,00\n";
    ArchiveOptions options;
    options.index = IndexFormat::kIapx;
    options.carriageControl = true;
    options.definition.reportCode = "EXTRATO";
    options.definition.systemCode = 12;
    options.definition.accessChecking = true;
    auto field = [](std::string name, int column, int width, std::string type) {
        IndexField f;
        f.name = std::move(name);
        f.firstLine = 2;
        f.lastLine = 60;
        f.column = column;
        f.width = width;
        f.type = std::move(type);
        return f;
    };
    // CONTA is read from column 9, 6 characters wide: " CONTA  0001 ..." gives "0001  ", cut to
    // "0001". Page 2's blank account makes no row. The line numbers in the rows count the title as
    // 1.
    options.definition.indexFields = {field("CONTA", 9, 6, "C"), field("DATA", 15, 10, "DT"),
                                      field("VALOR", 27, 12, "N")};
    ASSERT_EQ(archive(spool, options, SpoolLayout{.carriageControl = true}).pages, 2);

    auto definition = readReportDefinitionFile(folder.path() / "rel" / "EXTRATODfn.Dfn");
    ASSERT_TRUE(definition.ok());
    EXPECT_EQ(definition->reportCode, "EXTRATO");
    EXPECT_EQ(definition->systemCode, 12);
    EXPECT_TRUE(definition->accessChecking);
    EXPECT_TRUE(definition->carriageControl());
    EXPECT_TRUE(definition->blankCompression);
    EXPECT_EQ(definition->indexFields, options.definition.indexFields);

    std::vector<std::string> columns;
    auto conta = readTable(folder.path() / "rel" / "EXTRATOCONTA.DBF", &columns);
    // The CONTA table's value column is named VALOR, not after the field.
    EXPECT_EQ(columns, (std::vector<std::string>{"VALOR", "PAGINA", "RELATIVO", "LINHA"}));
    // A blank value makes no row; trailing blanks are cut.
    EXPECT_EQ(conta, (std::vector<TableRow>{{"0001", 1, 1, 2}, {"0002", 1, 2, 3}}));
    columns.clear();
    auto data = readTable(folder.path() / "rel" / "EXTRATODATA.DBF", &columns);
    // "31/01/2024" is stored as "20240131", and "xx/01/2024" keeps its row with a NULL value.
    EXPECT_EQ(data, (std::vector<TableRow>{
                        {"20240131", 1, 1, 2}, {"<null>", 1, 2, 3}, {"20240228", 2, 1, 2}}));
    columns.clear();
    auto valor = readTable(folder.path() / "rel" / "EXTRATOVALOR.DBF", &columns);
    ASSERT_EQ(valor.size(), 3u);
    EXPECT_DOUBLE_EQ(std::stod(valor[0].valor), 1234.5);
    EXPECT_DOUBLE_EQ(std::stod(valor[1].valor), -12.0);
    EXPECT_EQ(valor[2].pagina, 2);
}

// The default 32-bit index cannot carry carriage control, so create fails with kInvalidArgument.
TEST_F(ArchiverTest, OptionsTheIndexCannotAnnounceAreRefused) {
    ArchiveOptions options;
    options.carriageControl = true;
    auto writer = ReportWriter::create(dat(), options);
    ASSERT_FALSE(writer.ok());
    EXPECT_EQ(writer.error().code, common::ErrorCode::kInvalidArgument);
}

}  // namespace
}  // namespace vellumark::store
