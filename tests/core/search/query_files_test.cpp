// The easy query's expression, its saved file and the run's query history.
#include <gtest/gtest.h>

#include <fstream>

#include "core/common/private_directory.h"
#include "core/common/result.h"
#include "core/search/easy_query.h"
#include "core/search/query_file.h"
#include "core/search/query_history.h"
#include "tests/core/search/fifo_guard.h"

namespace vellumark::search {
namespace {

// Copies the rows into q.rows in list order starting at slot 0; later slots keep their defaults.
EasyQuery queryOf(std::initializer_list<QueryRow> rows) {
    EasyQuery q;
    std::size_t i = 0;
    for (const QueryRow& r : rows) q.rows[i++] = r;
    return q;
}

// AND turns into '*' and OR into '-', in either letter case. Each row is named by a letter, A, B
// and so on, in order. evaluationExpression gives the postfix form with AND binding tighter.
TEST(EasyQuery, ConnectorExpressionAndItsEvaluatedForm) {
    struct Case {
        std::vector<const char*> connectors;
        const char* expression;
        const char* evaluated;
    };
    // Example: connectors AND, OR on three rows give "(A*B-C)", which is A*B first, then -C, so
    // postfix "AB*C-". With OR, AND the result is "ABC*-" instead.
    for (const Case& c : std::vector<Case>{{{""}, "(A)", "(A)"},
                                           {{"AND", ""}, "(A*B)", "AB*"},
                                           {{"AND", "OR", ""}, "(A*B-C)", "AB*C-"},
                                           {{"OR", "and", ""}, "(A-B*C)", "ABC*-"},
                                           {{"OR", "OR", "OR", ""}, "(A-B-C-D)", "ABCD---"}}) {
        EasyQuery q;
        for (std::size_t i = 0; i < c.connectors.size(); ++i) {
            q.rows[i] = {"F", "=", "1", c.connectors[i]};
        }
        EXPECT_EQ(q.connectorExpression(), c.expression);
        EXPECT_EQ(evaluationExpression(q.connectorExpression()), c.evaluated);
    }
    // A field of blanks ends the expression; an empty one ends the conditions.
    EasyQuery q = queryOf({{"A", "=", "1", "AND"}, {"  ", "=", "2", ""}, {"C", "=", "3", ""}});
    // The blank field of the second row stops the expression after A's connector. conditions()
    // still returns all three rows, so only an empty field ends the conditions.
    EXPECT_EQ(q.connectorExpression(), "(A*)");
    EXPECT_EQ(q.conditions().size(), 3u);
    EXPECT_EQ(EasyQuery{}.connectorExpression(), "()");
    // Operator text maps to a numeric code, and operators with no code give nullopt.
    EXPECT_EQ(operatorCode("NOT BETWEEN"), 17);
    EXPECT_EQ(operatorCode("NOT LIKE"), std::nullopt);
}

TEST(QueryFile, WritesTheLinesAndReadsThemBack) {
    EasyQuery q = queryOf({{"CLIENTE", "=", "ACME", "AND"}, {"VALOR", ">", "100", ""}});
    q.procurNaMesma = true;
    auto text = formatQueryFile(q);
    ASSERT_TRUE(text.ok());
    // Each row is written as four CRLF lines: field, operator, value, connector. The two option
    // lines follow the rows. Rows left at their defaults are not written.
    EXPECT_EQ(*text,
              "CLIENTE\r\n=\r\nACME\r\nAND\r\nVALOR\r\n>\r\n100\r\n\r\n"
              "Procur Na Mesma =True\r\nProcur Seq =False\r\n");
    auto back = parseQueryFile(*text);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, q);
}

TEST(QueryFile, OptionLinesTakeAColumnsPlaceAndShortRowsFillWhatTheyHave) {
    // Bare line feeds are accepted as line ends. The second row stops after its operator, so its
    // value and connector stay empty.
    auto q = parseQueryFile("CLIENTE\n=\nACME\nAND\nVALOR\n>\r\n");
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q->rows[1], (QueryRow{"VALOR", ">", "", ""}));
    EXPECT_FALSE(q->procurNaMesma);

    // Option lines are recognised where a row's field line would be, so a file made only of them
    // gives no conditions.
    auto options = parseQueryFile("Procur Na Mesma =True\r\nProcur Seq =False\r\n");
    ASSERT_TRUE(options.ok());
    EXPECT_TRUE(options->procurNaMesma);
    EXPECT_FALSE(options->procurSeq);
    EXPECT_TRUE(options->conditions().empty());
}

