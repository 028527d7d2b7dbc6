/*
 * Compares the tables a database holds with the dictionary's definitions, decides from that and
 * from the recorded version whether the program may work on it, and brings an incomplete layout up
 * to date. inspect finds the gaps of one table and describe turns them into Spanish pieces of
 * text; compareLayout and upgradeLayout both run that pair over allTables(). readSchemaState
 * classifies the version first, and its result decides whether checkForOpen and upgradeLayout go
 * on to look at the tables. Both leave recordVersion until the layout is known to be complete.
 */
#include "host/dictionary/Schema.h"

#include "host/dictionary/Records.h"
#include "platform/file/Ddl.h"
#include "platform/text/CString.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <optional>

namespace host {

namespace {

constexpr int kUpgradeWaitMs = 30000;

// Names are matched with text::sameName and not ==, the same test inspect uses for column order,
// so both agree on what counts as one name.
bool contains(const std::vector<std::string> &names, std::string_view name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string &n) { return text::sameName(n, name); });
}

// One table of the dictionary against what the database holds of it.
struct TableGap {
    file::TableFound found;
    std::vector<std::string> missingColumns, foreignColumns, missingIndexes;
    bool misordered = false;   // every column there, not in the dictionary's order
    // Missing indexes alone do not count, since they can be added without making the table again.
    bool rebuild() const { return found.exists && (!missingColumns.empty() || misordered); }
};

// True means the table was read, not that it is complete: an absent table also gives true, with
// found.exists false and the lists empty.
bool inspect(db::Connection &db, const file::TableDef &t, TableGap *gap, std::string *error)
{
    *gap = TableGap{};
    if (!file::inspectTable(db, t.name, &gap->found, error))
        return false;
    if (!gap->found.exists)
        return true;
    for (const file::ColumnDef &c : t.columns)
        if (!contains(gap->found.columns, c.name))
            gap->missingColumns.push_back(c.name);
    std::vector<std::string> known;
    for (const std::string &c : gap->found.columns) {
        if (t.column(c) < 0)
            gap->foreignColumns.push_back(text::upper(c));
        else
            known.push_back(c);
    }
    // Order is judged only when nothing is missing or foreign, because then known has one entry
    // for each dictionary column and known[i] stays in range. With dictionary A, B, C and database
    // A, C, B, i = 1 compares C with B and sets misordered.
    if (gap->missingColumns.empty() && gap->foreignColumns.empty())
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            gap->misordered = gap->misordered || !text::sameName(known[i], t.columns[i].name);
    // Only the name of an index is compared, and primary keys are left out, so a change in a key's
    // columns is not seen here.
    for (const file::KeyDef &k : t.keys)
        if (!k.primary && !contains(gap->found.indexes, k.name))
            gap->missingIndexes.push_back(k.name);
    return true;
}

// Appends to *out, so one LayoutGap can gather several tables. An absent table yields a single
// piece and none for its columns or indexes.
void describe(const file::TableDef &t, const TableGap &g, LayoutGap *out)
{
    if (!g.found.exists) {
        out->missing.push_back("tabla " + t.name);
        return;
    }
    out->anyTable = true;
    for (const std::string &c : g.missingColumns)
        out->missing.push_back("columna " + t.name + "." + c);
    if (g.misordered)
        out->missing.push_back("orden de las columnas de " + t.name);
    for (const std::string &k : g.missingIndexes)
        out->missing.push_back("índice " + k);
    for (const std::string &c : g.foreignColumns)
        out->foreign.push_back(t.name + "." + c);
}

// Names the first pieces and counts the rest: 8 pieces with most = 6 give six names and then " y 2
// más".
std::string joined(const std::vector<std::string> &pieces, std::size_t most)
{
    std::string s;
    for (std::size_t i = 0; i < pieces.size() && i < most; ++i)
        s += (i ? ", " : "") + pieces[i];
    if (pieces.size() > most)
        s += " y " + std::to_string(pieces.size() - most) + " más";
    return s;
}

std::string foreignText(const LayoutGap &gap)
{
    return "la base de datos tiene un esquema desconocido: columnas que este programa no conoce (" +
           joined(gap.foreign, 8) + ")";
}

// In a table created here, the CHECK and the primary key on UNICA leave room for one row. The
// UPDATE goes first and the INSERT runs only when it changed nothing, so a repeated call
// overwrites the version instead of adding a row.
bool recordVersion(db::Connection &db, std::string *error)
{
    const std::string table = kSchemaVersionTable;
    const int64_t version = kSchemaVersion;
    bool ok = db.exec("CREATE TABLE IF NOT EXISTS " + table +
                      " (UNICA INTEGER NOT NULL DEFAULT 1 PRIMARY KEY CHECK (UNICA = 1), VERSION INTEGER NOT NULL)") &&
              db.exec("UPDATE " + table + " SET VERSION = ?", {version});
    if (ok && db.changes() == 0)
        ok = db.exec("INSERT INTO " + table + " (UNICA, VERSION) VALUES (1, ?)", {version});
    if (!ok && error)
        *error = "no se pudo registrar la versión del esquema: " + db.error().message;
    return ok;
}

