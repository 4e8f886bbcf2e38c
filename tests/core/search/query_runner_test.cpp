// Conditions over index tables written by the archiver's dBase writer, AND and OR merges,
// and the search's refusals.
#include <gtest/gtest.h>

#include <fstream>

#include "core/common/private_directory.h"
#include "core/search/condition.h"
#include "core/search/index_table.h"
#include "core/search/query_runner.h"
#include "core/search/search_results.h"
#include "core/store/index_table_writer.h"
#include "tests/core/search/fifo_guard.h"

namespace vellumark::search {
namespace {

namespace fs = std::filesystem;

// One index-table row: the key value, plus the page, relativo and linha it points to.
struct Row {
    std::string value;
    std::int32_t page, relativo, linha;
};

// Each test gets its own private folder. Index tables are written beside dataFile, and evaluation
// files go to the work subfolder, which run() expects to find empty again afterwards.
class QueryRunner : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(work());
        dataFile = folder.path() / "VENDAS01.DAT";
    }
    fs::path work() const { return folder.path() / "work"; }

    // Writes one field's index table with its rows in the order given. The default column 10 and
    // width 8 matter only to the blocking test.
    void table(const std::string& name, const std::string& type, const std::vector<Row>& rows,
               int column = 10, int width = 8) {
        store::IndexField field;
        field.name = name;
        field.type = type;
        field.column = column;
        field.width = width;
        fields.push_back(field);
        auto writer = store::IndexTableWriter::create(dataFile, field).value();
        for (const Row& r : rows)
            ASSERT_TRUE(writer.addRow(r.value, r.page, r.relativo, r.linha).ok());
        ASSERT_TRUE(writer.finish().ok());
        // defChave is rebuilt from every field written so far, so each call adds a field instead
        // of replacing the earlier ones.
        defChave = store::DefChave::fromIndexFields(fields);
    }

    // Copies rows into the query from slot 0 and reads dates as day/month/year. It checks the work
    // folder is empty whether the search succeeded or failed.
    common::Result<HitList> run(const std::vector<QueryRow>& rows,
                                render::FieldBlocker blocker = {}) {
        EasyQuery q;
        for (std::size_t i = 0; i < rows.size(); ++i) q.rows[i] = rows[i];
        QueryContext context{dataFile, &defChave, work(), DateFormat::dayMonthYear(),
                             std::move(blocker)};
        auto hits = runEasyQuery(q, context);
        EXPECT_TRUE(fs::is_empty(work())) << "evaluation files left behind";
        return hits;
    }

    // Formats each hit as condition letter, page, ':' and relativo. The letter comes from Campo
    // and names the condition's position in the query, not its field. In the OR case, table C's
    // hit on page 3 shows as "B3:5" because C is the second condition.
    static std::vector<std::string> pages(const HitList& hits) {
        std::vector<std::string> out;
        for (const TPesquisa& h : hits) {
            out.push_back(std::string(1, static_cast<char>(h.Campo)) + std::to_string(h.Pagina) +
                          ":" + std::to_string(h.Relativo));
        }
        return out;
    }

    common::PrivateDirectory folder = common::PrivateDirectory::create().value();
    fs::path dataFile;
    std::vector<store::IndexField> fields;
    store::DefChave defChave;
};

// "ACME  " with trailing blanks still matches the stored "ACME".
TEST_F(QueryRunner, OneConditionGivesItsHitsAndHitPages) {
    table("CLIENTE", "C",
          {{"ACME", 2, 1, 4}, {"BETA", 2, 2, 5}, {"ACME", 2, 3, 6}, {"ACME", 7, 1, 3}});
    auto hits = run({{"CLIENTE", "=", "ACME  ", ""}});
    ASSERT_TRUE(hits.ok()) << hits.error().message;
    EXPECT_EQ(pages(*hits), (std::vector<std::string>{"A2:1", "A2:3", "A7:1"}));
    EXPECT_EQ((*hits)[1].Linha, 6);
    // One record per hit page: page 2 starts at hit 0, and page 7 starts at hit 2, after page 2's
    // two hits.
    EXPECT_EQ(searchResultRecords(*hits), (std::vector<TgRegPsq>{{2, 0}, {7, 2}}));
}

