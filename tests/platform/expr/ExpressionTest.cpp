/*
 * Checks filter expressions by running one table of filters over the same four rows along two
 * paths. In memory, a filter is parsed and evaluated with a resolver that looks names up in one
 * row. In the database, it is turned into a WHERE condition with bound values and run over a table
 * filled from those rows. Both paths must give the same row indexes, so rows, filters and variable
 * values are shared between them. The remaining tests pin down the SQL text, what translation
 * refuses, syntax errors, name handling and comparisons between different kinds of value.
 */
#include "platform/expr/Expression.h"

#include "platform/date/Date.h"

#include "support/DbTest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Row = std::map<std::string, db::Value>;

int32_t day(int y, int m, int d) { return date::fromYmd(y, m, d); }

// Quotation headers; the comments say what each row is there to catch.
const std::vector<Row> &rows()
{
    // The expected sets hold positions in this vector, so a new row belongs at the end and the
    // sets must then be checked against it. NRO_CTZ has to stay unique: it is the primary key of
    // the SQL table and the way back from a selected row to its index.
    static const std::vector<Row> r = {
        {{"NRO_CTZ", std::string("00000012")}, {"VIA", std::string("A")}, {"F_EMISION", db::DayNumber{day(2026, 12, 5)}},
         {"COMPANIA", std::string("cia1 ")}, {"BODEGA", std::string("B01")}, {"STATUS", std::string("2")},
         {"TOTAL", 1500.5}, {"COMPRADOR", std::string("camión")}},
        // 28.11.2026 is above 01.12.2026 as text, below it as a date; VIA keeps trailing blanks.
        {{"NRO_CTZ", std::string("00000045")}, {"VIA", std::string("C  ")}, {"F_EMISION", db::DayNumber{day(2026, 11, 28)}},
         {"COMPANIA", std::string("CIA1")}, {"BODEGA", std::string("b01")}, {"STATUS", std::string("3")},
         {"TOTAL", 999.99}, {"COMPRADOR", std::string("ana")}},
        // No date; blank state.
        {{"NRO_CTZ", std::string("00000100")}, {"VIA", std::string("D")}, {"F_EMISION", db::DayNumber{0}},
         {"COMPANIA", std::string("CIA2")}, {"BODEGA", std::string("B01")}, {"STATUS", std::string("")},
         {"TOTAL", 0.0}, {"COMPRADOR", std::string("")}},
        // A quote in a code; 01.01.2027 is below 31.12.2026 as text.
        {{"NRO_CTZ", std::string("00000101")}, {"VIA", std::string("O'Brien")}, {"F_EMISION", db::DayNumber{day(2027, 1, 1)}},
         {"COMPANIA", std::string("CIA1")}, {"BODEGA", std::string("B01")}, {"STATUS", std::string("2")},
         {"TOTAL", -20.0}, {"COMPRADOR", std::string("ÑANDÚ")}},
    };
    return r;
}

// Both resolverFor and ctzColumns take variables from here, so the two paths see the same values.
// Case and trailing blanks differ from the rows: "b01  " becomes "B01" through clip and Upper.
std::optional<db::Value> variable(const std::string &name)
{
    if (name == "GLO:CIAUSR") return std::string("Cia1");
    if (name == "GLO:BODEGA") return std::string("b01  ");
    if (name == "GLO:STATUS") return std::string("2");
    return std::nullopt;
}

// The resolver holds the row by reference and must not outlive it; the rows here are static.
expr::Resolver resolverFor(const Row &row)
{
    return [&row](const std::string &name) -> std::optional<db::Value> {
        // rfind with position 0 tests for the prefix. A CTZ: name without such a column ends in
        // nullopt and does not fall back to the variables.
        if (name.rfind("CTZ:", 0) == 0) {
            auto it = row.find(name.substr(4));
            if (it != row.end())
                return it->second;
            return std::nullopt;
        }
        return variable(name);
    };
}

