#include "host/demo/RowWriter.h"

#include <vector>

namespace host::demo {

namespace {

// Rows queued on PostgreSQL before their answers are collected.
constexpr long long kPipelineBatch = 5000;

} // namespace

RowWriter::RowWriter(db::Connection &db) : db_(db) {}

RowWriter::~RowWriter() = default;

void RowWriter::fail(const std::string &table, const std::string &message)
{
    if (error_.empty())
        error_ = table + ": " + message;
}

void RowWriter::write(const file::Record &record)
{
    const file::TableDef &def = record.def();
    std::vector<db::Value> values = def.insertValues(record);
    ++rows_;
    if (db_.engine() == db::Engine::Sqlite) {
        db::Statement *st = db_.prepareCached(def.insertSql());
        if (!st)
            fail(def.name, db_.error().message);
        else if (!st->exec(values))
            fail(def.name, st->error().message);
        return;
    }
    std::string name = def.name;
    db_.enqueue(def.insertSql(), values, [this, name](const db::Error &e) { fail(name, e.message); });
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