// Nine digits at most, so n reaches 999999999 and cannot overflow a 32-bit int. A sign, a decimal
// point or an empty text gives nullopt; " 12" loses its space and builds 1, then 12.
std::optional<int> wholeNumber(std::string_view s)
{
    s = text::clipView(s);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (s.empty() || s.size() > 9)
        return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

// Stops at the first table it cannot read, with the gaps of the earlier ones still in *gap, so
// *gap is a full answer only on true.
bool compareLayout(db::Connection &db, LayoutGap *gap, std::string *error)
{
    *gap = LayoutGap{};
    for (const file::TableDef *t : allTables()) {
        TableGap g;
        if (!inspect(db, *t, &g, error))
            return false;
        describe(*t, g, gap);
    }
    return true;
}

SchemaState readSchemaState(db::Connection &db)
{
    SchemaState state;
    std::vector<std::string> tables;
    if (!file::existingTables(db, &tables, &state.detail)) {
        state.kind = SchemaState::Kind::Failed;
        return state;
    }
    // Without the version table, one dictionary table is enough to call the database Unversioned;
    // tables of other names leave it Empty.
    if (!contains(tables, kSchemaVersionTable)) {
        const bool ours = std::any_of(allTables().begin(), allTables().end(),
                                      [&](const file::TableDef *t) { return contains(tables, t->name); });
        state.kind = ours ? SchemaState::Kind::Unversioned : SchemaState::Kind::Empty;
        return state;
    }
    std::unique_ptr<db::Cursor> c = db.query(std::string("SELECT VERSION FROM ") + kSchemaVersionTable);
    std::vector<std::string> rows;
    // A NULL becomes an empty string, which wholeNumber turns down, so it ends as Unknown.
    if (c)
        while (c->next())
            rows.push_back(c->isNull(0) ? std::string() : c->text(0));
    // Checked after the loop because a false from next() does not tell the end of the rows from an
    // error. Without a cursor the error is the connection's.
    if (const db::Error &e = c ? c->error() : db.error(); e.code != 0) {
        state.kind = SchemaState::Kind::Failed;
        state.detail = std::string("no se pudo leer la versión del esquema (") + kSchemaVersionTable + "): " + e.message;
        return state;
    }
    // Set ahead for the two early returns that follow; the comparison at the end replaces it once
    // the version is a usable number.
    state.kind = SchemaState::Kind::Unknown;
    if (rows.size() != 1) {
        state.detail = std::string(kSchemaVersionTable) + " tiene " + std::to_string(rows.size()) +
                       " filas en lugar de una";
        return state;
    }
    const std::optional<int> v = wholeNumber(rows[0]);
    if (!v || *v < 1) {
        state.detail = "la versión registrada en " + std::string(kSchemaVersionTable) + " es \"" + rows[0] + "\"";
        return state;
    }
    state.version = *v;
    // With kSchemaVersion 3, a stored 3 is Current, 4 is Newer and 2 is Older.
    state.kind = *v == kSchemaVersion  ? SchemaState::Kind::Current
                 : *v > kSchemaVersion ? SchemaState::Kind::Newer
                                       : SchemaState::Kind::Older;
    return state;
}

std::string refusalText(const SchemaState &state)
{
    switch (state.kind) {
    case SchemaState::Kind::Newer:
        return "la base de datos tiene la versión " + std::to_string(state.version) +
               " del esquema, más nueva que la de este programa (" + std::to_string(kSchemaVersion) +
               "): use un programa más nuevo";
    case SchemaState::Kind::Unknown:
        return "la base de datos tiene un esquema desconocido: " + state.detail;
    case SchemaState::Kind::Failed:
        return state.detail;
    // Empty text is the signal to go on: upgradeLayout tests it and not the kind.
    default:
        return {};
    }
}

bool upgradeLayout(db::Connection &db, std::vector<std::string> *added, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    // Current is not turned away: its tables are inspected too, and the pieces they lack are
    // added.
    const SchemaState state = readSchemaState(db);
    if (std::string refused = refusalText(state); !refused.empty())
        return fail(refused);

    // Every table read before anything changes: an unknown column refuses the whole upgrade.
    std::vector<TableGap> gaps(allTables().size());
    if (state.kind != SchemaState::Kind::Empty) {
        LayoutGap layout;
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            std::string why;
            if (!inspect(db, *allTables()[i], &gaps[i], &why))
                return fail(why);
            describe(*allTables()[i], gaps[i], &layout);
        }
        if (!layout.foreign.empty())
            return fail(foreignText(layout));
    }

    // Inside the caller's transaction, a failure leaves the statements already run for the caller
    // to undo, and success is not final until the caller commits.
    std::optional<db::Transaction> own;
    if (!db.inTransaction()) {
        own.emplace(db, kUpgradeWaitMs);
        if (!own->active())
            return fail("no se pudo abrir la transacción: " + db.error().message);
    }
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const file::TableDef &t = *allTables()[i];
        const TableGap &g = gaps[i];
        std::vector<std::string> statements;
        if (!g.found.exists) {
            statements = file::createStatements(t, db.engine());
            pieces.push_back("tabla " + t.name);
        } else if (g.rebuild()) {
            // This branch adds no index statement of its own: missing indexes are only named in
            // pieces, and making them rests with the statements of rebuildTableSql.
            statements = file::rebuildTableSql(t, g.found.columns, db.engine());
            for (const std::string &c : g.missingColumns)
                pieces.push_back("columna " + t.name + "." + c);
            if (g.misordered)
                pieces.push_back("orden de las columnas de " + t.name);
            for (const std::string &k : g.missingIndexes)
                pieces.push_back("índice " + k);
        } else {
            for (const file::KeyDef &k : t.keys)
                if (!k.primary && contains(g.missingIndexes, k.name))
                    pieces.push_back("índice " + k.name);
            // createIndexSql receives the whole table definition, not the missing names; pieces
            // carries only the missing ones.
            if (!g.missingIndexes.empty())
                statements = file::createIndexSql(t, db.engine());
        }
        for (const std::string &s : statements)
            if (!db.exec(s))
                return fail(s + ": " + db.error().message);
    }
    // Comes after the statements and in the same transaction, so the version is written only when
    // every one of them passed.
    std::string why;
    if (!recordVersion(db, &why))
        return fail(why);
    if (own && !own->commit())
        return fail("no se guardó la actualización del esquema: " + db.error().message);
    // Filled only on success, and appended, so the caller's earlier entries stay and a failed
    // upgrade names nothing.
    if (added)
        added->insert(added->end(), pieces.begin(), pieces.end());
    return true;
}

