#pragma once
// The consecutive numbers of one prefix for a run that draws many of them
// inside one transaction (the order generation): OGENGCSS answers, a block
// at a time.
//
// The first draw moves the counter row (GCSP) and so locks it until the
// transaction ends; nobody else can draw in between, so a block of numbers
// moved in one statement hands out exactly the numbers one OGENGCSS call per
// number would. settle() gives back what was drawn and not handed out, so
// the counter ends where single draws would have left it. When a block
// cannot be drawn (limit near, counter refused) each number is drawn by
// OGENGCSS itself from then on, with its answers, blank included. Outside
// a transaction every number is a plain OGENGCSS call.

#include "platform/db/Connection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace host {

class ConsecutiveBlock {
public:
    static constexpr int64_t kFirstBlock = 8;
    static constexpr int64_t kLargestBlock = 1024;

    ConsecutiveBlock(db::Connection &db, std::string prefix, std::string kind = "1");
    ~ConsecutiveBlock();
    ConsecutiveBlock(const ConsecutiveBlock &) = delete;
    ConsecutiveBlock &operator=(const ConsecutiveBlock &) = delete;

    // Whether next() will go to the database.
    bool willDraw() const;
    // The next number, as OGENGCSS would answer it now.
    std::string next();
    // Gives the numbers drawn and not handed out back to the counter; run
    // before the transaction commits. A refused give-back leaves them
    // skipped (a gap in the numbering, as a rolled-back draw leaves) and
    // answers false.
    bool settle();

    // Statements sent to the counter (draws and give-backs), for the bench.
    int statements() const { return statements_; }

private:
    bool drawBlock();

    db::Connection &db_;
    std::string prefix_, kind_;
    int64_t next_ = 0, last_ = -1;   // numbers in hand: next_..last_
    int64_t width_ = 0;
    int64_t blockSize_ = kFirstBlock;
    bool single_ = false;            // blocks given up: OGENGCSS per number
    int statements_ = 0;
};

} // namespace host
