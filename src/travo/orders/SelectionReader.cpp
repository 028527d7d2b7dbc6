#include "travo/orders/SelectionReader.h"

namespace travo {

namespace {
constexpr const char *kCursorName = "travo_genocp_sel";
}

SelectionReader::SelectionReader(db::Connection &db, std::string statement)
    : db_(db), statement_(std::move(statement)),
      serverCursor_(db.engine() == db::Engine::Postgres && db.inTransaction())
{
}

SelectionReader::~SelectionReader()
{
    cursor_.reset();
    if (declared_ && db_.inTransaction())
        db_.exec(std::string("CLOSE ") + kCursorName);
}

bool SelectionReader::open()
{
    error_ = {};
    if (!serverCursor_) {
        cursor_ = db_.query(statement_);
        if (!cursor_) {
            error_ = db_.error();
            exhausted_ = true;
            return false;
        }
        return true;
    }
    if (!db_.exec(std::string("DECLARE ") + kCursorName + " NO SCROLL CURSOR FOR " + statement_)) {
        error_ = db_.error();
        exhausted_ = true;
        return false;
    }
    declared_ = true;
    return fetch();
}

bool SelectionReader::fetch()
{
    cursor_ = db_.query("FETCH FORWARD " + std::to_string(kBatch) + " FROM " + kCursorName);
    rowsInBatch_ = 0;
    if (!cursor_) {
        error_ = db_.error();
        exhausted_ = true;
        return false;
    }
    return true;
}

bool SelectionReader::next()
{
    while (!exhausted_ && cursor_) {
        if (cursor_->next()) {
            ++rowsInBatch_;
            return true;
        }
        if (cursor_->error()) {
            error_ = cursor_->error();
            exhausted_ = true;
            return false;
        }
        if (!serverCursor_ || rowsInBatch_ < kBatch) {
            exhausted_ = true;
            return false;
        }
        if (!fetch())
            return false;
    }
    return false;
}

std::string SelectionReader::text(int position) const
{
    if (!cursor_ || position < 1 || position > cursor_->columnCount())
        return {};
    return cursor_->text(position - 1);
}

int SelectionReader::columnCount() const { return cursor_ ? cursor_->columnCount() : 0; }

} // namespace travo