// A has pages 1, 3 and 5, and B has pages 3, 4 and 5. AND keeps only pages 3 and 5, listing A's
// hits before B's on each. OR keeps every hit and orders them by page.
TEST_F(QueryRunner, AndKeepsCommonPagesLeftHitsFirstAndOrDropsNothing) {
    table("A", "N", {{"1", 1, 1, 1}, {"1", 3, 1, 1}, {"1", 5, 1, 1}});
    table("B", "N", {{"1", 3, 1, 2}, {"1", 3, 2, 3}, {"1", 4, 1, 2}, {"1", 5, 1, 2}});
    table("C", "N", {{"1", 2, 1, 1}, {"1", 3, 5, 1}});
    table("E", "N", {{"2", 3, 1, 1}});
    auto conjunction = run({{"A", "=", "1", "AND"}, {"B", "=", "1", ""}});
    ASSERT_TRUE(conjunction.ok()) << conjunction.error().message;
    EXPECT_EQ(pages(*conjunction),
              (std::vector<std::string>{"A3:1", "B3:1", "B3:2", "A5:1", "B5:1"}));

    auto disjunction = run({{"A", "=", "1", "OR"}, {"C", "=", "1", ""}});
    ASSERT_TRUE(disjunction.ok());
    EXPECT_EQ(pages(*disjunction),
              (std::vector<std::string>{"A1:1", "B2:1", "A3:1", "B3:5", "A5:1"}));

    // AND binds tighter: A OR (B AND C); and AND with an empty side is empty.
    auto mixed = run({{"A", "=", "1", "OR"}, {"B", "=", "1", "AND"}, {"C", "=", "1", ""}});
    ASSERT_TRUE(mixed.ok());
    EXPECT_EQ(pages(*mixed),
              (std::vector<std::string>{"A1:1", "A3:1", "B3:1", "B3:2", "C3:5", "A5:1"}));
    // Table E holds only "2", so E = 1 finds nothing. The AND is then empty, but the search still
    // succeeds.
    auto none = run({{"A", "=", "1", "AND"}, {"E", "=", "1", ""}});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST_F(QueryRunner, ATableOutOfOrderIsReadInPageThenRelativoOrder) {
    // Rows are written out of order. Hits come back sorted by page and then relativo, and the
    // non-matching Y row is left out.
    table("CLIENTE", "C", {{"X", 9, 1, 1}, {"X", 2, 2, 1}, {"Y", 1, 1, 1}, {"X", 2, 1, 7}});
    auto hits = run({{"CLIENTE", "=", "X", ""}});
    ASSERT_TRUE(hits.ok());
    EXPECT_EQ(pages(*hits), (std::vector<std::string>{"A2:1", "A2:2", "A9:1"}));
}

// The field type chooses how the value is read. N values accept '.' for thousands and ',' for
// decimals, so "1.234,5" is 1234.5 against a padded cell. DT values read as day/month/year are
// compared with yyyymmdd cells. A blank C cell counts as NULL. Operators ignore letter case and
// extra spaces, so "not  <=" 99 on 100 is true.
TEST(Condition, OperatorsByFieldType) {
    struct Case {
        const char* type;
        const char* op;
        const char* value;
        const char* cell;
        char cellType;
        bool expected;
    };
    const DateFormat dmy = DateFormat::dayMonthYear();
    for (const Case& c : std::vector<Case>{
             {"C", "=", "ACME", "ACME    ", 'C', true},
             {"C", "NOT =", "ACME", "ACME    ", 'C', false},
             {"C", "<", "B", "ACME", 'C', true},
             {"C", "LIKE", "AC%", "ACME", 'C', true},
             {"C", "LIKE", "a%", "ACME", 'C', false},
             {"C", "LIKE", "A_ME", "ACME", 'C', true},
             {"C", "NOT LIKE", "%X%", "ACME", 'C', true},
             {"C", "IN", "('BETA', ACME)", "ACME", 'C', true},
             {"C", "NOT IN", "(BETA, GAMA)", "ACME", 'C', true},
             {"C", "IS", "NULL", "        ", 'C', true},
             {"C", "IS NOT", "NULL", "        ", 'C', false},
             {"C", "<>", "X", "        ", 'C', false},  // null satisfies no comparison
             {"N", "=", "100", "            100.0000", 'N', true},
             {"N", ">=", "1.234,5", "           1234.5000", 'N', true},
             {"N", "BETWEEN", "100 AND 200", "  200.0000", 'N', true},
             {"N", "NOT BETWEEN", "100 and 200", "  200.0000", 'N', false},
             {"N", "not  <=", "99", "  100", 'N', true},
             {"DT", "=", "31/12/2005", "20051231", 'D', true},
             {"DT", ">", "1/1/2006", "20051231", 'D', false},
             {"DT", "BETWEEN", "01/12/2005 AND 31/12/2005", "20051231", 'D', true},
         }) {
        auto condition = Condition::compile({"F", c.op, c.value, ""}, c.type, dmy);
        ASSERT_TRUE(condition.ok()) << c.op << " " << c.value << ": " << condition.error().message;
        EXPECT_EQ(condition->matches(c.cell, c.cellType), c.expected)
            << c.type << " " << c.op << " " << c.value << " on '" << c.cell << "'";
    }
}

// Each bad value or operator makes compile fail, and the exact message is checked. 31/02/2005 is
// refused even though it is written in the right shape.
TEST(Condition, BadValuesStopWithTheirMessage) {
    struct Case {
        const char* type;
        const char* op;
        const char* value;
        const char* message;
    };
    const DateFormat dmy = DateFormat::dayMonthYear();
    for (const Case& c : std::vector<Case>{
             {"N", "=", "12a", "Valor \"12a\" não é um número válido para o campo F"},
             {"C", "=~", "x", "Operador inválido na condição do campo F: \"=~\""},
             {"C", "IN", "A, B", "Lista inválida para IN no campo F, use (valor1, valor2, ...)"},
             {"C", "IN", "(A,,B)", "Lista inválida para IN no campo F, use (valor1, valor2, ...)"},
             {"N", "BETWEEN", "1 2",
              "Faixa inválida para BETWEEN no campo F, use valor1 AND valor2"},
             {"DT", "=", "2005-12-31", "Formato da data informada inválido, verifique"},
             {"DT", "=", "31/02/2005", "Formato da data informada inválido, verifique"},
             {"N", "LIKE", "1%", "LIKE só se aplica a campos do tipo C (campo F)"},
         }) {
        auto condition = Condition::compile({"F", c.op, c.value, ""}, c.type, dmy);
        ASSERT_FALSE(condition.ok()) << c.op << " " << c.value;
        EXPECT_EQ(condition.error().message, c.message);
    }
    auto iso = DateFormat::parse("yyyy-MM-dd");
    ASSERT_TRUE(iso.ok());
    // A "yyyy-MM-dd" pattern reads into the same yyyymmdd integer that the cells hold.
    EXPECT_EQ(iso->read("2005-12-31"), 20051231);
    EXPECT_FALSE(DateFormat::parse("DD/MM").ok());
}

TEST_F(QueryRunner, BadInputStopsTheSearchWithItsMessage) {
    table("CLIENTE", "C", {{"ACME", 1, 1, 1}});
    table("VALOR", "N", {{"10", 1, 1, 1}});
    struct Case {
        std::vector<QueryRow> rows;
        std::string message;
    };
    // The cases are an unknown field, a bad number in the second row, a trailing AND with no row
    // after it, and a missing connector between two rows.
    for (const Case& c : std::vector<Case>{
             {{{"NOME", "=", "X", ""}}, "O campo NOME não é campo de índice deste relatório"},
             {{{"CLIENTE", "=", "ACME", "AND"}, {"VALOR", "=", "dez", ""}},
              "Valor \"dez\" não é um número válido para o campo VALOR"},
             {{{"CLIENTE", "=", "ACME", "AND"}},
              "Conectores da query inválidos, verifique a coluna Conector"},
             {{{"CLIENTE", "=", "ACME", ""}, {"VALOR", "=", "10", ""}},
              "Conectores da query inválidos, verifique a coluna Conector"},
         }) {
        auto hits = run(c.rows);
        ASSERT_FALSE(hits.ok());
        EXPECT_EQ(hits.error().message, c.message);
    }

    // A missing table, then a damaged one.
    fs::remove(IndexTable::expectedPath(dataFile, "VALOR"));
    auto missing = run({{"VALOR", "=", "10", ""}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message,
              "Tabela de índice não encontrada: " + (folder.path() / "VENDAS01VALOR.DBF").string());
    fs::path cliente = IndexTable::expectedPath(dataFile, "CLIENTE");
    // Cutting 5 bytes off the table must be reported as damage, not read as fewer rows.
    fs::resize_file(cliente, fs::file_size(cliente) - 5);
    auto damaged = run({{"CLIENTE", "=", "ACME", ""}});
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().message, "Tabela de índice danificada: " + cliente.string());
}

TEST_F(QueryRunner, AFifoInPlaceOfATableStopsTheSearchWithoutWaiting) {
    table("CLIENTE", "C", {{"ACME", 1, 1, 1}});
    const fs::path cliente = IndexTable::expectedPath(dataFile, "CLIENTE");
    testing::makeFifo(cliente);
    // The search runs under a time limit, so opening the FIFO has to fail at once rather than wait
    // for a writer.
    auto hits = testing::readWithinTimeLimit(cliente, [&] {
        return run({{"CLIENTE", "=", "ACME", ""}});
    });
    ASSERT_FALSE(hits.ok());
    EXPECT_EQ(hits.error().message, "Tabela de índice não pode ser aberta: " + cliente.string() +
                                        " (não é um arquivo regular)");
}

TEST_F(QueryRunner, TableNameExactFirstThenIgnoringCase) {
    table("CLIENTE", "C", {{"ACME", 4, 1, 1}});
    // The table is renamed to lower case. The search tries the exact name first and then a match
    // that ignores case in the same folder.
    fs::rename(IndexTable::expectedPath(dataFile, "CLIENTE"),
               folder.path() / "vendas01cliente.dbf");
    auto hits = run({{"CLIENTE", "=", "ACME", ""}});
    ASSERT_TRUE(hits.ok()) << hits.error().message;
    EXPECT_EQ(pages(*hits), (std::vector<std::string>{"A4:1"}));
}

TEST_F(QueryRunner, AFieldUnderBlockedColumnsIsRefused) {
    // SALARIO covers columns 53 to 62 and overlaps the blanked 55 to 60. NOME covers 11 to 30 and
    // does not.
    table("SALARIO", "N", {{"1234.5", 1, 1, 4}}, 53, 10);
    table("NOME", "C", {{"ANA", 1, 1, 4}}, 11, 20);
    // Columns 55 to 60 blanked on lines 4 to 40, as a blocking rule does.
    render::FieldBlocker blocker = [](const std::string& line, int number) {
        std::string out = line;
        // Lines shorter than 55 are left alone. The min keeps the replacement inside the line when
        // it ends before column 60.
        if (number >= 4 && number <= 40 && out.size() >= 55) {
            out.replace(54, std::min<std::size_t>(6, out.size() - 54),
                        std::min<std::size_t>(6, out.size() - 54), ' ');
        }
        return out;
    };
    auto refused = run({{"SALARIO", ">", "1000", ""}}, blocker);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "O campo SALARIO está bloqueado para este usuário; a pesquisa por ele não é "
              "permitida");
    auto allowed = run({{"NOME", "=", "ANA", ""}}, blocker);
    ASSERT_TRUE(allowed.ok()) << allowed.error().message;
    EXPECT_EQ(allowed->size(), 1u);
}

}  // namespace
}  // namespace vellumark::search