std::set<int> passing(const expr::Expression &e)
{
    std::set<int> out;
    for (int i = 0; i < int(rows().size()); ++i) {
        std::string error;
        if (e.evaluate(resolverFor(rows()[i]), &error))
            out.insert(i);
        // Without this check an evaluation that failed would look like a row that does not match.
        EXPECT_EQ(error, "");
    }
    return out;
}

// The name becomes part of a test name, so it must be unique and use only letters, digits and
// underscores. The filter is a bare pointer, so its text has to outlive the case.
struct FilterCase {
    const char *name;
    const char *filter;
    std::set<int> rows;
};

// The first parenthesis is left open, and whoever appends to this text must close it. Alone, these
// conditions pass rows 0, 1 and 3; row 2 fails because its company is CIA2.
const std::string kStart = "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) AND Upper(clip(ctz:BODEGA)) = "
                           "Upper(clip(glo:BODEGA)) AND Upper(clip(ctz:status)) >= '2'";

const std::vector<FilterCase> &filterCases()
{
    // These strings are static because the cases below keep their c_str() pointers. Row 1 passes
    // the range up to 'C' although its VIA is "C  ", as trailing blanks do not count.
    static const std::string withVia = kStart + " And CTZ.VIA >= 'A' AND CTZ.VIA <= 'C')";
    static const std::string withDates = kStart + " And CTZ.F_EMISION >= '01.12.2026' AND CTZ.F_EMISION <= '31.12.2026')";
    static const std::string noRows = kStart + ")";
    // Several sets tell a right reading from a wrong one. For parenthesesFirst, row 0 has VIA A
    // but status 2, so it fails; without the parentheses it would pass through the OR. For
    // notBindsTighterThanAnd, a NOT over the whole condition would pass rows 1, 2 and 3 instead of
    // row 3 alone. For numberWithNumericText, '1,000' is read as one thousand, so 1500.5 passes
    // and 999.99 does not.
    static const std::vector<FilterCase> c = {
        {"criteriaViaRange", withVia.c_str(), {0, 1}},
        {"criteriaDateRange", withDates.c_str(), {0}},
        {"criteriaWithoutRows", noRows.c_str(), {0, 1, 3}},
        {"dateLowerBoundAsDate", "CTZ.F_EMISION >= '01.12.2026'", {0, 3}},
        {"dateUpperBoundAsDate", "CTZ.F_EMISION <= '31.12.2026'", {0, 1, 2}},
        {"dateBelowBound", "CTZ.F_EMISION < '05.12.2026'", {1, 2}},
        {"dateNotEqual", "CTZ.F_EMISION <> '05.12.2026'", {1, 2, 3}},
        {"emptyDateBoundIsNoDate", "CTZ:F_EMISION = ''", {2}},
        {"everyDateIsAtLeastNone", "CTZ:F_EMISION >= ''", {0, 1, 2, 3}},
        {"someDate", "ctz:f_emision > ''", {0, 1, 3}},
        {"quoteInsideLiteral", "CTZ:VIA = 'O''Brien'", {3}},
        {"trailingBlanksIgnored", "CTZ:VIA = 'C'", {1}},
        {"quotationNumberRange", "CTZ:NRO_CTZ >= '00000045' AND CTZ:NRO_CTZ <= '00000100'", {1, 2}},
        {"andBindsTighterThanOr", "CTZ:VIA = 'A' OR CTZ:VIA = 'C' AND CTZ:STATUS = '2'", {0}},
        {"parenthesesFirst", "(CTZ:VIA = 'A' OR CTZ:VIA = 'C') AND CTZ:STATUS = '3'", {1}},
        {"notBindsTighterThanAnd", "NOT CTZ:VIA = 'A' AND CTZ:STATUS = '2'", {3}},
        {"notOfGroup", "not (CTZ:VIA = 'A' or CTZ:VIA = 'D')", {1, 3}},
        {"blankStateBelowOne", "Upper(Clip(ctz:status)) < '1'", {2}},
        {"numberWithNumber", "CTZ:TOTAL > 999.99", {0}},
        {"numberWithNumericText", "CTZ:TOTAL >= '1,000'", {0}},
        {"negativeNumber", "CTZ:TOTAL < -10", {3}},
        {"upperOfAccents", "UPPER(CTZ:COMPRADOR) = 'CAMIÓN' OR UPPER(CTZ:COMPRADOR) = 'ÑANDÚ'", {0, 3}},
        {"variablesOnly", "Upper(clip(glo:status)) = '2'", {0, 1, 2, 3}},
        {"variablesOnlyFalse", "glo:status = '3' AND CTZ:VIA = 'A'", {}},
    };
    return c;
}

