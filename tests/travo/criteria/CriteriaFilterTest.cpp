/*
 * Checks that a criteria filter selects the same quotations whether it is evaluated record by
 * record or translated to SQL. The fixture inserts quotations through a session, then passing()
 * runs one compiled filter both ways and returns two sets of keys. The filter text itself is built
 * by the criteria queue, so the first test covers the path from a typed criterion to the selected
 * rows. The second test covers which names the compiler accepts.
 */
#include "travo/criteria/CriteriaFilter.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/CriteriaText.h"

#include "host/session/Session.h"
#include "platform/date/Date.h"
#include "support/DbTest.h"

#include <set>

using namespace travo;

namespace {

class CriteriaFilterTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so this one has to stop by
        // itself before it uses the database.
        if (IsSkipped())
            return;
        ASSERT_TRUE(host::createSchema(db()));
        session = std::make_unique<host::Session>(connect());
    }
    void TearDown() override
    {
        // The session owns a connection from connect(), so it goes before the base class tears the
        // database down. After a skip it is null and reset() does nothing.
        session.reset();
        DbTest::TearDown();
    }
    void add(const char *cns, const char *company, const char *nro, const char *via, int32_t emision,
             const char *status = "2")
    {
        auto &c = session->rec.CTZ;
        // The record buffer is shared by all inserts; without clearing it, columns not set below
        // would keep the previous quotation's values.
        c.clear();
        c.CNSCTZ = cns;
        c.COMPANIA = company;
        c.BODEGA = "01";
        c.NRO_CTZ = nro;
        c.VIA = via;
        c.F_EMISION = emision;
        c.STATUS = status;
        ASSERT_TRUE(session->Access.CTZ.insert()) << session->Access.CTZ.error().message;
    }
    // Quotations passing, by evaluating each record and through SQL.
    std::pair<std::set<std::string>, std::set<std::string>> passing(const CriteriaFilter &f, const FilterVariables &v)
    {
        std::set<std::string> evaluated, selected;
        auto &fm = session->Access.CTZ;
        // The buffer still holds the last inserted quotation, so it is cleared before the read by
        // key starts.
        session->rec.CTZ.clear();
        fm.set("CTZLLAVE0");
        while (fm.next())
            if (f.passes(session->rec.CTZ, v))
                evaluated.insert(session->rec.CTZ.CNSCTZ.clipped());
        std::vector<db::Value> params;
        std::string error;
        // toSql fills params together with the text, so both must go to the same query.
        auto sql = f.toSql(v, &params, &error);
        EXPECT_TRUE(sql) << error;
        if (sql) {
            auto c = db().query("SELECT CNSCTZ FROM CTZ WHERE " + *sql, params);
            EXPECT_TRUE(c) << *sql << ": " << db().error().message;
            while (c && c->next())
                selected.insert(c->text(0));
        }
        return {evaluated, selected};
    }
    std::unique_ptr<host::Session> session;
};

TEST_P(CriteriaFilterTest, evaluatedAndTranslatedFiltersPassTheSameQuotations)
{
    const int32_t d1 = date::fromYmd(2026, 12, 1), d9 = date::fromYmd(2026, 12, 9), d20 = date::fromYmd(2026, 12, 20);
    add("A", "C1", "00000010", "AER", d9);
    add("B", "C1", "00000020", "MAR", d9);
    add("C", "C1", "00000030", "AER", d20);
    add("D", "C1", "00000040", "AER", 0);
    add("E", "C2", "00000050", "AER", d9);
    add("F", "C1", "00000060", "AER", d1, "3");
    add("G", "C1", "00000070", "O'X", d1);
    add("H", "C1", "00000080", "AER", date::fromYmd(2027, 1, 5));   // "05.01.2027" sorts inside as text

    CriteriaQueue q;
    fillStandardRows(q);
    ASSERT_TRUE(applyCriterion(q, "Fecha de Emision=01.12.2026..15.12.2026", 1, nullptr));
    ASSERT_TRUE(applyCriterion(q, "Via=AER..O'Z", 2, nullptr));
    sortByKey(q);
    // The outer parenthesis is left open on purpose; appendViewFilter adds the conditions and
    // closes it.
    CriteriaText filter = "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) AND Upper(clip(ctz:bODEGA)) = "
                          "Upper(clip(glo:BODEGA)) AND Upper(Clip(ctz:status)) = Upper(clip(glo:status))";
    CriteriaText order = "ctz:COMPANIA,ctz:bODEGA";
    appendViewFilter(q, filter, order);
    std::string error;
    auto f = CriteriaFilter::compile(filter.str(), &error);
    ASSERT_TRUE(f) << error << "\n" << filter.str();

    // E falls out by company and F by status. G stays because O'X lies between AER and O'Z, which
    // also exercises the apostrophe.
    auto [evaluated, selected] = passing(*f, {"C1", "01", "2"});
    // Dates compare as dates: 9 December passes; 20 December, 5 January 2027 and no date do not.
    EXPECT_EQ(evaluated, (std::set<std::string>{"A", "B", "G"}));
    EXPECT_EQ(selected, evaluated);

    // The compiled filter is reused with other variables: only the status changes, and F is the
    // one quotation with status 3.
    auto [evaluated3, selected3] = passing(*f, {"C1", "01", "3"});
    EXPECT_EQ(evaluated3, (std::set<std::string>{"F"}));
    EXPECT_EQ(selected3, evaluated3);
}

TEST_P(CriteriaFilterTest, onlyQuotationColumnsAndTheVariablesMayBeNamed)
{
    std::string error;
    // Column names work in either case and with a colon or a dot after the table.
    EXPECT_TRUE(CriteriaFilter::compile("(CTZ:NRO_CTZ >= '1' And ctz.via <= 'B' AND glo:status = '2')", &error))
        << error;
    // In order: another table, an unknown column, a variable outside the permitted ones, and a
    // parenthesis that is not closed.
    for (const char *bad : {"(OCP:NRO_OC = '1')", "(CTZ:NOPE = '1')", "(GLO:USUARIO = 'x')", "(CTZ:VIA = 'A'"}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(CriteriaFilter::compile(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

// TEST_P cases run only for the parameters given by an instantiation.
TRAVO_INSTANTIATE_DB_TESTS(CriteriaFilterTest);

} // namespace