// Current and Older are answered from the version alone; only Unversioned goes on to compare the
// tables.
OpenCheck checkForOpen(db::Connection &db)
{
    using K = SchemaState::Kind;
    const SchemaState state = readSchemaState(db);
    switch (state.kind) {
    case K::Current: return {OpenCheck::Kind::Ready, {}};
    case K::Empty: return {OpenCheck::Kind::NoTables, {}};
    case K::Older:
        return {OpenCheck::Kind::Upgrade, "la base de datos tiene la versión " + std::to_string(state.version) +
                                              " del esquema, anterior a la de este programa (" +
                                              std::to_string(kSchemaVersion) + ")"};
    case K::Newer:
    case K::Unknown:
    case K::Failed: return {OpenCheck::Kind::Refused, refusalText(state)};
    case K::Unversioned: break;
    }
    LayoutGap gap;
    std::string why;
    if (!compareLayout(db, &gap, &why))
        return {OpenCheck::Kind::Refused, why};
    // Foreign columns are tested before missing pieces: a database with both is refused, as
    // upgradeLayout would refuse it too.
    if (!gap.foreign.empty())
        return {OpenCheck::Kind::Refused, foreignText(gap)};
    if (!gap.missing.empty())
        return {OpenCheck::Kind::Upgrade,
                "la base de datos tiene un esquema anterior al de este programa (falta: " + joined(gap.missing, 6) + ")"};
    // Made before versions, with every piece of this layout: it is the current version.
    db::Transaction tx(db, kUpgradeWaitMs);
    if (!tx.active() || !recordVersion(db, &why) || !tx.commit()) {
        // recordVersion fills why itself, so an empty why points to the transaction. The answer is
        // Adopted even so; with no version kept, the next call compares the layout again.
        if (why.empty())
            why = db.error().message;
        return {OpenCheck::Kind::Adopted, "la base de datos no tenía versión de esquema y tiene las tablas de la "
                                          "versión " + std::to_string(kSchemaVersion) + "; no se pudo registrar: " + why};
    }
    return {OpenCheck::Kind::Adopted, "la base de datos no tenía versión de esquema: queda registrada como la versión " +
                                          std::to_string(kSchemaVersion)};
}

} // namespace host