class Filter : public testing::TestWithParam<FilterCase> {};

TEST_P(Filter, passesTheExpectedRows)
{
    std::string error;
    auto e = expr::Expression::parse(GetParam().filter, &error);
    ASSERT_TRUE(e) << error;
    EXPECT_EQ(passing(*e), GetParam().rows);
}

// ---- the same rows through SQL, on both engines

class ExpressionDb : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here before the database is used.
        if (IsSkipped())
            return;
        // Dates as the drivers keep them: DATE on PostgreSQL, ISO text on SQLite, NULL for none.
        std::string dateType = isPostgres() ? "DATE" : "TEXT";
        // The text columns are VARCHAR, which keeps the trailing blanks of "C  " and "cia1 ", so
        // the generated SQL has to deal with them itself.
        ASSERT_TRUE(db().exec("CREATE TABLE CTZ (NRO_CTZ VARCHAR(20) PRIMARY KEY, VIA VARCHAR(20), F_EMISION " + dateType +
                              ", COMPANIA VARCHAR(20), BODEGA VARCHAR(20), STATUS VARCHAR(2), TOTAL DOUBLE PRECISION,"
                              " COMPRADOR VARCHAR(20))"))
            << db().error().message;
        for (const Row &r : rows()) {
            std::vector<db::Value> values;
            // The INSERT names no columns, so this list must follow the order of CREATE TABLE.
            // at() throws if a row lacks a column, so no value can silently shift into another
            // place.
            for (const char *col : {"NRO_CTZ", "VIA", "F_EMISION", "COMPANIA", "BODEGA", "STATUS", "TOTAL", "COMPRADOR"})
                values.push_back(r.at(col));
            ASSERT_TRUE(db().exec("INSERT INTO CTZ VALUES (?,?,?,?,?,?,?,?)", values)) << db().error().message;
        }
    }

    // Runs a generated condition and maps the keys it returns to indexes in rows(), which makes
    // the result comparable with the set from passing().
    std::set<int> select(const std::string &where, const std::vector<db::Value> &params)
    {
        std::set<int> out;
        auto cur = db().query("SELECT NRO_CTZ FROM CTZ WHERE " + where, params);
        if (!cur) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded and an empty set returned.
            ADD_FAILURE() << db().error().message << " in " << where;
            return out;
        }
        while (cur->next())
            for (int i = 0; i < int(rows().size()); ++i)
                if (std::get<std::string>(rows()[i].at("NRO_CTZ")) == cur->text(0))
                    out.insert(i);
        // The loop also ends when reading fails; this tells a broken read from the end of the
        // rows.
        EXPECT_FALSE(cur->error()) << cur->error().message;
        return out;
    }
};

