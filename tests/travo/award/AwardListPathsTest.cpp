// The award browse's quotation filter in the list's query and row by row
// through the items statement list the same quotations, with the same
// supplier names, over every status and item flag.

#include "support/OpenSecurity.h"
#include "AwardFixture.h"

#include "travo/award/BrwCTZadj.h"
#include "travo/frame/Module.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <unistd.h>

using namespace awardtest;

namespace {

class AwardListPathsTest : public AwardTest {
protected:
    void SetUp() override
    {
        AwardTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        addSupplier("P001", "Ferreteria El Tornillo S.A.");
        addSupplier("P002", "Distribuidora Andina Ltda.   ");
    }
    // Every listed quotation: key, supplier name and the cells shown, read
    // to the end in pages of three.
    std::vector<std::string> listAll(bool inQuery, int sortOrder)
    {
        travo::BrwCTZadj w(session(), module);
        w.setFilterInQuery(inQuery);
        EXPECT_TRUE(w.open());
        std::vector<std::string> out;
        ui::Browse *q = w.quotations();
        if (!q)
            return out;
        q->setPageSize(3);
        q->setSort(sortOrder);
        q->first();
        while (q->fetchForward()) {
        }
        for (int r = 0; r < q->rowCount(); ++r) {
            std::string line = std::get<std::string>(q->value(r, "CTZ:CNSCTZ")) + "|" +
                               std::get<std::string>(q->value(r, "PRO:RAZONSOCIAL"));
            for (int c = 0; c < int(q->columns().size()); ++c)
                line += "|" + q->cellText(r, c).toStdString();
            out.push_back(line);
        }
        EXPECT_FALSE(q->error()) << q->error().message;
        w.finish();
        return out;
    }
    // Raw rows, for values the record buffers would never write.
    void exec(const std::string &sql) { ASSERT_TRUE(session().db().exec(sql)) << sql << ": " << session().db().error().message; }

    travo::Module module{""};   // no INI file: nothing in the current folder
};

TEST_P(AwardListPathsTest, queryAndRowByRowFiltersListTheSameQuotations)
{
    // Seven statuses by ten item sets make 70 quotations. Only "3" and "4" can be listed, and only
    // with one of the four sets that hold a "3" or a "4", which leaves eight: Q034, Q035, Q037,
    // Q039, Q044, Q045, Q047 and Q049.
    const std::vector<std::string> statuses = {"", "1", "2", "3", "4", "5", "6"};
    const std::vector<std::vector<std::string>> itemSets = {
        {}, {""}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"2", "5", "4"}, {"5", "5"}, {"1", "3"}};
    std::vector<std::string> expected;
    int n = 0;
    for (const std::string &st : statuses)
        for (const auto &items : itemSets) {
            char cns[16], nro[16];
            std::snprintf(cns, sizeof cns, "Q%03d", n);
            std::snprintf(nro, sizeof nro, "%08d", 900 - n);   // number order differs from key order
            ++n;
            // The suppliers take turns so that each kind reaches the list: Q034 has P001, Q039 has
            // P002 and Q035 has P404, which is not in the supplier table and must show a blank
            // name.
            addQuote(cns, nro, st, n % 3 == 0 ? "P002" : n % 3 == 1 ? "P001" : "P404");
            for (std::size_t i = 0; i < items.size(); ++i)
                addItem(cns, "000" + std::to_string(i + 1), items[i]);
            // One open item is enough, wherever it stands: the set "2", "5", "4" counts for its
            // last item.
            bool anyOpen = std::any_of(items.begin(), items.end(), [](const std::string &f) { return f == "3" || f == "4"; });
            if ((st == "3" || st == "4") && anyOpen)
                expected.push_back(cns);
        }
    addQuote("QX1", "00000950", "3", "P001", "02");   // another company
    addItem("QX1", "0001", "3");
    if (!isPostgres()) {
        // Texts the buffers would cut or clip: wider codes, trailing and
        // leading blanks, a key stored with trailing blanks.
        exec("INSERT INTO CTZ (CNSCTZ, COMPANIA, BODEGA, NRO_CTZ, IDTERCERO, STATUS) VALUES "
             "('QW1', '01', '01', '00000960', 'P001', '3x'), ('QW2', '01', '01', '00000961', 'P001', ' 3'), "
             "('QW3', '01', '01', '00000962', 'P001', '4  '), ('QW4 ', '01', '01', '00000963', 'P002', '3'), "
             "('QW5', '01', '01', '00000964', 'P001', '3')");
        // Only the first character of a status or flag counts, so QW1 with "3x" and QW3 with "4z"
        // are listed. A leading blank is that first character, which rules out QW2 and, by its
        // item flags, QW5. QW4 is stored with a blank after its key and must still find its item,
        // stored without one.
        exec("INSERT INTO CTZI (CNSCTZ, ITEM_CTZ, ADJUDICADO) VALUES ('QW1', '0001', '3'), ('QW2', '0001', '3'), "
             "('QW3', '0001', '4z'), ('QW4', '0001', '3'), ('QW5', '0001', ' 4'), ('QW5', '0002', '2 ')");
        for (const char *k : {"QW1", "QW3", "QW4"})
            expected.push_back(k);
    }
    std::sort(expected.begin(), expected.end());

