/*
 * Wraps one streaming cursor: open() must succeed before next() yields a row, and text() reads the
 * row that next() last reached.
 */
#include "travo/orders/SelectionReader.h"

namespace travo {

SelectionReader::SelectionReader(db::Connection &db, std::string statement) : db_(db), statement_(std::move(statement))
{
}

SelectionReader::~SelectionReader() = default;

bool SelectionReader::open()
{
    error_ = {};
    cursor_ = db_.stream(statement_, kBatch);
    if (!cursor_) {
        error_ = db_.error();
        exhausted_ = true;
        return false;
    }
    return true;
}

bool SelectionReader::next()
{
    if (exhausted_ || !cursor_)
        return false;
    if (cursor_->next())
        return true;
    exhausted_ = true;
    error_ = cursor_->error();
    return false;
}

std::string SelectionReader::text(int position) const
{
    // Positions count from 1 and the cursor's columns from 0, so position 1 reads column 0 and
    // position 0 is refused.
    if (!cursor_ || position < 1 || position > cursor_->columnCount())
        return {};
    return cursor_->text(position - 1);
}

int SelectionReader::columnCount() const { return cursor_ ? cursor_->columnCount() : 0; }

} // namespace travo