// The SQL counterpart of resolverFor: a CTZ: name becomes a column with its kind, a variable
// becomes a bound value, and nullopt makes toSql refuse the expression. The kind decides how a
// literal is treated, so '01.12.2026' is bound as a date against F_EMISION.
std::optional<expr::SqlName> ctzColumns(const std::string &name)
{
    using expr::ColumnKind;
    using expr::SqlName;
    static const std::map<std::string, ColumnKind> kinds = {
        {"NRO_CTZ", ColumnKind::Text}, {"VIA", ColumnKind::Text}, {"F_EMISION", ColumnKind::Date},
        {"COMPANIA", ColumnKind::Text}, {"BODEGA", ColumnKind::Text}, {"STATUS", ColumnKind::Text},
        {"TOTAL", ColumnKind::Number}, {"COMPRADOR", ColumnKind::Text}};
    if (name.rfind("CTZ:", 0) == 0) {
        auto it = kinds.find(name.substr(4));
        if (it == kinds.end())
            return std::nullopt;
        SqlName n = SqlName::col("CTZ." + it->first, it->second);
        n.trimmed = it->first == "NRO_CTZ";   // the key is stored without blanks: compared as it is
        return n;
    }
    if (auto v = variable(name))
        return SqlName::bound(*v);
    return std::nullopt;
}

// The case name is appended to the test name, so a single filter can be picked out when running
// the tests.
INSTANTIATE_TEST_SUITE_P(Rows, Filter, testing::ValuesIn(filterCases()),
                         [](const testing::TestParamInfo<FilterCase> &i) { return std::string(i.param.name); });

TEST_P(ExpressionDb, sqlPassesTheSameRowsAsEvaluate)
{
    for (const FilterCase &c : filterCases()) {
        // All the filters run inside one test, so the trace is what names the filter in a failure
        // message.
        SCOPED_TRACE(c.name);
        // UPPER of both engines (SQLite; PostgreSQL under the C locale) changes only ASCII letters.
        if (std::string(c.name) == "upperOfAccents")
            continue;
        auto e = expr::Expression::parse(c.filter);
        ASSERT_TRUE(e);
        // A new vector for each filter keeps the bound values in step with the question marks of
        // its own statement.
        std::vector<db::Value> params;
        std::string error;
        auto sql = e->toSql(ctzColumns, &params, &error);
        ASSERT_TRUE(sql) << error;
        EXPECT_EQ(select(*sql, params), c.rows) << *sql;
    }
}

TRAVO_INSTANTIATE_DB_TESTS(ExpressionDb);

TEST(ExpressionSql, criteriaFilterBecomesBoundConditions)
{
    auto e = expr::Expression::parse(kStart + " And CTZ.F_EMISION >= '01.12.2026' AND CTZ.F_EMISION <= '31.12.2026')");
    ASSERT_TRUE(e);
    std::vector<db::Value> params;
    auto sql = e->toSql(ctzColumns, &params);
    ASSERT_TRUE(sql);
    // A row without a date counts as earlier than all dates, but in SQL NULL <= ? is not true. The
    // upper bound therefore needs the IS NULL branch, while the lower bound may simply let NULL
    // fail.
    EXPECT_EQ(*sql, "((((UPPER(RTRIM(CTZ.COMPANIA)) = ? AND UPPER(RTRIM(CTZ.BODEGA)) = ?) AND UPPER(RTRIM(CTZ.STATUS)) >= ?)"
                    " AND CTZ.F_EMISION >= ?) AND (CTZ.F_EMISION IS NULL OR CTZ.F_EMISION <= ?))");
    // Values stand in the order of the question marks. The variable sides are worked out
    // beforehand: "Cia1" is bound as "CIA1" and "b01  " as "B01".
    std::vector<db::Value> expected = {std::string("CIA1"), std::string("B01"), std::string("2"),
                                       db::DayNumber{day(2026, 12, 1)}, db::DayNumber{day(2026, 12, 31)}};
    EXPECT_EQ(params, expected);
}