    for (int order : {1, 2}) {
        std::vector<std::string> plain = listAll(false, order);
        std::vector<std::string> fast = listAll(true, order);
        // Compared unsorted: the two paths must agree on the order of the rows and on each cell,
        // not just on which quotations are there.
        EXPECT_EQ(fast, plain) << "order " << order;
        std::vector<std::string> keys;
        for (const std::string &line : plain)
            keys.push_back(line.substr(0, line.find('|')));
        // The expected keys are in key order while a listing may run by number, so the order is
        // set aside for this check.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, expected) << "order " << order;
    }
    // Names as a keyed read shows them: found, clipped, blank when missing.
    std::vector<std::string> plain = listAll(false, 2);
    ASSERT_FALSE(plain.empty());
    std::set<std::string> names;
    // Takes the text between the first and the second bar, the supplier name. The set holds each
    // name once, the blank one included.
    for (const std::string &line : plain)
        names.insert(line.substr(line.find('|') + 1, line.find('|', line.find('|') + 1) - line.find('|') - 1));
    EXPECT_EQ(names, (std::set<std::string>{"", "Ferreteria El Tornillo S.A.", "Distribuidora Andina Ltda."}));
}

TRAVO_INSTANTIATE_DB_TESTS(AwardListPathsTest);

// A PostgreSQL database created with an ICU collation (es-CO), where '³'
// or '４' sort next to '3' and '4': the status and flag ranges of the
// list's query still pass exactly the rows the row-by-row check passes.
TEST(AwardListCollation, theStatusRangePassesTheSameRowsUnderAnIcuCollation)
{
    const std::string base = testsupport::pgTestUrl();
    if (base.empty())
        GTEST_SKIP() << "TRAVO_TEST_PG_URL not set";
    if (base.rfind("postgres", 0) == 0)
        GTEST_SKIP() << "needs a key=value connection string";
    auto admin = db::Connection::open(base);
    ASSERT_TRUE(admin);
    const std::string name = "travo_icu_" + std::to_string(::getpid());
    admin->exec("DROP DATABASE IF EXISTS " + name);
    if (!admin->exec("CREATE DATABASE " + name + " LOCALE_PROVIDER icu ICU_LOCALE 'es-CO' TEMPLATE template0"))
        GTEST_SKIP() << "no ICU collation: " << admin->error().message;
    struct Drop {
        db::Connection &db;
        std::string name;
        ~Drop() { db.exec("DROP DATABASE IF EXISTS " + name); }
    } drop{*admin, name};
    {
        auto check = db::Connection::open(base + " dbname=" + name);
        ASSERT_TRUE(check);
        auto c = check->query("SELECT datlocprovider FROM pg_database WHERE datname = current_database()");
        ASSERT_TRUE(c && c->next());
        EXPECT_EQ(c->text(0), "i");
        // The database's own order does put some of them inside the range.
        c = check->query("SELECT COUNT(*) FROM (VALUES ('³'), ('４'), ('Ⅲ')) v(x) WHERE x >= '3' AND x < '5'");
        ASSERT_TRUE(c && c->next());
        EXPECT_GT(c->integer(0), 0);
    }

    ui::ScriptedSeams seams;
    travo::Module module{""};   // no INI file: nothing in the current folder
    module.setSeams(&seams);
    module.setSecurityFactory(testsupport::openSecurityFactory());
    {
        auto session = std::make_unique<host::Session>(db::Connection::open(base + " dbname=" + name));
        std::string error;
        ASSERT_TRUE(host::createSchema(session->db(), &error)) << error;
        session->GLO.CIAUSR = "01";
        session->GLO.BODEGA = "01";
        const std::vector<std::string> codes = {"2", "3", "4", "5", "³", "４", "Ⅲ"};
        std::vector<std::string> expected;
        int n = 0;
        for (const std::string &st : codes)
            for (const std::string &flag : codes) {
                const std::string cns = "Q" + std::to_string(100 + n++);
                ASSERT_TRUE(session->db().exec("INSERT INTO CTZ (CNSCTZ, COMPANIA, BODEGA, NRO_CTZ, STATUS) VALUES "
                                               "(?, '01', '01', ?, ?)",
                                               {cns, cns, st}))
                    << session->db().error().message;
                ASSERT_TRUE(session->db().exec("INSERT INTO CTZI (CNSCTZ, ITEM_CTZ, ADJUDICADO) VALUES (?, '0001', ?)",
                                               {cns, flag}));
                if ((st == "3" || st == "4") && (flag == "3" || flag == "4"))
                    expected.push_back(cns);
            }
        for (bool inQuery : {false, true}) {
            SCOPED_TRACE(inQuery ? "in the query" : "row by row");
            travo::BrwCTZadj w(*session, module);
            w.setFilterInQuery(inQuery);
            ASSERT_TRUE(w.open());
            ui::Browse *q = w.quotations();
            q->first();
            while (q->fetchForward()) {
            }
            std::vector<std::string> keys;
            for (int r = 0; r < q->rowCount(); ++r)
                keys.push_back(std::get<std::string>(q->value(r, "CTZ:CNSCTZ")));
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(keys, expected);
            EXPECT_FALSE(q->error()) << q->error().message;
            w.finish();
        }
    }
}

} // namespace
