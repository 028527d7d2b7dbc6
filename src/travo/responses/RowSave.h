#pragma once
// Storing a changed row only while it still is the row that was read: two
// users answering the same quotation at once must not overwrite each
// other's answer without a word.
//
// The form takes a snapshot of the row when it opens. Completing a change
// locks the table, reads the row again by its primary key and compares
// every column with the snapshot; only an unchanged row is stored, by the
// form's request (ui::FormRequest), in the same transaction. On a refusal
// the buffer keeps what was typed. Other requests complete as they are.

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

enum class SaveResult { Saved, ChangedMeanwhile, Gone, Failed };

// FormRequest::complete() on `file` (the request's file), guarded as above
// for a change. Failed: the database refused (the file manager's error sink
// has been told; `error` receives the error).
SaveResult completeUnchanged(ui::FormRequest &request, file::FileManager &file, const RowSnapshot &asRead,
                             db::Error *error = nullptr);

// The message for ChangedMeanwhile and Gone (and Failed, for callers
// without an error sink).
std::string saveRefusal(SaveResult result, const db::Error &error);

} // namespace travo
