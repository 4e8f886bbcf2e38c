// The texts and packets of the report service, both ways.
#include <gtest/gtest.h>

#include <cctype>

#include "core/common/packed_text.h"
#include "core/common/zlib_stream.h"
#include "core/remote/hit_packet.h"
#include "core/remote/packed_text.h"
#include "core/remote/query_grid_text.h"
#include "core/remote/remote_catalogue.h"
#include "core/remote/report_opening.h"
#include "core/remote/service_contract.h"

namespace vellumark::remote {
namespace {

// Lower-cases byte by byte. The cast to unsigned char keeps bytes above 127 out of tolower's
// negative range.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(PackedText, RoundTripsAndReadsEitherCaseOfDigits) {
    // CRLF, UTF-8 letters and a lone high byte are mixed, so the round trip must be byte-exact.
    const std::string text = "linha 1\r\nação \xE7\r\n";
    std::string packed = packText(text);
    // The packed form holds only uppercase hex digits, yet lowercase digits unpack the same.
    EXPECT_EQ(packed.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(unpackText(packed), text);
    EXPECT_EQ(unpackText(lowerCase(packed)), text);
}

TEST(PackedText, AnythingThatFailsUnpacksEmpty) {
    const std::string packed = packText("conteudo qualquer");
    EXPECT_EQ(unpackText(""), "");
    EXPECT_EQ(unpackText("zz" + packed), "");                        // stops at the first bad pair
    EXPECT_EQ(unpackText(packed.substr(0, packed.size() - 6)), "");  // truncated stream
    EXPECT_EQ(unpackText(packText(std::string(4096, 'x')), 4095), "");  // inflates past the cap
    // The cap is inclusive: exactly 4096 bytes under a cap of 4096 come back whole, as the line
    // above fails at 4095.
    EXPECT_EQ(unpackText(packText(std::string(4096, 'x')), 4096), std::string(4096, 'x'));
    // An odd digit at the end is not a pair and is ignored.
    EXPECT_EQ(unpackText(packed + "F"), "conteudo qualquer");
}

// One or two entries in each of the seven lists, with negative numbers in a report and a rule, so
// signed values pass through the text too.
catalog::CatalogueLists sampleCatalogue() {
    catalog::CatalogueLists lists;
    lists.reports = {{"VENDAS", 1, 2, 3, true, false}, {"ESTOQUE", -1, 4, 5, false, true}};
    lists.inclusionRules = {{"ANA", -999, -999, -999, "*"}};
    lists.exclusionRules = {{"ANA", 1, 2, 3, "ESTOQUE"}};
    lists.systems = {{1, "Financeiro"}};
    lists.groups = {{1, 2, "Contas a pagar"}};
    lists.subgroups = {{1, 2, 3, "Diario"}};
    lists.auxiliarySystems = {{"ESTOQUE", 1, 2}, {"ESTOQUE", 7, 2}};
    return lists;
}

TEST(RemoteCatalogue, WritesAndReadsEverySectionInOrder) {
    std::string text = writeRemoteCatalogue(sampleCatalogue());
    // Each section opens with its count line, and every field sits on its own CRLF line with
    // booleans as T or F: "2" reports, then VENDAS, 1, 2, 3, T, F.
    EXPECT_TRUE(text.starts_with("2\r\nVENDAS\r\n1\r\n2\r\n3\r\nT\r\nF\r\nESTOQUE\r\n"));
    auto read = readRemoteCatalogue(text);
    ASSERT_TRUE(read.ok()) << read.error().message;
    // Writing what was read gives the identical text, so no field is lost or reordered.
    EXPECT_EQ(writeRemoteCatalogue(*read), text);
    EXPECT_TRUE(read->reports[0].GrupoAuto);
    EXPECT_TRUE(read->reports[1].SisAuto);
    EXPECT_EQ(read->auxiliarySystems[1].CodSis, 7);
    EXPECT_EQ(read->subgroups[0].NomeSubGrupo, "Diario");
}

TEST(RemoteCatalogue, SevenZeroCountsAreAnEmptyCatalogue) {
    // An empty catalogue is seven zero count lines, one per list.
    auto read = readRemoteCatalogue("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->reports.empty());
    EXPECT_TRUE(read->inclusionRules.empty());
    EXPECT_TRUE(read->auxiliarySystems.empty());
}

TEST(RemoteCatalogue, MalformedCataloguesAreRefused) {
    const std::string good = writeRemoteCatalogue(sampleCatalogue());
    std::string badCode = good;
    // The first "\r\n1\r\n" becomes "\r\nx1\r\n", turning a numeric line into a non-number.
    badCode.replace(badCode.find("\r\n1\r\n"), 5, "\r\nx1\r\n");
    // Refused in turn are: a word as a count, a bad number, a text cut short by 9 bytes, only six
    // counts, a negative count, a count past 32 bits, and 2147483647 followed by a single line.
    // Each case gets the same kMalformedCatalogue message.
    for (std::string text : {std::string("zero\r\n"), badCode, good.substr(0, good.size() - 9),
                             std::string("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"),
                             std::string("-1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"),
                             std::string("99999999999\r\n"), std::string("2147483647\r\nA\r\n")}) {
        auto read = readRemoteCatalogue(text);
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error().message, kMalformedCatalogue);
    }
}

TEST(FieldList, ElevenLinesPerFieldOrRefused) {
    std::string twoFields;
    // Twenty-two lines, c1 to c22, make two fields of eleven lines each.
    for (int i = 1; i <= 22; ++i) twoFields += "c" + std::to_string(i) + "\r\n";
    auto fields = readFieldList(twoFields);
    ASSERT_TRUE(fields.ok());
    // The result has one row more than there are fields, and cell(2, 11) is the last line of the
    // second field. An empty text still yields one row.
    EXPECT_EQ(fields->rowCount(), 3u);
    EXPECT_EQ(fields->cell(2, 11), "c22");
    EXPECT_EQ(writeFieldList(*fields), twoFields);

    // A line count that is not a multiple of eleven is refused, whether one line too many or the
    // last line missing.
    EXPECT_FALSE(readFieldList(twoFields + "extra\r\n").ok());
    EXPECT_FALSE(readFieldList(twoFields.substr(0, twoFields.size() - 5)).ok());
    auto none = readFieldList("");
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none->rowCount(), 1u);
}

TEST(QueryGridText, LengthPrefixedItemsAndTheLongItemMark) {
    std::vector<QueryGridRow> rows = {{"A", "CLIENTE", "1", "ACME", ""},
                                      {"B", "VALOR", "5", "10", "E"}};
    std::string text = writeQueryGridText(rows);
    // Each item is a three-digit length and its text, with "000" for an empty item. Worked: "A"
    // gives 001A, "CLIENTE" gives 007CLIENTE, "1" gives 0011, "ACME" gives 004ACME, "" gives 000.
    // The second row gives 001B005VALOR00150021000 and then 1E.
    EXPECT_EQ(text,
              "001A007CLIENTE0011004ACME000001B005VALOR00150021000"
              "1E");
    EXPECT_EQ(readQueryGridText(text), rows);

    std::string longValue(1000, 'x');
    // A 1000-byte value cannot fit a three-digit length, so "***" is written before it; the reader
    // does not accept that mark and returns nullopt.
    std::string marked = writeQueryGridText({{"A", "CLIENTE", "1", longValue, ""}});
    EXPECT_NE(marked.find("***" + longValue), std::string::npos);
    EXPECT_EQ(readQueryGridText(marked), std::nullopt);
    EXPECT_EQ(readQueryGridText("001A007CLIENTE"), std::nullopt);  // a row cut short
    // "0x1A" has a non-digit in its length field.
    EXPECT_EQ(readQueryGridText("0x1A"), std::nullopt);
}

TEST(QueryGridText, RowsOfAQueryAndBackByLetter) {
    search::EasyQuery query;
    query.rows[0] = {"CLIENTE", " like ", "AC%", "AND"};
    query.rows[1] = {"VALOR", "NOT LIKE", "1", "OR"};
    query.rows[3] = {"DATA", "BETWEEN", "01/01/2024 AND 31/01/2024", ""};  // after a blank row
    // Only rows that name a field become grid rows, each lettered by its row position: rows 0, 1
    // and 3 give A, B and D. The operator becomes a code: " like " is trimmed to code 10, and
    // BETWEEN is 9.
    std::vector<QueryGridRow> grid = queryGridRows(query);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[0], (QueryGridRow{"A", "CLIENTE", "10", "AC%", "AND"}));
    EXPECT_EQ(grid[1][2], "");  // no code for NOT LIKE
    EXPECT_EQ(grid[2], (QueryGridRow{"D", "DATA", "9", "01/01/2024 AND 31/01/2024", ""}));

