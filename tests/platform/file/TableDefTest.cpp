// The statements a table definition builds once, and their parameters.

#include "TestTable.h"

#include <gtest/gtest.h>

namespace {

using filetest::ItemRecord;

// Fixes the column order that the SQL texts and their value lists must share. Values are bound by
// position, so a change to one without the other would write data into the wrong columns.
TEST(TableDefStatements, builtOnceFromTheColumnsAndThePrimaryKey)
{
    const file::TableDef &t = ItemRecord::table();
    EXPECT_EQ(t.columnList(), "DOC, LINEA, NOMBRE, CODIGO, PRECIO, CANT, NIVEL, FLAG, FECHA");
    EXPECT_EQ(t.insertSql(), "INSERT INTO ITM (DOC, LINEA, NOMBRE, CODIGO, PRECIO, CANT, NIVEL, FLAG, FECHA) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Key columns appear only in the WHERE clause, so an update cannot change a row's key; it
    // looks for the row under the key now in the record.
    EXPECT_EQ(t.updateSql(), "UPDATE ITM SET NOMBRE = ?, CODIGO = ?, PRECIO = ?, CANT = ?, NIVEL = ?, FLAG = ?, "
                             "FECHA = ? WHERE DOC = ? AND LINEA = ?");
    EXPECT_EQ(t.selectByKeySql(), "SELECT DOC, LINEA, NOMBRE, CODIGO, PRECIO, CANT, NIVEL, FLAG, FECHA FROM ITM "
                                  "WHERE DOC = ? AND LINEA = ?");
    EXPECT_EQ(t.deleteSql(), "DELETE FROM ITM WHERE DOC = ? AND LINEA = ?");

    ItemRecord r;
    r.DOC = "D1";
    r.LINEA = "L2";
    r.NOMBRE = "n";
    r.PRECIO = 2.5;
    using V = std::vector<db::Value>;
    EXPECT_EQ(t.keyValues(r), (V{std::string("D1"), std::string("L2")}));
    V update = t.updateValues(r);
    // Seven changeable columns come first, then the two key values. Index 2 is therefore PRECIO, 6
    // is FECHA and 7 is DOC, following the placeholders of the update text.
    ASSERT_EQ(update.size(), 9u);
    EXPECT_EQ(update.front(), db::Value(std::string("n")));
    EXPECT_EQ(update[2], db::Value(2.5));
    EXPECT_EQ(update[6], db::Value(db::Null{}));   // no date
    EXPECT_EQ(update[7], db::Value(std::string("D1")));
    EXPECT_EQ(t.insertValues(r).size(), 9u);
}

// Its single column is also its key, which leaves nothing to put in a SET clause.
struct KeyOnlyRecord : file::RecordOf<KeyOnlyRecord> {
    text::CString<5> A;
    static const file::TableDef &table()
    {
        static const file::TableDef t = file::TableBuilder<KeyOnlyRecord>("K").text("A", &KeyOnlyRecord::A).primary("KLLAVE", {"A"});
        return t;
    }
};

// Has no primary key, so there is nothing to identify a single row by.
struct NoKeyRecord : file::RecordOf<NoKeyRecord> {
    text::CString<5> A;
    static const file::TableDef &table()
    {
        static const file::TableDef t = file::TableBuilder<NoKeyRecord>("N").text("A", &NoKeyRecord::A);
        return t;
    }
};

// A statement that cannot be formed is an empty string, so callers must check for that before
// running it. Without a key, a DELETE lacking its WHERE clause would empty the table, whereas
// inserting needs no key and stays available.
TEST(TableDefStatements, tablesWithoutColumnsToChangeOrWithoutKey)
{
    EXPECT_EQ(KeyOnlyRecord::table().updateSql(), "");
    EXPECT_EQ(KeyOnlyRecord::table().deleteSql(), "DELETE FROM K WHERE A = ?");
    EXPECT_EQ(NoKeyRecord::table().insertSql(), "INSERT INTO N (A) VALUES (?)");
    EXPECT_EQ(NoKeyRecord::table().selectByKeySql(), "");
    EXPECT_EQ(NoKeyRecord::table().deleteSql(), "");
}

} // namespace
