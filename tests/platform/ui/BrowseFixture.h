/*
 * Gives browse tests one table T, a record bound to it and helpers to fill it and read a list
 * back. SetUp creates T through SQL with the column and key layout that TRecord declares, so the
 * two must be changed together. A test then adds rows, opens a Browse over the member rec and
 * compares what column returns. The SQL differs by engine only for the date column's type and the
 * bulk insert.
 */
#pragma once
// A small table for browse tests, on both engines.

#include "platform/file/Record.h"
#include "platform/ui/Browse.h"
#include "support/DbTest.h"

#include <string>

namespace browsetest {

struct TRecord : file::RecordOf<TRecord> {
    text::CString<11> ID;
    text::CString<11> GRP;
    text::CString<21> NAME;
    double AMOUNT = 0;
    // Zero stands for no date: add stores it as NULL.
    int32_t DAY = 0;
    static const file::TableDef &table()
    {
        static const file::TableDef def = file::TableBuilder<TRecord>("T")
                                              .text("ID", &TRecord::ID)
                                              .text("GRP", &TRecord::GRP)
                                              .text("NAME", &TRecord::NAME)
                                              .real("AMOUNT", &TRecord::AMOUNT)
                                              .date("DAY", &TRecord::DAY)
                                              .primary("TLLAVE0", {"ID"})
                                              .key("TLLAVE1", {"GRP", "NAME"}, false)
                                              .key("TLLAVE2", {"-AMOUNT"}, false);
        return def;
    }
};

class BrowseDbTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to return by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        std::string dateType = isPostgres() ? "DATE" : "TEXT";
        ASSERT_TRUE(db().exec("CREATE TABLE T (ID VARCHAR(10) NOT NULL PRIMARY KEY, GRP VARCHAR(10) NOT NULL, "
                              "NAME VARCHAR(20) NOT NULL, AMOUNT DOUBLE PRECISION NOT NULL, DAY " +
                              dateType + ")"))
            << db().error().message;
        ASSERT_TRUE(db().exec("CREATE INDEX T_TLLAVE1 ON T (GRP, NAME)"));
    }
    void add(const std::string &id, const std::string &grp, const std::string &name, double amount = 0,
             int32_t day = 0)
    {
        // The last value starts as Null and is replaced only for a nonzero day.
        std::vector<db::Value> values{id, grp, name, amount, db::Null{}};
        if (day)
            values.back() = db::DayNumber{day};
        // A failed ASSERT leaves only this helper; the calling test runs on, already marked as
        // failed.
        ASSERT_TRUE(db().exec("INSERT INTO T (ID, GRP, NAME, AMOUNT, DAY) VALUES (?, ?, ?, ?, ?)", values))
            << db().error().message;
    }
    // n rows "R000001".. in groups "G0".."G9", named "N" + the number reversed.
    void addMany(int n)
    {
        // For n = 12 the row is R000012, G2, N0999988 with amount 12. Names fall as ids rise, so
        // ordering by name within a group gives the reverse of the id order.
        std::string sql = isPostgres()
                              ? "INSERT INTO T (ID, GRP, NAME, AMOUNT, DAY) SELECT 'R' || lpad(n::text, 6, '0'), "
                                "'G' || (n % 10), 'N' || lpad((1000000 - n)::text, 7, '0'), n % 97, NULL "
                                "FROM generate_series(1, " +
                                    std::to_string(n) + ") AS s(n)"
                              : "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " +
                                    std::to_string(n) +
                                    ") INSERT INTO T (ID, GRP, NAME, AMOUNT, DAY) SELECT printf('R%06d', n), "
                                    "'G' || (n % 10), printf('N%07d', 1000000 - n), n % 97, NULL FROM s";
        ASSERT_TRUE(db().exec(sql)) << db().error().message;
    }

    TRecord rec;
};

// Every listed value of a field, in list order.
inline std::vector<std::string> column(const ui::Browse &b, std::string_view field)
{
    std::vector<std::string> out;
    for (int r = 0; r < b.rowCount(); ++r) {
        db::Value v = b.value(r, field);
        // Values are told apart by the type they hold. Amounts lose their fraction, so 7.5 comes
        // out as "7", and a NULL date comes out as "-".
        if (auto *s = std::get_if<std::string>(&v))
            out.push_back(*s);
        else if (auto *d = std::get_if<double>(&v))
            out.push_back(std::to_string(int(*d)));
        else if (auto *dn = std::get_if<db::DayNumber>(&v))
            out.push_back(std::to_string(dn->days));
        else
            out.push_back("-");
    }
    return out;
}

} // namespace browsetest
