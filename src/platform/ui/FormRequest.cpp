/*
 * Carries one request on a record from opening to storing or cancelling, with the file manager's
 * buffer as the working copy. Two snapshots of that buffer steer it: one from before opening,
 * which cancelling puts back, and one from after priming, against which a changed key is detected.
 * open() must therefore run before the others.
 */
#include "platform/ui/FormRequest.h"

#include "platform/ui/Field.h"

#include <optional>

namespace ui {

namespace {

constexpr int kBeginTimeoutMs = 10000;

} // namespace

FormRequest::FormRequest(file::FileManager &file, uint8_t request) : file_(file), request_(request) {}

bool FormRequest::stores() const
{
    return request_ == Request::Insert || request_ == Request::Change || request_ == Request::Delete;
}

std::vector<db::Value> FormRequest::snapshot() const
{
    std::vector<db::Value> values;
    file::Record &r = file_.buffer();
    for (std::size_t i = 0; i < r.def().columns.size(); ++i)
        values.push_back(Field(r.field(int(i))).get());
    return values;
}

// Values go back by column position, so the list must come from snapshot() of the same file. An
// empty list changes nothing.
void FormRequest::restore(const std::vector<db::Value> &values)
{
    file::Record &r = file_.buffer();
    for (std::size_t i = 0; i < values.size(); ++i)
        Field(r.field(int(i))).set(values[i]);
}

void FormRequest::open(const std::function<void(file::Record &)> &prime)
{
    before_ = snapshot();
    response_ = RequestCancelled;
    if (request_ == Request::Insert) {
        file_.buffer().clear();
        if (prime)
            prime(file_.buffer());
    }
    opened_ = snapshot();
}

// With no primary key, or before open(), this answers false and a change is stored as a plain
// update.
bool FormRequest::keyChanged() const
{
    const file::KeyDef *pk = file_.def().primaryKey();
    if (!pk || opened_.empty())
        return false;
    std::vector<db::Value> now = snapshot();
    for (const file::KeyPart &p : pk->parts)
        if (now[std::size_t(p.column)] != opened_[std::size_t(p.column)])
            return true;
    return false;
}

// Reports a vanished row only when the file manager holds no error of its own.
void FormRequest::missing(const char *operation)
{
    if (file_.errorSink() && !file_.error())
        file_.errorSink()->fileError(file_.def().name, operation,
                                     {0, {}, "el registro ya no está en la tabla (otro usuario lo cambió o lo borró)"});
}

// The one buffer plays both rows in turn. When key 5 became 7, row 7 is inserted, the buffer goes
// back to the opened values to remove row 5, and then holds row 7 again, which the later read-back
// relies on.
bool FormRequest::moveRow()
{
    std::vector<db::Value> edited = snapshot();
    if (!file_.insert())
        return false;
    restore(opened_);
    bool removed = file_.remove();
    if (!removed)
        missing("remove");
    restore(edited);
    return removed;
}

bool FormRequest::store()
{
    switch (request_) {
    case Request::Insert:
        return file_.insert();
    case Request::Change:
        if (keyChanged())
            return moveRow();
        if (file_.update())
            return true;
        missing("update");
        return false;
    case Request::Delete:
        if (file_.remove())
            return true;
        missing("remove");
        return false;
    default:
        return true;
    }
}

bool FormRequest::complete()
{
    if (!stores()) {
        response_ = RequestCompleted;
        return true;
    }
    db::Connection &db = file_.connection();
    std::optional<db::Transaction> tx;
    // If the caller already has a transaction open, none is started here, and its commit or
    // rollback stays with the caller.
    if (!db.inTransaction()) {
        tx.emplace(db, kBeginTimeoutMs);
        if (!tx->active()) {
            if (file_.errorSink())
                file_.errorSink()->fileError(file_.def().name, "begin", db.error());
            return false;
        }
    }
    // Taken before store(), which may leave other values in the buffer.
    std::vector<db::Value> edited = snapshot();
    if (!store()) {
        restore(edited);
        return false;   // the transaction rolls back
    }
    if (tx && !tx->commit()) {
        if (file_.errorSink())
            file_.errorSink()->fileError(file_.def().name, "commit", db.error());
        restore(edited);
        return false;
    }
    // The result is not checked: the row is already stored, so a failed read-back does not fail
    // the request.
    if (request_ != Request::Delete) {
        if (const file::KeyDef *pk = file_.def().primaryKey())
            file_.tryFetch(*pk);
    }
    response_ = RequestCompleted;
    // The stored row becomes the new baseline for detecting a key change.
    opened_ = snapshot();
    return true;
}

void FormRequest::cancel()
{
    response_ = RequestCancelled;
    if (!before_.empty())
        restore(before_);
}

} // namespace ui
