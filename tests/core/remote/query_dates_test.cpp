/*
 * Tests withServiceDates. It takes an easy query whose date values were typed in the user's format
 * and returns a copy with those values rewritten as dd/mm/yyyy for the service. Operators,
 * connectors, text fields and fields outside the key go as typed. fields() supplies a key with a
 * text field CLIENTE and a date field DATA, and monthDayYear() the M/d/yy format the user types
 * in. A value the local search would refuse fails the whole call with that search's own message.
 */
#include "core/remote/query_dates.h"

#include <gtest/gtest.h>

namespace vellumark::remote {
namespace {

// A two-field key: CLIENTE of type "C" and DATA of type "DT"; only rows naming DATA are rewritten.
store::DefChave fields() {
    store::IndexField cliente;
    cliente.name = "CLIENTE";
    cliente.type = "C";
    store::IndexField data;
    data.name = "DATA";
    data.type = "DT";
    return store::DefChave::fromIndexFields({cliente, data});
}

search::DateFormat monthDayYear() {
    auto format = search::DateFormat::parse("M/d/yy");
    // A format that fails to parse throws, so the test stops at once instead of running without a
    // format.
    if (!format) throw std::runtime_error(format.error().message);
    return *format;
}

TEST(QueryDatesTest, DateValuesAreRewrittenWhereTheyStand) {
    struct Case {
        const char* op;
        const char* typed;
        const char* sent;
    };
    // Worked case: "1/31/24" read as M/d/yy is the 31st of January 2024 and is sent as
    // "31/01/2024". Blanks around a lone value are dropped. IN lists and BETWEEN ranges keep their
    // brackets, quotes, spacing and "and", with only each date replaced. NULL passes unchanged.
    const Case cases[] = {
        {"=", " 1/31/24 ", "31/01/2024"},
        {">=", "12/5/99", "05/12/1999"},
        {"IN", "( '1/31/24', 2/1/24 )", "( '31/01/2024', 01/02/2024 )"},
        {"not between", "1/1/24 and '2/29/24'", "01/01/2024 and '29/02/2024'"},
        {"IS NOT", "NULL", "NULL"},
    };
    for (const Case& c : cases) {
        search::EasyQuery query;
        // CLIENTE holds a value shaped like a date, which shows that a text field is not
        // rewritten.
        query.rows[0] = {"CLIENTE", "=", "1/31/24", "AND"};
        query.rows[1] = {"DATA", c.op, c.typed, ""};
        auto sent = withServiceDates(query, fields(), monthDayYear());
        ASSERT_TRUE(sent.ok()) << c.typed << ": " << sent.error().message;
        EXPECT_EQ(sent->rows[1].valor, c.sent) << c.typed;
        // Text fields and the rest of the row go as typed.
        EXPECT_EQ(sent->rows[0], query.rows[0]);
        EXPECT_EQ(sent->rows[1].operador, c.op);
    }
}

TEST(QueryDatesTest, ValuesTheLocalSearchRefusesAreRefusedWithItsMessage) {
    struct Case {
        const char* op;
        const char* typed;
        const char* message;
    };
    // "31/01/2024" fails because 31 is no month in M/d/yy, and "2/30/24" is no real date. One bad
    // member spoils an IN list. BETWEEN without AND and IN without brackets are refused with
    // messages that name the field.
    const Case cases[] = {
        {"=", "31/01/2024", "Formato da data informada inválido, verifique"},
        {"=", "2/30/24", "Formato da data informada inválido, verifique"},
        {"IN", "(1/31/24, 2024-02-01)", "Formato da data informada inválido, verifique"},
        {"BETWEEN", "1/1/24", "Faixa inválida para BETWEEN no campo DATA, use valor1 AND valor2"},
        {"IN", "1/1/24", "Lista inválida para IN no campo DATA, use (valor1, valor2, ...)"},
    };
    for (const Case& c : cases) {
        search::EasyQuery query;
        query.rows[0] = {"DATA", c.op, c.typed, ""};
        auto sent = withServiceDates(query, fields(), monthDayYear());
        ASSERT_FALSE(sent.ok()) << c.typed;
        EXPECT_EQ(sent.error().message, c.message);
    }
}

TEST(QueryDatesTest, RowsAfterABlankFieldAndUnknownFieldsAreLeftToTheServer) {
    search::EasyQuery query;
    // OUTRO is not in the key, so its value goes as typed.
    query.rows[0] = {"OUTRO", "=", "1/31/24", ""};
    // Row 1 is left blank, and the DATA row after it is still converted.
    query.rows[2] = {"DATA", "=", "1/31/24", ""};
    auto sent = withServiceDates(query, fields(), monthDayYear());
    ASSERT_TRUE(sent.ok());
    EXPECT_EQ(sent->rows[0].valor, "1/31/24");
    // Sent though it follows a blank row: the server gets it in the service's form.
    EXPECT_EQ(sent->rows[2].valor, "31/01/2024");
}

}  // namespace
}  // namespace vellumark::remote
