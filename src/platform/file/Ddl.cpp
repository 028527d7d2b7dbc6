/*
 * Builds SQL text from table metadata and reads the catalogue back through a connection. The
 * builders only return strings: column definitions go into the CREATE TABLE text, which leads the
 * index statements in both the creation and the rebuild lists. createTable runs its list itself,
 * whereas the rebuild list is handed to the caller to run in order. The two catalogue readers ask
 * each engine in its own dialect and return plain name lists. No state is kept between calls.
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
        // PostgreSQL rejects VARCHAR(0), so a width of 0 or less becomes VARCHAR(1). SQLite's TEXT
        // takes no width, so none is enforced there.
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
        // Key parts hold positions in t.columns, not names, so they must be in range. Their
        // direction is not used here, only in the indexes.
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
        std::vector<KeyPart> parts = k.parts;
        // A unique key keeps just its own columns: with the primary key added, two rows equal in
        // the key would no longer collide. For a plain key on CITY and a primary key (ID, LINE),
        // the index covers CITY, ID, LINE; a primary-key column already in the key is not added
        // twice.
        if (!k.unique)
            if (const KeyDef *pk = t.primaryKey())
                for (const KeyPart &p : pk->parts) {
                    bool present = false;
                    for (const KeyPart &q : k.parts)
                        present = present || q.column == p.column;
                    if (!present)
                        parts.push_back({p.column, true});
                }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // PostgreSQL by default sorts NULL as the largest value, SQLite as the smallest. A
            // descending date F thus becomes "F DESC NULLS LAST" on PostgreSQL and plain "F DESC"
            // on SQLite.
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
    // Stops at the first failure; what ran before it stays unless the caller's transaction undoes
    // it. A table already there is left as it is, even if its columns differ from t.
    for (const std::string &s : createStatements(t, db.engine())) {
        if (!db.exec(s)) {
            if (error)
                *error = s + ": " + db.error().message;
            return false;
        }
    }
    return true;
}

bool inspectTable(db::Connection &db, const std::string &table, TableFound *found, std::string *error)
{
    *found = TableFound{};
    // For an unknown name to_regclass gives NULL, which matches no row, so a missing table yields
    // empty lists and not an error. lower() follows PostgreSQL's folding of unquoted names.
    const bool pg = db.engine() == db::Engine::Postgres;
    // to_regclass resolves the name as an unqualified statement would.
    const char *columns = pg ? "SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = to_regclass(lower(?))"
                               " AND attnum > 0 AND NOT attisdropped ORDER BY attnum"
                             : "SELECT name FROM pragma_table_info(?) ORDER BY cid";
    const char *indexes = pg ? "SELECT c.relname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c"
                               " ON c.oid = i.indexrelid WHERE i.indrelid = to_regclass(lower(?)) ORDER BY c.relname"
                             : "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE"
                               " ORDER BY name";
    for (auto [sql, into] : {std::pair{columns, &found->columns}, std::pair{indexes, &found->indexes}}) {
        std::unique_ptr<db::Cursor> c = db.query(sql, {table});
        if (!c) {
            if (error)
                *error = "no se pudo leer el catálogo de " + table + ": " + db.error().message;
            return false;
        }
        while (c->next())
            into->push_back(c->text(0));
        // next() returns false both at the end and on a failure; only the cursor's error tells
        // them apart. After a failure *found may be partly filled.
        if (c->error().code != 0) {
            if (error)
                *error = "no se pudo leer el catálogo de " + table + ": " + c->error().message;
            return false;
        }
    }
    found->exists = !found->columns.empty();
    return true;
}

bool existingTables(db::Connection &db, std::vector<std::string> *tables, std::string *error)
{
    tables->clear();
    std::unique_ptr<db::Cursor> c = db.query(
        db.engine() == db::Engine::Postgres
            ? "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
              " WHERE c.relkind IN ('r', 'p') AND n.nspname = ANY (current_schemas(false))"
            : "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (c)
        while (c->next())
            tables->push_back(c->text(0));
    // Without a cursor the query itself failed and the connection holds the error; otherwise the
    // cursor does.
    const db::Error &e = c ? c->error() : db.error();
    if (e.code != 0) {
        if (error)
            *error = "no se pudo leer la lista de tablas: " + e.message;
        return false;
    }
    return true;
}

std::vector<std::string> rebuildTableSql(const TableDef &t, const std::vector<std::string> &keep, db::Engine engine)
{
    TableDef fresh = t;
    fresh.name = t.name + "_REHECHA";
    std::string list;
    for (const std::string &c : keep)
        list += (list.empty() ? "" : ", ") + c;
    // A leftover passing table must go first, or IF NOT EXISTS would keep its old shape and rows.
    std::vector<std::string> out{"DROP TABLE IF EXISTS " + fresh.name, createTableSql(fresh, engine)};
    if (!list.empty())
        out.push_back("INSERT INTO " + fresh.name + " (" + list + ") SELECT " + list + " FROM " + t.name);
    // From here until the rename the rows exist only in the passing table, which is why the list
    // needs one transaction.
    out.push_back("DROP TABLE " + t.name);
    out.push_back("ALTER TABLE " + fresh.name + " RENAME TO " + t.name);
    // Indexes come last: while the old table stands, its indexes hold the same names and IF NOT
    // EXISTS would skip the new ones.
    for (std::string &s : createIndexSql(t, engine))
        out.push_back(std::move(s));
    return out;
}

} // namespace file