// These filters parse, and it is toSql that turns them down. Evaluation is more lenient in places:
// it accepts a lone value as a condition, as mixedKindsCompareSensibly shows, whereas a lone
// column has no translation.
TEST(ExpressionSql, refusesWhatItCannotTranslateExactly)
{
    struct Case { const char *filter; const char *error; };
    for (const Case &c : {Case{"CTZ:NOPE = 'A'", "Columna no permitida en la expresión: CTZ:NOPE"},
                          Case{"GLO:OTRA = 'A'", "Columna no permitida en la expresión: GLO:OTRA"},
                          Case{"CTZ:NRO_CTZ >= 45", "Comparación de una columna de texto con un número o una fecha"},
                          Case{"CTZ:F_EMISION >= 'mañana'", "Comparación de una columna de fecha con un valor que no es una fecha"},
                          Case{"CTZ:TOTAL = 'mucho'", "Comparación de una columna numérica con un texto que no es un número"},
                          Case{"CTZ:VIA AND CTZ:STATUS = '2'", "Una columna sola no es una condición"}}) {
        auto e = expr::Expression::parse(c.filter);
        ASSERT_TRUE(e) << c.filter;
        std::vector<db::Value> params;
        std::string error;
        EXPECT_EQ(e->toSql(ctzColumns, &params, &error), std::nullopt) << c.filter;
        EXPECT_EQ(error, c.error) << c.filter;
        // A refused expression must not leave values behind for a statement that will never run.
        EXPECT_TRUE(params.empty());
    }
}

TEST(ExpressionSql, knownPartsFoldAway)
{
    // The vector is shared by the three calls, so the single "A" at the end shows that the folded
    // parts bound nothing.
    std::vector<db::Value> params;
    EXPECT_EQ(expr::Expression::parse("Upper(clip(glo:ciausr)) = 'CIA1'")->toSql(ctzColumns, &params), "1=1");
    // GLO:STATUS is "2", so the left side is false and the column condition disappears with it. In
    // the next line the left side is true and only the column condition remains.
    EXPECT_EQ(expr::Expression::parse("glo:status = '3' AND CTZ:VIA = 'A'")->toSql(ctzColumns, &params), "1=0");
    EXPECT_EQ(expr::Expression::parse("glo:status = '2' AND CTZ:VIA = 'A'")->toSql(ctzColumns, &params), "RTRIM(CTZ.VIA) = ?");
    EXPECT_EQ(params, std::vector<db::Value>{std::string("A")});
}

// ---- syntax and names

TEST(ExpressionParse, badSyntaxIsReportedWithItsPlace)
{
    struct Case { const char *filter; const char *error; };
    // Positions start at 1 and count characters, not bytes: in CTZ:VIA = 'Ñ' @ the @ is the 15th
    // character but the 16th byte in UTF-8. Text that ends too soon is reported one past its end,
    // so the ten characters of "CTZ:VIA = " give 11.
    for (const Case &c : {Case{"", "Expresión incorrecta: la expresión termina antes de tiempo (posición 1)"},
                          Case{"CTZ:VIA = ", "Expresión incorrecta: la expresión termina antes de tiempo (posición 11)"},
                          Case{"CTZ:VIA = 'abc", "Expresión incorrecta: falta la comilla que cierra el texto (posición 11)"},
                          Case{"(CTZ:VIA = 'A'", "Expresión incorrecta: se esperaba ')' (posición 15)"},
                          Case{"CTZ:VIA = 'A')", "Expresión incorrecta: sobra texto (posición 14)"},
                          Case{"FOO(CTZ:VIA) = 'A'", "Expresión incorrecta: función desconocida FOO (posición 1)"},
                          Case{"CTZ:VIA == 'A'", "Expresión incorrecta: se esperaba un valor (posición 10)"},
                          Case{"a = b = c", "Expresión incorrecta: dos comparaciones seguidas (posición 7)"},
                          Case{"AND x = 1", "Expresión incorrecta: falta un valor antes de AND (posición 1)"},
                          Case{"año = 1 @", "Expresión incorrecta: carácter inesperado '\xC3' (posición 2)"},
                          Case{"CTZ:VIA = 'Ñ' @", "Expresión incorrecta: carácter inesperado '@' (posición 15)"},
                          Case{"12abc = 1", "Expresión incorrecta: número mal escrito (posición 1)"},
                          Case{"CTZ:VIA = 'A' CTZ:VIA", "Expresión incorrecta: sobra texto (posición 15)"}}) {
        std::string error;
        EXPECT_EQ(expr::Expression::parse(c.filter, &error), std::nullopt) << c.filter;
        EXPECT_EQ(error, c.error) << c.filter;
    }
}

