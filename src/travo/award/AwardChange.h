#pragma once
// The award change: awarding or withdrawing the award of the items of one
// quotation, all of them (global mode) or the current one (item mode).
//
// Works on the session's buffers: CTZ holds the quotation, and in item mode
// CTZI holds the item. Only items evaluated ("3") are awarded ("4") and
// only awarded items are withdrawn ("3"); an item standing on a purchase
// order line is never touched. An award moves an evaluated quotation ("3")
// to awarded ("4"); a withdrawal never changes the quotation's status.
//
// The whole change is one transaction beside the other writers, with the
// quotation's row locked first, as an order generation, an order deletion
// or an answer of that quotation locks it (data/QuotationLocks): the items
// are read again, their order lines looked for, their flags and the
// quotation's status stored, and all of it commits or none of it does.
// Changes of different quotations never wait for each other. So an item is
// either found on the order a generation committed or changed before a
// generation reads it, and a quotation never stands awarded with an item
// left behind (nor an item awarded under a quotation still evaluated).
//
// Only stored changes are counted. A rejected store is reported (by the
// file manager's error manager), a lock not had in time or a refused
// commit here; either way nothing is stored, itemsChanged() is 0 and
// storeFailures() counts the refusal. A rejected statement stops the
// change with the stop message, nothing stored.

#include "travo/data/LockWait.h"
#include "host/session/Session.h"
#include "platform/ui/Seams.h"

#include <string>
#include <string_view>
#include <vector>

namespace travo {

enum class AwardMode { Global, Item };

// MODOADJ: "G" (any case, trailing blanks ignored) is global, anything else item mode.
AwardMode awardModeFrom(std::string_view modoadj);
// LOC:TIPADJ: "Adjudicar" (any case, trailing blanks ignored) awards, anything else withdraws.
bool isAwardChoice(std::string_view tipadj);

class AwardChange {
public:
    AwardChange(host::Session &session, ui::Seams &seams);

    // The award browse's filters, on the buffers: a quotation is listed when
    // its status is "3" or "4" and one of its items is "3" or "4" (counted
    // with statement 1 through CTZI, whose buffer it moves); an item when
    // its flag is "3" or "4".
    bool quotationListed();
    static bool itemListed(const host::CTZIRecord &item);

    // Whether both choices are offered when the confirmation opens: not for
    // a quotation in "3" (global) or an item in "3" (item mode), which can
    // only be awarded.
    bool withdrawOffered(AwardMode mode) const;

    // Reads the quotation (and in item mode the item) in the buffers again
    // by key, so that the checks and stores work on the rows as they stand
    // now rather than as a list read them; false when one is gone.
    bool refresh(AwardMode mode);

    // "Aceptar": the change in the given mode, on the refreshed rows.
    void run(AwardMode mode, bool award);

    // Several items changed as the item mode changes each (an award also
    // runs the header step of its quotation), all in one transaction under
    // the same locks as run() (every quotation of the changes): the award
    // of a comparison, where choosing an offer awards it and withdraws the
    // other offers of its article. As in
    // global mode an item already at its target is skipped. An item due to
    // change that stands on an order line, or an item to award that is
    // neither evaluated nor awarded, refuses the whole change: nothing is
    // stored and refusal() names the item. False when nothing was stored.
    struct ItemChange {
        std::string cnsctz, item;
        bool award = true;
    };
    enum class Refusal { None, OnOrder, NotEvaluated, Gone };
    bool runItems(const std::vector<ItemChange> &changes);
    Refusal refusal() const { return refusal_; }
    // The item refused: its quotation's number, its item and flag.
    const ItemChange &refusedItem() const { return refusedItem_; }
    const std::string &refusedNumber() const { return refusedNumber_; }
    const std::string &refusedFlag() const { return refusedFlag_; }
    // Of the last runItems(): items awarded ("3" -> "4"), withdrawn ("4" ->
    // "3"), and quotations moved to awarded by the header step.
    int itemsAwarded() const { return itemsAwarded_; }
    int itemsWithdrawn() const { return itemsWithdrawn_; }
    int quotationsAwarded() const { return quotationsAwarded_; }
    // The changes of the last runItems() that were stored.
    const std::vector<ItemChange> &itemsStored() const { return stored_; }

    // What the last run did.
    int itemsChanged() const { return itemsChanged_; }
    int itemsOnOrder() const { return itemsOnOrder_; }
    // Changes that were due but could not be stored (rejected store, lock
    // not had, commit refused).
    int storeFailures() const { return storeFailures_; }
    // A statement was rejected (and the stop message shown), or a change
    // could not be stored.
    bool failed() const { return failed_; }
    // The user answered a stop message by ending the application.
    bool ended() const { return ended_; }

    // Statement 1: the items of a quotation; statement 2: the order lines of one item.
    static std::string itemsStatement(host::Session &session, std::string_view cnsctz);
    static std::string orderLinesStatement(host::Session &session, std::string_view cnsctz, std::string_view item);

    static constexpr int kLockTimeoutMs = kLockWaitMs;

private:
    // The steps, on the buffers, inside run()'s transaction; false when
    // something could not be stored (the transaction is then rolled back).
    bool globalChange(bool award);
    // The change of the item in the CTZI buffer; `global` leaves out the
    // header step.
    bool changeItem(bool award, bool global);
    bool headerStep(bool award);
    enum class Check { Free, OnOrder, Rejected };
    Check checkOrderLines();
    bool storeUnderLock(file::FileManager &table, const char *what);
    void notStored(const std::string &what, const db::Error &error);
    // Rolls run()'s transaction back now (before a stop message is shown).
    void letGo();

    void reset();
    // The transaction's start for every change: `tx` begun beside the other
    // writers, then the quotations' rows locked in key order; false (told,
    // nothing stored) when either was not had.
    bool locked(db::Transaction &tx, const std::vector<std::string> &keys, const std::string &what);

    host::Session &s_;
    ui::Seams &seams_;
    db::Transaction *tx_ = nullptr;
    Refusal refusal_ = Refusal::None;
    ItemChange refusedItem_;
    std::string refusedNumber_, refusedFlag_;
    int itemsAwarded_ = 0;
    int itemsWithdrawn_ = 0;
    int quotationsAwarded_ = 0;
    std::vector<ItemChange> stored_;
    int itemsChanged_ = 0;
    int itemsOnOrder_ = 0;
    int storeFailures_ = 0;
    bool failed_ = false;
    bool ended_ = false;
};

} // namespace travo
