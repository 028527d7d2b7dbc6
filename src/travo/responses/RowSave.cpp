/*
 * Stores a changed form row only while the database still holds the values first read. RowSnapshot
 * keeps those values by column position; completeUnchanged() puts them into the file's buffer,
 * fetches the row locked, compares, puts the typed values back and only then lets the request
 * complete. These steps share the file's one buffer, so their order matters. saveRefusal() turns
 * the outcome into a message.
 */
#include "travo/responses/RowSave.h"
#include "travo/data/LockWait.h"

#include "travo/responses/ResponseTransaction.h"

#include <optional>

namespace travo {

namespace {

std::vector<db::Value> valuesOf(const file::Record &row)
{
    std::vector<db::Value> out;
    const int n = int(row.def().columns.size());
    out.reserve(n);
    for (int c = 0; c < n; ++c)
        out.push_back(row.get(c));
    return out;
}
} // namespace

void RowSnapshot::take(const file::Record &row)
{
    values_ = valuesOf(row);
}

bool RowSnapshot::sameAs(const file::Record &row) const
{
    return valuesOf(row) == values_;
}

SaveResult completeUnchanged(ui::FormRequest &request, file::FileManager &file, const RowSnapshot &asRead,
                             db::Error *error)
{
    auto failed = [&](const db::Error &e, SaveResult result = SaveResult::Failed) {
        if (error)
            *error = e;
        return result;
    };
    if (request.request() != ui::Request::Change || !asRead.taken())
        return request.complete() ? SaveResult::Saved : failed(file.error());

    file::Record &buffer = file.buffer();
    // Copied before the fetch, because the buffer that holds the user's typed values is also the
    // one the stored row is read into.
    const std::vector<db::Value> wanted = valuesOf(buffer);
    auto restore = [&] {
        for (int c = 0; c < int(wanted.size()); ++c)
            buffer.set(c, wanted[c]);
    };
    db::Connection &db = file.connection();
    std::optional<db::Transaction> tx;
    if (!db.inTransaction()) {
        tx.emplace(db, kLockWaitMs, std::vector<std::string>{file.def().name}, db::TableLock::Writers);
        if (!tx->active())
            return failed(db.error(), SaveResult::Refused);
    }
    // The stored row, by the key of the row as read, locked until the end.
    for (int c = 0; c < int(asRead.values().size()); ++c)
        buffer.set(c, asRead.values()[c]);
    const bool found = file.tryFetchLocked();
    // The error is copied and the comparison made before restore(): after it the buffer holds the
    // typed values again, and sameAs() would compare those with the snapshot.
    const db::Error readError = file.error();
    const bool same = found && asRead.sameAs(buffer);
    restore();
    // No row and no error means the row was deleted; no row with an error means the read or its
    // lock was refused.
    if (!found)
        return readError ? failed(readError, SaveResult::Refused) : SaveResult::Gone;
    if (!same)
        return SaveResult::ChangedMeanwhile;
    if (!request.complete())
        return failed(file.error() ? file.error() : db.error());
    if (tx && !tx->commit()) {
        restore();
        return failed(db.error(), SaveResult::Refused);
    }
    return SaveResult::Saved;
}

std::string saveRefusal(SaveResult result, const db::Error &error)
{
    switch (result) {
    case SaveResult::Saved:
        return {};
    case SaveResult::ChangedMeanwhile:
        return "Otro usuario modificó este registro mientras usted lo editaba.|"
               "Sus cambios no se guardaron: cancele y vuelva a abrir el registro.";
    case SaveResult::Gone:
        return "Otro usuario borró este registro mientras usted lo editaba.|Sus cambios no se guardaron.";
    case SaveResult::Refused:
        return ResponseTransaction::refusal("el registro", error);
    case SaveResult::Failed:
        break;
    }
    return "No se pudo guardar el registro: " + error.message;
}

} // namespace travo
