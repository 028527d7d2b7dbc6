#pragma once
// One storing of a supplier's answer: the row a response form (or the
// batch's answer) writes and the award-flag and status rules it triggers
// commit together or not at all.
//
// The transaction goes beside the other buyers' (db::TableLock::Writers on
// CTZ, CTZI and CTZC): buyers answering different quotations never wait
// for each other. Inside, the quotation's row is locked first and then the
// rows written, so an answer waits for an award, an order generation or
// deletion, or another answer of the same quotation, and they for it (a
// transaction that takes the tables whole, begin(), is waited for too).
// Every lock not had within kLockWaitMs ends the storing as busy, with
// nothing stored.

#include "travo/data/LockWait.h"
#include "host/session/Session.h"

#include <optional>
#include <string>
#include <string_view>

namespace travo {

class ResponseTransaction {
public:
    explicit ResponseTransaction(host::Session &session, int lockWaitMs = kLockWaitMs);

    // Begun; otherwise error() tells why.
    bool active() const { return tx_ && tx_->active(); }
    const db::Error &error() const { return error_; }

    // Locks the row of the quotation `cnsctz` until the end; false with
    // error() when the lock was not had or the read refused (a quotation
    // that is gone locks nothing and is not a failure).
    bool lockQuotation(std::string_view cnsctz);
    bool commit();
    void rollback();

    // The Spanish sentence for a storing refused with `error`: a lock not
    // had in time is told as busy; any other refusal with the engine's own
    // words.
    static std::string refusal(std::string_view what, const db::Error &error);

    static constexpr int kLockWaitMs = travo::kLockWaitMs;

private:
    host::Session &s_;
    std::optional<db::Transaction> tx_;
    db::Error error_;
};

} // namespace travo
