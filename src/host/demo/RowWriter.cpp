/*
 * Turns record buffers into INSERTs, run one at a time on SQLite and queued in batches on
 * PostgreSQL. Failures from either path end up in one error text, so a caller can write many rows
 * and check once, after the last flush, which on PostgreSQL is when the final queued rows are
 * accounted for. Rows to be written only if absent are first checked against a per-table set of
 * key texts, loaded on the table's first use and extended as rows are added.
 */
#include "host/demo/RowWriter.h"

#include "platform/text/Text.h"

#include <vector>

namespace host::demo {

namespace {

// Rows queued on PostgreSQL before their answers are collected.
constexpr long long kPipelineBatch = 5000;

// A primary key as one text: its values' texts, apart by a unit separator.
std::string keyText(const std::vector<std::string> &parts)
{
    // The separator keeps composite keys apart: "1","23" and "12","3" would both read "123"
    // without it.
    std::string k;
    for (const std::string &p : parts)
        k += p + '\x1f';
    return k;
}

// Gives a record's key value the text form it is compared in, so the integer 7 becomes "7". A
// value of none of these types becomes empty text.
std::string valueText(const db::Value &v)
{
    if (const std::string *s = std::get_if<std::string>(&v))
        return *s;
    if (const int64_t *i = std::get_if<int64_t>(&v))
        return std::to_string(*i);
    if (const db::DayNumber *d = std::get_if<db::DayNumber>(&v))
        return std::to_string(d->days);
    if (const double *d = std::get_if<double>(&v))
        return std::to_string(*d);
    return {};
}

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
    // Counts rows handed over, before it is known whether they were stored.
    ++rows_;
    if (db_.engine() == db::Engine::Sqlite) {
        db::Statement *st = db_.prepareCached(def.insertSql());
        if (!st)
            fail(def.name, db_.error().message);
        else if (!st->exec(values))
            fail(def.name, st->error().message);
        return;
    }
    // The answer arrives after this call has returned, so the callback owns a copy of the table
    // name.
    std::string name = def.name;
    db_.enqueue(def.insertSql(), values, [this, name](const db::Error &e) { fail(name, e.message); });
    if (++queued_ >= kPipelineBatch)
        flush();
}

std::set<std::string> &RowWriter::presentKeys(const file::TableDef &def)
{
    auto found = present_.find(def.name);
    if (found != present_.end())
        return found->second;
    // The entry is made before the read, so a table whose read fails is not queried again.
    std::set<std::string> &keys = present_[def.name];
    const file::KeyDef *pk = def.primaryKey();
    if (!pk)
        return keys;
    std::string columns;
    for (const file::KeyPart &p : pk->parts)
        columns += (columns.empty() ? "" : ", ") + def.columns[p.column].name;
    // Rows queued before this read are part of what it must see.
    flush();
    std::unique_ptr<db::Cursor> c = db_.query("SELECT " + columns + " FROM " + def.name);
    if (!c) {
        fail(def.name, db_.error().message);
        return keys;
    }
    std::vector<std::string> parts(pk->parts.size());
    while (c->next()) {
        for (int i = 0; i < int(parts.size()); ++i)
            parts[i] = text::clip(c->text(i));
        keys.insert(keyText(parts));
    }
    if (c->error())
        fail(def.name, c->error().message);
    return keys;
}

bool RowWriter::writeMissing(const file::Record &record)
{
    const file::TableDef &def = record.def();
    std::set<std::string> &keys = presentKeys(def);
    std::vector<std::string> parts;
    for (const db::Value &v : def.keyValues(record))
        parts.push_back(valueText(v));
    // The insert both tests and records the key, so a second row with the same key in this load is
    // skipped too.
    if (!keys.insert(keyText(parts)).second)
        return false;
    write(record);
    return true;
}

void RowWriter::send(const std::string &sql, const std::vector<db::Value> &params)
{
    if (db_.engine() == db::Engine::Sqlite) {
        if (!db_.exec(sql, params))
            fail("SQL", db_.error().message);
        return;
    }
    db_.enqueue(sql, params, [this](const db::Error &e) { fail("SQL", e.message); });
    if (++queued_ >= kPipelineBatch)
        flush();
}

bool RowWriter::flush()
{
    if (queued_ > 0) {
        queued_ = 0;
        // A row's own callback message wins; the connection's message, then a fixed text, serve
        // only when no callback reported anything.
        if (!db_.flush() && error_.empty())
            error_ = db_.error().message.empty() ? "fallo al escribir las filas" : db_.error().message;
    }
    return ok();
}

} // namespace host::demo