    // Going back, each letter sets its row's position, so D lands at index 3 and index 2 stays
    // blank. Code 10 reads as LIKE, and the empty code as no operator.
    auto rows = queryRowsFromGrid(grid);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), search::kQueryRows);
    EXPECT_EQ((*rows)[0].operador, "LIKE");
    EXPECT_EQ((*rows)[1].operador, "");
    EXPECT_TRUE((*rows)[2].campo.empty());
    EXPECT_EQ((*rows)[3].operador, "BETWEEN");

    // An empty letter, a lowercase letter, two letters and "[" are refused. A letter used twice is
    // refused too.
    for (std::string letter : {"", "a", "AB", "["}) {
        EXPECT_FALSE(queryRowsFromGrid({{letter, "X", "1", "1", ""}}).ok()) << letter;
    }
    EXPECT_FALSE(queryRowsFromGrid({{"A", "X", "1", "1", ""}, {"A", "Y", "1", "1", ""}}).ok());
}

TEST(HitPacket, RowsReadBackByPosition) {
    // Each hit is a field letter followed by page, relative and line numbers, read back as Campo,
    // Pagina, Relativo and Linha.
    std::vector<RemoteHit> hits = {{'A', 2, 1, 5}, {'B', 7, 3, 12}};
    auto read = readHitPacket(writeHitPacket(hits));
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[1].Campo, 'B');
    EXPECT_EQ((*read)[1].Pagina, 7);
    EXPECT_EQ((*read)[1].Relativo, 3);
    EXPECT_EQ((*read)[1].Linha, 12);

    // Another writer's column names: read by position all the same.
    auto other = readHitPacket(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"L\"/><FIELD "
        "attrname=\"P\"/>"
        "<FIELD attrname=\"R\"/><FIELD attrname=\"N\"/></FIELDS></METADATA><ROWDATA>"
        "<ROW L=\"CX\" P=\"4\" R=\"0\" N=\"9\"/></ROWDATA></DATAPACKET>");
    ASSERT_TRUE(other.ok());
    // Only the first character of the field value is kept, so "CX" reads as 'C'.
    EXPECT_EQ((*other)[0].Campo, 'C');
    EXPECT_EQ((*other)[0].Linha, 9);

    // A packet with no row data is refused, and so is a non-numeric page.
    EXPECT_FALSE(readHitPacket("<DATAPACKET>").ok());
    std::string badPage = writeHitPacket(hits);
    badPage.replace(badPage.find("PAGINA=\"7\""), 10, "PAGINA=\"x\"");
    EXPECT_FALSE(readHitPacket(badPage).ok());
}

TEST(ServiceContract, SixOperationsAndTheStatusMessages) {
    // The SOAP action is the service URN, "#", and the operation name.
    ASSERT_EQ(operations().size(), 6u);
    EXPECT_EQ(operations()[2].name, "GetPagina");
    EXPECT_EQ(soapAction("LogIn"), "urn:VellumarkServerIntf-IVellumarkServer#LogIn");
    // Error statuses give text with the user and file filled in. kOpened and an unlisted code such
    // as 7 give nullopt.
    EXPECT_EQ(statusMessage(kUnexpectedError, "ANA", "X.DAT"), "Erro não detectado X.DAT");
    EXPECT_EQ(statusMessage(kNotAuthorised, "ANA", "X.DAT"),
              "Usuário ANA não autorizado a abrir este relatório: X.DAT");
    EXPECT_EQ(statusMessage(7, "ANA", "X.DAT"), std::nullopt);
    EXPECT_EQ(statusMessage(kOpened, "ANA", "X.DAT"), std::nullopt);
}

}  // namespace
}  // namespace vellumark::remote
