#pragma once
// Storing a changed row only while it still is the row that was read: two
// users answering the same quotation at once must not overwrite each
// other's answer without a word.
//
// The form takes a snapshot of the row when it opens; saving locks the
// table, reads the row again by its primary key and compares every column
// with the snapshot. Only an unchanged row is updated from the buffer, in
// the same transaction (a changed primary key moves the row). On a refusal
// the buffer keeps what was typed.

#include "platform/db/Connection.h"
#include "platform/file/FileManager.h"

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

// Updates the stored row from the buffer of `fm` when it still equals
// `asRead`. `error` receives the database's error on Failed.
SaveResult saveIfUnchanged(file::FileManager &fm, const RowSnapshot &asRead, db::Error *error = nullptr);

// The message for a result other than Saved.
std::string saveRefusal(SaveResult result, const db::Error &error);

} // namespace travo
