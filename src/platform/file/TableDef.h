#pragma once
// Table metadata: declared once per table, it drives DDL, row reading,
// inserts, updates and ordered lists. The table's statements (column list,
// insert, update, select and delete by primary key) are built once, when
// the definition is finished (TableBuilder::build does it).

#include "platform/db/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace text { class TextValue; }

namespace file {

class Record;

enum class Type { CString, String, Real, Long, Short, Byte, Date };

// Where one field of one record lives. `text` is set for CString/String,
// `number` for the others (Long/Short/Byte/Date are held as int32_t, Byte as uint8_t).
struct FieldRef {
    Type type;
    int width = 0;                       // characters for text fields
    text::TextValue *text = nullptr;
    double *real = nullptr;
    int32_t *integer = nullptr;          // Long, Short, Date (day number)
    uint8_t *byte = nullptr;
};

struct ColumnDef {
    std::string name;                    // upper case, as in SQL text ("NRO_CTZ")
    Type type;
    int width = 0;                       // characters held (CSTRING(n) -> n-1)
    std::function<FieldRef(Record &)> access;
    // Only dates hold NULL (a zero date); texts and numbers are never NULL.
    bool nullable() const { return type == Type::Date; }
};

struct KeyPart {
    int column;
    bool ascending = true;
};

struct KeyDef {
    std::string name;                    // "CTZLLAVE0"
    std::vector<KeyPart> parts;
    bool unique = false;
    bool primary = false;
};

class TableDef {
public:
    std::string name;                    // "CTZ"
    std::vector<ColumnDef> columns;
    std::vector<KeyDef> keys;

    // Case-insensitive; -1 when absent. Accepts "NRO_CTZ", "CTZ:NRO_CTZ" and "CTZ.NRO_CTZ".
    int column(std::string_view name) const;
    // Case-insensitive; accepts "CTZLLAVE0" and "CTZ:CTZLLAVE0". Null when absent.
    const KeyDef *key(std::string_view name) const;
    const KeyDef *primaryKey() const;

    // Builds the statements below; call once the columns and keys are in.
    void finish();

    // "A, B, C" in record order.
    const std::string &columnList() const { return columnList_; }
    // INSERT INTO T (A, B, C) VALUES (?, ?, ?): every column, in record order.
    const std::string &insertSql() const { return insertSql_; }
    // UPDATE T SET <non-key columns> = ? WHERE <primary key> = ?; empty
    // without a primary key or without a column outside it.
    const std::string &updateSql() const { return updateSql_; }
    // SELECT <every column> FROM T WHERE <primary key> = ?; empty without one.
    const std::string &selectByKeySql() const { return selectByKeySql_; }
    // DELETE FROM T WHERE <primary key> = ?; empty without one.
    const std::string &deleteSql() const { return deleteSql_; }

    // The parameters of those statements, from a record buffer of this table.
    std::vector<db::Value> insertValues(const Record &r) const;
    std::vector<db::Value> updateValues(const Record &r) const;
    std::vector<db::Value> keyValues(const Record &r) const;

private:
    std::string columnList_, insertSql_, updateSql_, selectByKeySql_, deleteSql_;
};

} // namespace file
