/*
 * Checks how a table definition resolves column and key names and how a record converts values on
 * their way into and out of its typed fields. The definition turns a name into a column index, and
 * the record's generic accessors use that index to reach the same storage as the named members.
 * Out-of-range or unreadable input is cut, clamped or zeroed instead of being refused.
 */
#include "TestTable.h"

#include "platform/date/Date.h"

#include <gtest/gtest.h>

namespace {

using filetest::ItemRecord;

TEST(TableDef, findsColumnsAndKeysByAnySpelling)
{
    const file::TableDef &t = ItemRecord::table();
    // Indexes count from 0 in declaration order. Case is ignored and a table prefix may be joined
    // by a colon or a dot, but another table's prefix gives -1 even when the column name exists.
    EXPECT_EQ(t.column("doc"), 0);
    EXPECT_EQ(t.column("ITM:PRECIO"), 4);
    EXPECT_EQ(t.column("itm.fecha"), 8);
    EXPECT_EQ(t.column("OTHER.DOC"), -1);
    EXPECT_EQ(t.column("NOPE"), -1);
    ASSERT_NE(t.key("itm:itmllave1"), nullptr);
    EXPECT_EQ(t.key("ITM_ITMLLAVE2"), t.key("ITMLLAVE2"));
    EXPECT_EQ(t.key("ITMLLAVE9"), nullptr);
    ASSERT_NE(t.primaryKey(), nullptr);
    EXPECT_EQ(t.primaryKey()->name, "ITMLLAVE");
    const file::KeyDef *k = t.key("ITMLLAVE1");
    // Only the declared parts are listed here, not the primary key columns that the created index
    // adds.
    ASSERT_EQ(k->parts.size(), 2u);
    EXPECT_TRUE(k->parts[0].ascending);
    EXPECT_FALSE(k->parts[1].ascending);
    EXPECT_FALSE(k->unique);
}

struct BadRecord : file::RecordOf<BadRecord> {
    text::CString<3> A;
    static const file::TableDef &table()
    {
        static const file::TableDef t = file::TableBuilder<BadRecord>("BAD").text("A", &BadRecord::A);
        return t;
    }
};

TEST(TableDef, unknownKeyColumnIsRejected)
{
    using Bad = BadRecord;
    // The key names B while only A is defined, so the mistake surfaces as an exception while the
    // table is being built, before any SQL exists.
    EXPECT_THROW((file::TableBuilder<Bad>("BAD").text("A", &Bad::A).primary("BADLLAVE", {"B"})), std::logic_error);
}

TEST(Record, textFieldsCutToTheirWidthInCharacters)
{
    ItemRecord r;
    struct Case { const char *in; const char *kept; } cases[] = {
        {"abcdefgh", "abcde"},
        {"ñandúes", "ñandú"},          // two-byte characters count once, never split
        {"ab   ", "ab"},              // stored without trailing blanks
        {"", ""},
    };
    int col = r.def().column("NOMBRE");
    for (const Case &c : cases) {
        // Both ways in are checked, as text and as a database value, since each must apply the
        // same cut.
        r.setText(col, c.in);
        EXPECT_EQ(r.text(col), c.kept) << c.in;
        r.set(col, std::string(c.in));
        EXPECT_EQ(std::get<std::string>(r.get(col)), c.kept) << c.in;
    }
    r.CODIGO = "WXYZQ";
    EXPECT_EQ(r.text(r.def().column("CODIGO")), "WXYZ");
}

TEST(Record, numbersAndDatesConvertFromTextAndValues)
{
    ItemRecord r;
    const file::TableDef &t = r.def();
    r.setText(t.column("PRECIO"), "12.50");
    EXPECT_DOUBLE_EQ(r.PRECIO, 12.5);
    EXPECT_EQ(r.text(t.column("PRECIO")), "12.5");
    r.setText(t.column("CANT"), "42");
    EXPECT_EQ(r.CANT, 42);
    // Fractions are dropped, not rounded, and text that is no number gives 0.
    r.setText(t.column("CANT"), "7.9");
    EXPECT_EQ(r.CANT, 7);
    r.setText(t.column("CANT"), "abc");
    EXPECT_EQ(r.CANT, 0);
    // Values beyond the field's range stop at its limit instead of wrapping: 32767 for NIVEL, and
    // 0 to 255 for FLAG.
    r.setText(t.column("NIVEL"), "70000");
    EXPECT_EQ(r.NIVEL, 32767);
    r.setText(t.column("FLAG"), "300");
    EXPECT_EQ(r.FLAG, 255);
    r.set(t.column("FLAG"), int64_t(-3));
    EXPECT_EQ(r.FLAG, 0);

    const int32_t day = date::fromYmd(2024, 2, 29);
    r.setText(t.column("FECHA"), "2024-02-29");
    EXPECT_EQ(r.FECHA, day);
    // A date is held as a day number and its text form is that number, so text() followed by
    // setText() gives back the same day.
    EXPECT_EQ(r.text(t.column("FECHA")), std::to_string(day));
    EXPECT_EQ(r.get(t.column("FECHA")), db::Value(db::DayNumber{day}));
    r.setText(t.column("FECHA"), "29.02.2024");
    EXPECT_EQ(r.FECHA, day);
    r.setText(t.column("FECHA"), std::to_string(day + 1));
    EXPECT_EQ(r.FECHA, day + 1);
    // Empty text means no date: the field becomes 0 and is handed to the database as NULL.
    r.setText(t.column("FECHA"), "");
    EXPECT_EQ(r.FECHA, 0);
    EXPECT_EQ(r.get(t.column("FECHA")), db::Value(db::Null{}));

    r.set(t.column("DOC"), 17.25);
    EXPECT_EQ(r.DOC, "17.25");
    // Null has no place in a numeric field, so it is stored as 0.
    r.set(t.column("PRECIO"), db::Null{});
    EXPECT_EQ(r.PRECIO, 0);
}

// The cleared state matters beyond tidiness: blank key fields mean the start of a walk, and a zero
// date is written as NULL.
TEST(Record, clearBlanksEveryField)
{
    ItemRecord r;
    r.DOC = "A";
    r.PRECIO = 1;
    r.CANT = 2;
    r.FLAG = 3;
    r.FECHA = 80000;
    r.clear();
    EXPECT_TRUE(r.DOC.empty());
    EXPECT_EQ(r.PRECIO, 0);
    EXPECT_EQ(r.CANT, 0);
    EXPECT_EQ(r.FLAG, 0);
    EXPECT_EQ(r.FECHA, 0);
}

} // namespace
