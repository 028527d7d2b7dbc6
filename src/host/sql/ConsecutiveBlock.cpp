/*
 * Hands out consecutive numbers from a range held in memory, next_ to last_, and refills it
 * through drawBlock when it runs out. Outside a transaction, with a blank prefix, or once a block
 * has been refused, next() passes each call to OGENGCSS. settle() must run before the commit to
 * return the unused end of the range.
 */
#include "host/sql/ConsecutiveBlock.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace host {

ConsecutiveBlock::ConsecutiveBlock(db::Connection &db, std::string prefix, std::string kind)
    : db_(db), prefix_(text::clip(prefix)), kind_(text::clip(kind))
{
}

ConsecutiveBlock::~ConsecutiveBlock() = default;

bool ConsecutiveBlock::willDraw() const { return single_ || next_ > last_ || !db_.inTransaction(); }

std::string ConsecutiveBlock::next()
{
    if (!db_.inTransaction() || prefix_.empty())
        return OGENGCSS(db_, prefix_, kind_, "");
    // A refused block switches to single draws for the rest of this object's life; single_ is not
    // reset.
    if (!single_ && next_ > last_ && !drawBlock())
        single_ = true;
    if (single_) {
        ++statements_;
        return OGENGCSS(db_, prefix_, kind_, "");
    }
    return consecutiveText(next_++, width_);
}

// Moves the counter by a whole block in one statement, under the limit
// single draws keep (HASTA, the largest integer); inside a savepoint, so a
// refusal leaves the caller's transaction as it was.
bool ConsecutiveBlock::drawBlock()
{
    ++statements_;
    const int64_t k = blockSize_;
    if (!db_.exec("SAVEPOINT ogengcss_block"))
        return false;
    std::unique_ptr<db::Cursor> c =
        db_.query("UPDATE GCSP SET ULTIMO = ULTIMO + ? WHERE PREFIJO = ? AND SERIE = ?"
                  " AND (HASTA <= 0 OR ULTIMO <= HASTA - ?) AND ULTIMO <= 2147483647 - ? RETURNING ULTIMO, LONGITUD",
                  {k, prefix_, kind_, k, k});
    bool ok = false;
    int64_t last = 0, width = 0;
    if (c && c->next()) {
        last = c->integer(0);
        width = c->integer(1);
        // Exactly one counter row must have moved; none, several or a read error refuse the block.
        ok = !c->next() && !c->error();
    }
    // The cursor is closed before the savepoint it ran under is ended.
    c.reset();
    db_.exec(ok ? "RELEASE SAVEPOINT ogengcss_block" : "ROLLBACK TO SAVEPOINT ogengcss_block");
    if (!ok)
        return false;
    // ULTIMO comes back already moved: from 40 with k = 8 it returns 48, so the numbers in hand
    // are 41 to 48.
    next_ = last - k + 1;
    last_ = last;
    width_ = width;
    blockSize_ = std::min(blockSize_ * 2, kLargestBlock);
    return true;
}

bool ConsecutiveBlock::settle()
{
    if (next_ > last_ || !db_.inTransaction())
        return true;
    ++statements_;
    const bool savepoint = db_.exec("SAVEPOINT ogengcss_block");
    // With 41 to 43 handed out of 41 to 48, this sets ULTIMO from 48 back to 43. The condition on
    // last_ leaves the counter alone if it has moved since the block was drawn.
    const bool ok = db_.exec("UPDATE GCSP SET ULTIMO = ? WHERE PREFIJO = ? AND SERIE = ? AND ULTIMO = ?",
                             {next_ - 1, prefix_, kind_, last_}) &&
                    db_.changes() == 1;
    if (savepoint)
        db_.exec(ok ? "RELEASE SAVEPOINT ogengcss_block" : "ROLLBACK TO SAVEPOINT ogengcss_block");
    // Empties the range even when the give-back failed, so the next call draws afresh.
    last_ = next_ - 1;
    return ok && savepoint;
}

} // namespace host
