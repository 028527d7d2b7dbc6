#include "host/demo/RowWriter.h"

#include <vector>

namespace host::demo {

namespace {

// Rows queued on PostgreSQL before their answers are collected.
constexpr long long kPipelineBatch = 5000;

} // namespace

RowWriter::RowWriter(db::Connection &db) : db_(db) {}

RowWriter::~RowWriter() = default;

RowWriter::Table &RowWriter::table(const file::TableDef &def)
{
    auto it = tables_.find(def.name);
    if (it != tables_.end())
        return it->second;
    Table t;
    std::string cols, marks;
    for (const file::ColumnDef &c : def.columns) {
        if (!cols.empty()) {
            cols += ", ";
            marks += ", ";
        }
        cols += c.name;
        marks += '?';
    }
    t.sql = "INSERT INTO " + def.name + " (" + cols + ") VALUES (" + marks + ")";
    if (db_.engine() == db::Engine::Sqlite) {
        t.statement = db_.prepare(t.sql);
        if (!t.statement)
            fail(def.name, db_.error().message);
    }
    return tables_.emplace(def.name, std::move(t)).first->second;
}

void RowWriter::fail(const std::string &table, const std::string &message)
{
    if (error_.empty())
        error_ = table + ": " + message;
}

void RowWriter::write(const file::Record &record)
{
    const file::TableDef &def = record.def();
    Table &t = table(def);
    std::vector<db::Value> values;
    values.reserve(def.columns.size());
    for (int i = 0; i < int(def.columns.size()); ++i)
        values.push_back(record.get(i));
    ++rows_;
    if (db_.engine() == db::Engine::Sqlite) {
        if (t.statement && !t.statement->exec(values))
            fail(def.name, t.statement->error().message);
        return;
    }
    std::string name = def.name;
    db_.enqueue(t.sql, values, [this, name](const db::Error &e) { fail(name, e.message); });
    if (++queued_ >= kPipelineBatch)
        flush();
}

bool RowWriter::flush()
{
    if (queued_ > 0) {
        queued_ = 0;
        if (!db_.flush() && error_.empty())
            error_ = db_.error().message.empty() ? "fallo al escribir las filas" : db_.error().message;
    }
    return ok();
}

} // namespace host::demo
