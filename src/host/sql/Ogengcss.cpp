/*
 * Hands out consecutive numbers and sets up their counters. GCSS holds one row per prefix with its
 * description; GCSP holds the counter of a prefix and series, with the last number given (ULTIMO),
 * the limit (HASTA) and the padded width (LONGITUD). OGENGCSS moves a counter and formats the new
 * value in one go, defineConsecutive sets a counter to a given position, and ensureCounters adds
 * the standard ones where they are missing.
 */
#include "host/sql/SqlLibrary.h"

#include "host/dictionary/Records.h"
#include "host/session/Session.h"

namespace host {

namespace {

constexpr std::size_t kNumberWidth = 16;

} // namespace

// Pads with zeros on the left: value 42 with width 8 gives "00000042". A width of zero or less
// means no padding, and a number longer than the width is kept whole, so 12345 with width 3 stays
// "12345".
std::string consecutiveText(int64_t value, int64_t width)
{
    std::string number = std::to_string(value);
    if (width > int64_t(kNumberWidth))
        width = kNumberWidth;
    if (width > 0 && number.size() < std::size_t(width))
        number.insert(0, std::size_t(width) - number.size(), '0');
    // Too long a number is answered blank, because cutting digits would turn it into a different
    // number.
    if (number.size() > kNumberWidth)
        number.clear();
    return number;
}

std::string OGENGCSS(db::Connection &db, std::string_view prefix, std::string_view kind, std::string_view)
{
    GCSPRecord key;
    key.PREFIJO = text::clipView(prefix);
    key.SERIE = text::clipView(kind);
    if (key.PREFIJO.empty())
        return {};

    // Moving the counter and reading it is one statement, so no two callers
    // can be handed the same number: the row stays locked by the first
    // until its transaction ends. Inside the caller's transaction a
    // savepoint keeps a failure here from spoiling the caller's work.
    bool savepoint = db.inTransaction() && db.exec("SAVEPOINT ogengcss");
    // A HASTA of zero or less means no limit. With HASTA 100, a counter at 99 still gives 100;
    // after that no row matches and the answer is blank. The last condition keeps ULTIMO within a
    // signed 32-bit integer.
    std::unique_ptr<db::Cursor> c = db.query(
        "UPDATE GCSP SET ULTIMO = ULTIMO + 1 WHERE PREFIJO = ? AND SERIE = ?"
        " AND (HASTA <= 0 OR ULTIMO < HASTA) AND ULTIMO < 2147483647 RETURNING ULTIMO, LONGITUD",
        {key.PREFIJO.clipped(), key.SERIE.clipped()});
    std::string number;
    bool ok = false;
    if (c && c->next()) {
        number = consecutiveText(c->integer(0), c->integer(1));
        ok = true;
    }
    // The second next() runs the statement to its end, so a late error is noticed, and it must
    // find no further row: one draw moves exactly one counter.
    ok = ok && c && !c->next() && !c->error();
    // The cursor is closed first so that its statement is finished before the savepoint is
    // released or rolled back.
    c.reset();
    if (savepoint)
        db.exec(ok ? "RELEASE SAVEPOINT ogengcss" : "ROLLBACK TO SAVEPOINT ogengcss");
    return ok ? number : std::string();
}

std::string OGENGCSS(Session &session, std::string_view prefix, std::string_view kind, std::string_view qualifier)
{
    return OGENGCSS(session.db(), prefix, kind, qualifier);
}

bool defineConsecutive(db::Connection &db, std::string_view prefix, std::string_view description, int64_t last,
                       int width, std::string_view kind)
{
    GCSSRecord s;
    s.PREFIJO = text::clipView(prefix);
    s.DESCRIPCION = text::clipView(description);
    GCSPRecord p;
    p.PREFIJO = s.PREFIJO;
    p.SERIE = text::clipView(kind);
    // Keys are read back from the records, cut to column width as OGENGCSS cuts them, so both
    // reach the same row.
    std::vector<db::Value> sKey{s.PREFIJO.clipped()}, pKey{p.PREFIJO.clipped(), p.SERIE.clipped()};

    std::unique_ptr<db::Cursor> c = db.query("SELECT 1 FROM GCSS WHERE PREFIJO = ?", sKey);
    if (!c)
        return false;
    bool haveSeries = c->next();
    c.reset();
    bool ok = haveSeries ? db.exec("UPDATE GCSS SET DESCRIPCION = ? WHERE PREFIJO = ?", {s.DESCRIPCION.clipped(), sKey[0]})
                         : db.exec("INSERT INTO GCSS (PREFIJO, DESCRIPCION) VALUES (?, ?)", {sKey[0], s.DESCRIPCION.clipped()});
    if (!ok)
        return false;
    c = db.query("SELECT 1 FROM GCSP WHERE PREFIJO = ? AND SERIE = ?", pKey);
    if (!c)
        return false;
    bool haveCounter = c->next();
    c.reset();
    // An existing counter is moved to last even when that is lower than its present value, and its
    // HASTA is kept. The next draw gives last + 1.
    if (haveCounter)
        return db.exec("UPDATE GCSP SET ULTIMO = ?, LONGITUD = ? WHERE PREFIJO = ? AND SERIE = ?",
                       {last, int64_t(width), pKey[0], pKey[1]});
    return db.exec("INSERT INTO GCSP (PREFIJO, SERIE, ULTIMO, HASTA, LONGITUD) VALUES (?, ?, ?, 0, ?)",
                   {pKey[0], pKey[1], last, int64_t(width)});
}

bool ensureCounters(db::Connection &db, std::string *error, std::vector<std::string> *added)
{
    struct Prefix {
        const char *code, *description;
    };
    static const Prefix prefixes[] = {{"CTZ", "Cotizaciones"},
                                      {"OCP", "Órdenes de compra"},
                                      {"RQU", "Requisiciones"},
                                      {"RMR", "Recibos de mercancía"}};
    // Reads the connection's current error, so it has to be called before any other statement
    // runs.
    auto fail = [&] {
        if (error)
            *error = db.error().message;
        return false;
    };
    // Series and counter are checked separately, so a prefix that has only one of them gets the
    // other. Existing rows are not changed, so running this again does not restart any numbering.
    for (const Prefix &p : prefixes) {
        std::unique_ptr<db::Cursor> c = db.query("SELECT 1 FROM GCSS WHERE PREFIJO = ?", {std::string(p.code)});
        if (!c)
            return fail();
        const bool haveSeries = c->next();
        c.reset();
        if (!haveSeries &&
            !db.exec("INSERT INTO GCSS (PREFIJO, DESCRIPCION) VALUES (?, ?)", {std::string(p.code), std::string(p.description)}))
            return fail();
        c = db.query("SELECT 1 FROM GCSP WHERE PREFIJO = ? AND SERIE = '1'", {std::string(p.code)});
        if (!c)
            return fail();
        const bool haveCounter = c->next();
        c.reset();
        if (!haveCounter) {
            // Starts at 0 with no limit and width 8, so the first number drawn is "00000001".
            if (!db.exec("INSERT INTO GCSP (PREFIJO, SERIE, ULTIMO, HASTA, LONGITUD) VALUES (?, '1', 0, 0, 8)",
                         {std::string(p.code)}))
                return fail();
            // Only a new counter is reported; adding just the GCSS row leaves no entry.
            if (added)
                added->push_back("consecutivo " + std::string(p.code));
        }
    }
    return true;
}

} // namespace host
