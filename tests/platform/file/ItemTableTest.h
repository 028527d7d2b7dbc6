#pragma once
// A FileManager over the test table on each engine's fresh database, with
// the rows it is given and the file errors it reports:
//
//   class MyTest : public filetest::ItemTableTest {};
//   TEST_P(MyTest, x) { add("Q1", "0001", "uno", 10); ... fm->next(); ... sink.calls ... }

#include "platform/file/Ddl.h"
#include "platform/file/FileManager.h"
#include "platform/file/TestTable.h"
#include "support/DbTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace filetest {

// The errors a FileManager reports, as "table:operation".
struct RecordingSink : file::ErrorSink {
    std::vector<std::string> calls;
    void fileError(const std::string &table, const std::string &operation, const db::Error &) override
    {
        calls.push_back(table + ":" + operation);
    }
};

class ItemTableTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        std::string error;
        ASSERT_TRUE(file::createTable(db(), ItemRecord::table(), &error)) << error;
        fm = std::make_unique<file::FileManager>(db(), rec, &sink);
    }

    // A row through the buffer; `fecha` 0 is no date.
    void add(const std::string &doc, const std::string &linea, const std::string &nombre, double precio,
             int32_t fecha = 0)
    {
        rec.clear();
        rec.DOC = doc;
        rec.LINEA = linea;
        rec.NOMBRE = nombre;
        rec.PRECIO = precio;
        rec.FECHA = fecha;
        ASSERT_TRUE(fm->insert()) << fm->error().message;
    }

    ItemRecord rec;
    RecordingSink sink;
    std::unique_ptr<file::FileManager> fm;
};

} // namespace filetest
