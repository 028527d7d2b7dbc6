#pragma once
// Storing a changed row only while it still is the row that was read: two
// users answering the same quotation at once must not overwrite each
// other's answer without a word.
//
// The form takes a snapshot of the row when it opens. Completing a change
// reads the row again by its primary key, locking it, and compares every
// column with the snapshot; only an unchanged row is stored, by the form's
// request (ui::FormRequest), in the same transaction: the caller's when
// one is open (it then commits or rolls back), otherwise one of its own
// beside the table's other writers. On a refusal the buffer keeps what was
// typed. Other requests complete as they are.

#include "platform/db/Connection.h"
#include "platform/file/FileManager.h"
#include "platform/ui/FormRequest.h"

#include <string>
#include <vector>

namespace travo {

class RowSnapshot {
public:
    RowSnapshot() = default;
    explicit RowSnapshot(const file::Record &row) { take(row); }
    void take(const file::Record &row);
    bool taken() const { return !values_.empty(); }
    bool sameAs(const file::Record &row) const;
    const std::vector<db::Value> &values() const { return values_; }

private:
    std::vector<db::Value> values_;
};

enum class SaveResult { Saved, ChangedMeanwhile, Gone, Failed, Refused };

// FormRequest::complete() on `file` (the request's file), guarded as above
// for a change. Failed: the database refused the store (the file manager's
// error sink has been told); Refused: it refused before the store (the row
// not read or its lock not had in time), told by no one yet. `error`
// receives the error of either.
SaveResult completeUnchanged(ui::FormRequest &request, file::FileManager &file, const RowSnapshot &asRead,
                             db::Error *error = nullptr);

// The message for ChangedMeanwhile, Gone and Refused (and Failed, for
// callers without an error sink).
std::string saveRefusal(SaveResult result, const db::Error &error);

} // namespace travo
