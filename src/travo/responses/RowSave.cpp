#include "travo/responses/RowSave.h"

namespace travo {

namespace {
constexpr int kLockWaitMs = 10000;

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

SaveResult saveIfUnchanged(file::FileManager &fm, const RowSnapshot &asRead, db::Error *error)
{
    file::Record &buffer = fm.buffer();
    const std::vector<db::Value> wanted = valuesOf(buffer);
    auto restore = [&] {
        for (int c = 0; c < int(wanted.size()); ++c)
            buffer.set(c, wanted[c]);
    };
    auto fail = [&](const db::Error &e) {
        if (error)
            *error = e;
        restore();
        return SaveResult::Failed;
    };

    db::Connection &db = fm.connection();
    db::Transaction tx(db, kLockWaitMs, {fm.def().name});
    if (!tx.active())
        return fail(db.error());
    // The stored row, by the key of the row as read.
    for (int c = 0; c < int(asRead.values().size()); ++c)
        buffer.set(c, asRead.values()[c]);
    if (!fm.tryFetch(*fm.def().primaryKey())) {
        if (fm.error())
            return fail(fm.error());
        restore();
        return SaveResult::Gone;
    }
    if (!asRead.sameAs(buffer)) {
        restore();
        return SaveResult::ChangedMeanwhile;
    }
    bool keyChanged = false;
    for (const file::KeyPart &part : fm.def().primaryKey()->parts)
        keyChanged = keyChanged || !(wanted[part.column] == asRead.values()[part.column]);
    if (keyChanged) {
        // A new key: the row moves, as one change.
        if (!fm.tryRemove())
            return fail(fm.error());
        restore();
        if (!fm.tryInsert())
            return fail(fm.error());
    } else {
        restore();
        if (!fm.tryUpdate())
            return fail(fm.error());
    }
    if (!tx.commit())
        return fail(db.error());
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
    case SaveResult::Failed:
        break;
    }
    return "No se pudo guardar el registro: " + error.message;
}

} // namespace travo
