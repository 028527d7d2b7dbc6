/*
 * Checks the exact DDL text produced for one record's table on SQLite and PostgreSQL: the table
 * first, then its two secondary indexes.
 */
#include "TestTable.h"

#include "platform/file/Ddl.h"

#include <gtest/gtest.h>

namespace {

TEST(Ddl, sqliteStatements)
{
    std::vector<std::string> s = file::createStatements(filetest::ItemRecord::table(), db::Engine::Sqlite);
    ASSERT_EQ(s.size(), 3u);
    // SQLite gets bare storage types without widths, so cutting texts to length is left to the
    // record's fields. Only FECHA may be NULL, which is how a missing date is stored.
    EXPECT_EQ(s[0],
              "CREATE TABLE IF NOT EXISTS ITM (DOC TEXT NOT NULL DEFAULT '', LINEA TEXT NOT NULL DEFAULT '', "
              "NOMBRE TEXT NOT NULL DEFAULT '', CODIGO TEXT NOT NULL DEFAULT '', PRECIO REAL NOT NULL DEFAULT 0, "
              "CANT INTEGER NOT NULL DEFAULT 0, NIVEL INTEGER NOT NULL DEFAULT 0, FLAG INTEGER NOT NULL DEFAULT 0, "
              "FECHA TEXT NULL, PRIMARY KEY (DOC, LINEA))");
    // The key itself has two parts, NOMBRE and PRECIO; the primary key columns follow them so that
    // rows with equal parts still have one fixed order.
    EXPECT_EQ(s[1], "CREATE INDEX IF NOT EXISTS ITMLLAVE1 ON ITM (NOMBRE, PRECIO DESC, DOC, LINEA)");
    EXPECT_EQ(s[2], "CREATE UNIQUE INDEX IF NOT EXISTS ITMLLAVE2 ON ITM (FECHA DESC, DOC, LINEA)");
}

TEST(Ddl, postgresStatements)
{
    std::vector<std::string> s = file::createStatements(filetest::ItemRecord::table(), db::Engine::Postgres);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0],
              "CREATE TABLE IF NOT EXISTS ITM (DOC VARCHAR(10) COLLATE \"C\" NOT NULL DEFAULT '', "
              "LINEA VARCHAR(4) COLLATE \"C\" NOT NULL DEFAULT '', NOMBRE VARCHAR(5) COLLATE \"C\" NOT NULL DEFAULT '', "
              "CODIGO VARCHAR(4) COLLATE \"C\" NOT NULL DEFAULT '', PRECIO DOUBLE PRECISION NOT NULL DEFAULT 0, "
              "CANT INTEGER NOT NULL DEFAULT 0, NIVEL SMALLINT NOT NULL DEFAULT 0, FLAG SMALLINT NOT NULL DEFAULT 0, "
              "FECHA DATE NULL, PRIMARY KEY (DOC, LINEA))");
    EXPECT_EQ(s[1], "CREATE INDEX IF NOT EXISTS ITMLLAVE1 ON ITM (NOMBRE, PRECIO DESC, DOC, LINEA)");
    // PostgreSQL sorts NULL first under DESC while SQLite sorts it last, so the clause is spelled
    // out here to give both engines the same order.
    EXPECT_EQ(s[2], "CREATE UNIQUE INDEX IF NOT EXISTS ITMLLAVE2 ON ITM (FECHA DESC NULLS LAST, DOC, LINEA)");
}

} // namespace