TEST(QueryFile, CellsPastTheFormatAreRefusedNeverCut) {
    const std::string longValue(256, 'x');
    // 256 characters is one over the limit. The message names the column and the row by letter,
    // and exactly 255 characters is accepted.
    auto written = formatQueryFile(queryOf({{"CLIENTE", "=", longValue, ""}}));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message,
              "O texto da coluna Valor da linha A passa de 255 caracteres");
    // A value with an embedded line end is refused, since the file keeps one cell per line.
    EXPECT_FALSE(formatQueryFile(queryOf({{"CLIENTE", "=", "A\r\nB", ""}})).ok());
    EXPECT_TRUE(formatQueryFile(queryOf({{"CLIENTE", "=", std::string(255, 'x'), ""}})).ok());

    auto read = parseQueryFile("CLIENTE\r\n=\r\n" + longValue + "\r\n\r\n");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().message.find("linha 3"), std::string::npos);

    std::string tooMany;
    // 27 rows of four lines each are more than parseQueryFile accepts.
    for (int i = 0; i < 27; ++i) tooMany += "F\r\n=\r\n1\r\nOR\r\n";
    EXPECT_FALSE(parseQueryFile(tooMany).ok());
}

TEST(QueryFile, SaveNameAndFilesOnDisk) {
    // A name with no extension gets ".sql", while one that already ends in ".old" is returned
    // unchanged.
    EXPECT_EQ(queryFileSaveName("/q/BUSCA"), "/q/BUSCA.sql");
    EXPECT_EQ(queryFileSaveName("/q/busca.SQL.old"), "/q/busca.SQL.old");
    auto folder = common::PrivateDirectory::create().value();
    EasyQuery q = queryOf({{"CLIENTE", "LIKE", "AC%", ""}});
    ASSERT_TRUE(writeQueryFile(folder.path() / "a.sql", q).ok());
    auto back = readQueryFile(folder.path() / "a.sql");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, q);
    EXPECT_FALSE(readQueryFile(folder.path()).ok());  // a folder is no query file
}

TEST(QueryFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    auto folder = common::PrivateDirectory::create().value();
    const auto fifo = folder.path() / "busca.sql";
    testing::makeFifo(fifo);
    // The read runs on another thread, so a readQueryFile that blocks on the FIFO's open turns
    // into a test failure rather than a hang.
    auto read = testing::readWithinTimeLimit(fifo, [&] { return readQueryFile(fifo); });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, "Arquivo de query não pode ser aberto: " + fifo.string() +
                                        " (não é um arquivo regular)");
}

TEST(QueryHistory, StoresEachAcceptedQueryAndLoadsItBack) {
    auto folder = common::PrivateDirectory::create().value();
    auto file = folder.path() / "0.555";
    // The history file must already exist. An empty one counts 0 queries, and its label is "0 de
    // 0".
    ASSERT_TRUE(common::createFileExclusively(file).ok());
    EXPECT_EQ(countQueriesInHistory(file).value(), 0);
    EXPECT_EQ(historyLabel(0, 0, true), "0 de 0");

    std::vector<std::vector<QueryRow>> queries = {
        {{"CLIENTE", "=", "ACME", "OR"}, {"CLIENTE", "=", "BETA", ""}},
        {{"VALOR", ">", "100", ""}},
        {{"DATA", "BETWEEN", "01/01/2005 AND 31/12/2005", ""}},
    };
    for (const auto& rows : queries) ASSERT_TRUE(appendToQueryHistory(file, rows).ok());
    // 3 + 4 * 4 = 19 records, which fits one record per query plus one per cell of the four rows
    // stored.
    EXPECT_EQ(std::filesystem::file_size(file), (3 + 4 * 4) * kHistoryRecordSize);
    EXPECT_EQ(countQueriesInHistory(file).value(), 3);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(loadQueryFromHistory(file, p).value(), queries[p]);
    // Position 2 out of a last index of 2 is shown one-based as "3 de 3".
    EXPECT_EQ(historyLabel(2, 2, false), "3 de 3");

    auto refused = appendToQueryHistory(file, {{"CLIENTE", "=", std::string(300, 'y'), ""}});
    EXPECT_FALSE(refused.ok());
    // The refused append leaves the count at 3, so a failed append adds no partial query.
    EXPECT_EQ(countQueriesInHistory(file).value(), 3);  // nothing half-written
}

}  // namespace
}  // namespace vellumark::search
