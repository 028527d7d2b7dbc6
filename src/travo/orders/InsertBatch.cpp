/*
 * Gathers row values in one flat list and queues them as a single INSERT once kRows rows have come
 * or flush() is called; call flush() after the last row, since destroying the batch queues
 * nothing.
 */
#include "travo/orders/InsertBatch.h"

namespace travo {

// full_ is built from def_, so def_ must stay declared before it.
InsertBatch::InsertBatch(db::Connection &db, const file::TableDef &def, db::Connection::ErrorHandler onError)
    : db_(db), def_(def), onError_(std::move(onError)), full_(statement(kRows))
{
    pending_.reserve(std::size_t(kRows) * def_.columns.size());
}

std::string InsertBatch::statement(int rows) const
{
    // With three columns, two rows give VALUES (?, ?, ?), (?, ?, ?).
    std::string row = "(";
    for (std::size_t i = 0; i < def_.columns.size(); ++i)
        row += i ? ", ?" : "?";
    row += ")";
    std::string sql = "INSERT INTO " + def_.name + " (" + def_.columnList() + ") VALUES ";
    for (int r = 0; r < rows; ++r)
        sql += (r ? ", " : "") + row;
    return sql;
}

void InsertBatch::add(std::vector<db::Value> values)
{
    for (db::Value &v : values)
        pending_.push_back(std::move(v));
    if (++rows_ == kRows)
        flush();
}

void InsertBatch::flush()
{
    if (rows_ == 0)
        return;
    db_.enqueue(rows_ == kRows ? full_ : statement(rows_), pending_, onError_);
    pending_.clear();
    rows_ = 0;
}

} // namespace travo
