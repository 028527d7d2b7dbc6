/*
 * Builds CREATE TABLE and CREATE INDEX text from a table's metadata, in the dialect of the given
 * engine, and can run it on a connection. The column text goes into the table statement, and the
 * index statements follow it because an index needs its table to exist. Key parts name columns by
 * their position in the table's column list, so those positions must be valid there.
 */
#include "platform/file/Ddl.h"

namespace file {

std::string columnDdl(const ColumnDef &c, db::Engine engine)
{
    bool pg = engine == db::Engine::Postgres;
    std::string s = c.name + " ";
    switch (c.type) {
    case Type::CString:
    case Type::String:
        // VARCHAR needs a length of at least 1, so a width of 0 or less becomes VARCHAR(1).
        if (pg)
            s += "VARCHAR(" + std::to_string(c.width > 0 ? c.width : 1) + ") COLLATE \"C\" NOT NULL DEFAULT ''";
        else
            s += "TEXT NOT NULL DEFAULT ''";
        break;
    case Type::Real: s += pg ? "DOUBLE PRECISION NOT NULL DEFAULT 0" : "REAL NOT NULL DEFAULT 0"; break;
    case Type::Long: s += pg ? "INTEGER NOT NULL DEFAULT 0" : "INTEGER NOT NULL DEFAULT 0"; break;
    case Type::Short:
    case Type::Byte: s += pg ? "SMALLINT NOT NULL DEFAULT 0" : "INTEGER NOT NULL DEFAULT 0"; break;
    case Type::Date: s += pg ? "DATE NULL" : "TEXT NULL"; break;
    }
    return s;
}

std::string createTableSql(const TableDef &t, db::Engine engine)
{
    std::string s = "CREATE TABLE IF NOT EXISTS " + t.name + " (";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        s += (i ? ", " : "") + columnDdl(t.columns[i], engine);
    if (const KeyDef *pk = t.primaryKey()) {
        s += ", PRIMARY KEY (";
        for (std::size_t i = 0; i < pk->parts.size(); ++i)
            s += (i ? ", " : "") + t.columns[pk->parts[i].column].name;
        s += ")";
    }
    s += ")";
    return s;
}

std::vector<std::string> createIndexSql(const TableDef &t, db::Engine engine)
{
    std::vector<std::string> out;
    for (const KeyDef &k : t.keys) {
        if (k.primary)
            continue;
        std::string s = std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + k.name
                        + " ON " + t.name + " (";
        // Works on a copy, so the metadata keeps the key's own parts. Key (3) with primary key (0,
        // 3) gives columns 3, 0: column 3 is not repeated, and 0 is added ascending. A unique key
        // gets no extra columns, since they would let its own values repeat.
        std::vector<KeyPart> parts = k.parts;
        if (!k.unique)
            if (const KeyDef *pk = t.primaryKey())
                for (const KeyPart &p : pk->parts) {
                    bool present = false;
                    for (const KeyPart &q : k.parts)
                        present = present || q.column == p.column;
                    if (!present)
                        parts.push_back({p.column, true});
                }
        // PostgreSQL by default puts NULLs last ascending and first descending, the reverse of
        // SQLite.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const ColumnDef &c = t.columns[parts[i].column];
            s += (i ? ", " : "") + c.name + (parts[i].ascending ? "" : " DESC");
            // Dates are the only nullable columns: keep SQLite's order of NULLs.
            if (c.type == Type::Date && engine == db::Engine::Postgres)
                s += parts[i].ascending ? " NULLS FIRST" : " NULLS LAST";
        }
        s += ")";
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<std::string> createStatements(const TableDef &t, db::Engine engine)
{
    std::vector<std::string> out{createTableSql(t, engine)};
    for (std::string &s : createIndexSql(t, engine))
        out.push_back(std::move(s));
    return out;
}

bool createTable(db::Connection &db, const TableDef &t, std::string *error)
{
    // Stops at the first failure; statements that ran before it are not undone here.
    for (const std::string &s : createStatements(t, db.engine())) {
        if (!db.exec(s)) {
            if (error)
                *error = s + ": " + db.error().message;
            return false;
        }
    }
    return true;
}

} // namespace file