TEST(ExpressionParse, deepNestingIsRefusedNotOverflowed)
{
    // A parser that called itself for each parenthesis without a limit could exhaust the stack
    // here, which would end the whole test program instead of failing one test.
    std::string deep = std::string(100000, '(') + "1 = 1" + std::string(100000, ')');
    std::string error;
    EXPECT_EQ(expr::Expression::parse(deep, &error), std::nullopt);
    EXPECT_NE(error.find("demasiados niveles"), std::string::npos) << error;
    // The limit must leave room for ordinary nesting; fifty levels have to pass.
    std::string fine = std::string(50, '(') + "1 = 1" + std::string(50, ')');
    EXPECT_TRUE(expr::Expression::parse(fine));
}

TEST(ExpressionParse, namesAreNormalised)
{
    auto e = expr::Expression::parse("Upper(clip(ctz:status)) = Upper(clip(glo:status)) And CTZ.VIA >= 'A' AND ctz:via <= 'C'");
    ASSERT_TRUE(e);
    // Names come out in upper case with a colon, once each, in order of first appearance: CTZ.VIA
    // and ctz:via are one entry.
    EXPECT_EQ(e->names(), (std::vector<std::string>{"CTZ:STATUS", "GLO:STATUS", "CTZ:VIA"}));
    EXPECT_EQ(expr::normaliseName("ctz.nro_ctz"), "CTZ:NRO_CTZ");
    // quote() doubles the inner quote, the form in which the parser reads it back.
    EXPECT_EQ(expr::quote("O'Brien"), "'O''Brien'");
    EXPECT_EQ(expr::quote(""), "''");
}

TEST(ExpressionEvaluate, unknownNameIsAnError)
{
    auto e = expr::Expression::parse("CTZ:VIA = 'A' OR CTZ:NOPE = 'x'");
    ASSERT_TRUE(e);
    std::string error;
    // Row 0 has VIA A, so the left side of the OR is already true. The unknown name on the right
    // must still make the result false and set the error.
    EXPECT_FALSE(e->evaluate(resolverFor(rows()[0]), &error));
    EXPECT_EQ(error, "Nombre desconocido en la expresión: CTZ:NOPE");
}

TEST(ExpressionEvaluate, mixedKindsCompareSensibly)
{
    // The resolver ignores the name it is asked for and returns the given value, so X stands for
    // that value.
    auto eval = [](const char *filter, db::Value v) {
        auto e = expr::Expression::parse(filter);
        EXPECT_TRUE(e) << filter;
        return e->evaluate([&](const std::string &) { return std::optional<db::Value>(v); });
    };
    EXPECT_TRUE(eval("X = '45'", int64_t(45)));
    EXPECT_TRUE(eval("X < '100'", int64_t(45)));           // numerically, not as text
    EXPECT_TRUE(eval("X = ''", int64_t(0)));
    // 'abc' is not a number, so both sides are compared as text. '4' sorts before 'a', which makes
    // the filter false.
    EXPECT_TRUE(eval("X > 'abc'", int64_t(45)) == ("45" > std::string("abc")));
    EXPECT_TRUE(eval("X = ''", db::Null{}));
    // Null sorts before any date, in line with the IS NULL branch of the SQL.
    EXPECT_TRUE(eval("X < '01.01.1900'", db::Null{}));
    EXPECT_TRUE(eval("X = '2026-12-05'", db::DayNumber{day(2026, 12, 5)}));
    EXPECT_TRUE(eval("X = '05.12.2026'", db::DayNumber{day(2026, 12, 5)}));
    EXPECT_TRUE(eval("X", std::string("a")));
    // As a condition on its own, text made only of blanks is false, and so is the number 0 in the
    // next line.
    EXPECT_FALSE(eval("X", std::string("  ")));
    EXPECT_TRUE(eval("NOT X", int64_t(0)));
}

} // namespace
