/*
 * Groups the CTZ, CTZI and RQUI rows picked by one selection into orders, stores them as OCP, OCPI
 * and OCPC rows, and moves the selected CTZ and CTZI rows from '4' to '5'. runBaseline reads the
 * selection once and keeps orders, quotations and items in memory, linked by index. The writes
 * then take one of two paths: Writer on the caller's connection, or, for the floor on PostgreSQL,
 * PgFloor with a connection and transaction of its own. digestOrders afterwards reads the stored
 * tables back and reduces them to counts and a hash that does not depend on generated keys or row
 * order.
 */
#include "generation/Baseline.h"

#include "common/Harness.h"

#include "host/dictionary/Records.h"
#include "platform/date/Date.h"
#include "platform/db/Dates.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace benchgen {

namespace {

// Strips trailing spaces only, so a padded column value compares equal to an unpadded one; a value
// of nothing but spaces becomes empty. Leading spaces stay.
std::string clip(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Makes one placeholder per column in definition order, so the parameter vector must hold a value
// for every column in that same order. Columns A and B give "(A, B) VALUES (?, ?)". Copies of
// blankRow's result have that shape.
std::string insertSql(const file::TableDef &def)
{
    std::string cols, marks;
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        cols += (i ? ", " : "") + def.columns[i].name;
        marks += i ? ", ?" : "?";
    }
    return "INSERT INTO " + def.name + " (" + cols + ") VALUES (" + marks + ")";
}

// Values of a cleared record: what every column not set below stores.
std::vector<db::Value> blankRow(file::Record &r)
{
    // The values are read back from the cleared record instead of being written out here, so the
    // blanks keep the variant type the record gives each column. costLine relies on this when it
    // takes IMPUTACION as a string.
    r.clear();
    std::vector<db::Value> v;
    for (std::size_t i = 0; i < r.def().columns.size(); ++i)
        v.push_back(r.get(int(i)));
    return v;
}

// Prepared writes on SQLite; queued in the pipeline on PostgreSQL.
class Writer {
public:
    // Only SQLite prepares here. On PostgreSQL stmt_ stays null, and that null is what sends
    // write() to the queue.
    Writer(db::Connection &db, std::string sql) : db_(db), sql_(std::move(sql))
    {
        if (db.engine() == db::Engine::Sqlite)
            stmt_ = db.prepare(sql_);
    }
    // A null stmt_ is normal on PostgreSQL but means a failed prepare on SQLite. Check this before
    // the first write, because write() cannot tell the two apart and would queue the row.
    bool ready() const { return db_.engine() != db::Engine::Sqlite || stmt_; }
    void write(const std::vector<db::Value> &params, bool &failed, std::string &error)
    {
        // On SQLite the outcome is known at once. Later failures still set the flag, but the
        // message of the first one is kept, since that is usually the cause of the rest.
        if (stmt_) {
            if (!stmt_->exec(params)) {
                failed = true;
                if (error.empty())
                    error = sql_ + ": " + stmt_->error().message;
            }
            return;
        }
        // The answer arrives after write() has returned, and the callback holds references to
        // failed, error and this Writer. All three must outlive the queue, and failed says nothing
        // final until the connection has been flushed.
        db_.enqueue(sql_, params, [&failed, &error, this](const db::Error &e) {
            failed = true;
            if (error.empty())
                error = sql_ + ": " + e.message;
        });
    }

private:
    db::Connection &db_;
    std::string sql_;
    std::unique_ptr<db::Statement> stmt_;
};

// The floor's writes on PostgreSQL: one libpq connection of its own, one
// transaction, COPY for the inserts and pipelined prepared statements for
// the updates.
class PgFloor {
public:
    explicit PgFloor(const std::string &url) : conn_(PQconnectdb(url.c_str())) {}
    ~PgFloor()
    {
        // Closing the connection also ends a transaction that was never committed: the server
        // rolls it back. The failure paths of runBaseline depend on this, as they send no ROLLBACK
        // on this connection.
        if (conn_)
            PQfinish(conn_);
    }
    bool ok() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    std::string error() const { return conn_ ? PQerrorMessage(conn_) : "no connection"; }

    bool exec(const std::string &sql)
    {
        PGresult *r = PQexec(conn_, sql.c_str());
        // Accepts both statuses, as a command without rows and a query with rows report success
        // differently.
        const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return good;
    }
    // First row of a query with text parameters.
    std::vector<std::string> row(const std::string &sql, const std::vector<std::string> &params)
    {
        // Holds pointers into params, which must stay unchanged until the call below returns.
        std::vector<const char *> p;
        for (const std::string &v : params)
            p.push_back(v.c_str());
        PGresult *r = PQexecParams(conn_, sql.c_str(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
        std::vector<std::string> out;
        // A failed query and a query without rows both give an empty vector, so the caller tests
        // the number of fields. A null field comes back as an empty string.
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
            for (int i = 0; i < PQnfields(r); ++i)
                out.push_back(PQgetvalue(r, 0, i));
        PQclear(r);
        return out;
    }

    // Appends one value in COPY's text format, where \N stands for null. Any variant alternative
    // not handled here is also written as null.
    static void field(std::string &out, const db::Value &v)
    {
        if (const auto *n = std::get_if<int64_t>(&v)) {
            out += std::to_string(*n);
        } else if (const auto *d = std::get_if<double>(&v)) {
            char b[40];
            // Seventeen significant digits are enough for a double to read back as exactly the
            // same value; fewer could change the stored amounts.
            std::snprintf(b, sizeof b, "%.17g", *d);
            out += b;
        } else if (const auto *s = std::get_if<std::string>(&v)) {
            // Tab and newline separate fields and rows in this format and backslash starts an
            // escape, so these must not appear raw in a value. Going character by character
            // escapes the input once and never the backslashes just added.
            for (char c : *s) {
                switch (c) {
                case '\\': out += "\\\\"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default: out += c;
                }
            }
        } else if (const auto *day = std::get_if<db::DayNumber>(&v)) {
            const std::string iso = db::isoFromDay(day->days);
            out += iso.empty() ? "\\N" : iso;
        } else {
            out += "\\N";
        }
    }

    // Sends the rows in definition order as one COPY and reports whether the server accepted it.
    // Each row must hold exactly one value per column. No rows at all is valid and copies nothing.
    bool copy(const file::TableDef &def, const std::vector<std::vector<db::Value>> &rows)
    {
        std::string cols;
        for (std::size_t i = 0; i < def.columns.size(); ++i)
            cols += (i ? ", " : "") + def.columns[i].name;
        PGresult *r = PQexec(conn_, ("COPY " + def.name + " (" + cols + ") FROM STDIN").c_str());
        const bool started = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!started)
            return false;
        std::string buf;
        for (const auto &row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i)
                    buf += '\t';
                field(buf, row[i]);
            }
            buf += '\n';
            // Sends the text in pieces of a little over 1 MiB, so memory use does not grow with
            // the number of rows. The check comes after a full row, so a piece can exceed the
            // limit by that row's length.
            if (buf.size() > (1 << 20)) {
                if (PQputCopyData(conn_, buf.data(), int(buf.size())) != 1)
                    return false;
                buf.clear();
            }
        }
        // Sends what is left below the limit, then ends the copy; the null argument means a normal
        // end, not an abort.
        if ((!buf.empty() && PQputCopyData(conn_, buf.data(), int(buf.size())) != 1) || PQputCopyEnd(conn_, nullptr) != 1)
            return false;
        bool good = true;
        // Errors in the data show up only here, after the end of the copy. Reading until null is
        // also required before the connection takes its next command.
        while ((r = PQgetResult(conn_))) {
            good = good && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        return good;
    }

    // One prepared statement run for every parameter row, in pipeline mode.
    bool pipelined(const std::string &sql, const std::vector<std::vector<std::string>> &rows)
    {
        if (rows.empty())
            return true;
        // The counter makes a new statement name for each call, since a prepared statement lives
        // as long as its connection and a second one cannot take the same name.
        static int next = 0;
        const std::string name = "floor_s" + std::to_string(++next);
        // Prepared before entering pipeline mode, because the blocking PQprepare is not allowed
        // inside it.
        PGresult *r = PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr);
        const bool prepared = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!prepared || !PQenterPipelineMode(conn_))
            return false;
        bool good = true;
        std::size_t sent = 0, answered = 0;
        // Reads results until the given number of statements has been answered. A statement
        // skipped after an earlier error still yields a result, with a status other than
        // PGRES_COMMAND_OK, so the count stays in step with sent while good turns false.
        auto readAnswers = [&](std::size_t until) {
            while (answered < until) {
                PGresult *a = PQgetResult(conn_);
                if (!a)
                    continue;   // the end of one statement's results
                const ExecStatusType st = PQresultStatus(a);
                PQclear(a);
                if (st == PGRES_PIPELINE_SYNC)
                    continue;
                good = good && st == PGRES_COMMAND_OK;
                ++answered;
            }
        };
        std::vector<const char *> p;
        for (const auto &row : rows) {
            p.clear();
            for (const std::string &v : row)
                p.push_back(v.c_str());
            if (!PQsendQueryPrepared(conn_, name.c_str(), int(p.size()), p.data(), nullptr, nullptr, 0))
                return false;
            // Keeps the unread answers bounded, so that client and server do not both block on
            // full buffers. At 1000 sent it reads up to answer 500, at 2000 up to 1500, leaving
            // 500 in flight so the pipeline does not run dry. The flush request makes the server
            // hand over its answers without a sync point.
            if (++sent % 1000 == 0) {
                PQsendFlushRequest(conn_);
                PQflush(conn_);
                readAnswers(sent - 500);
            }
        }
        // The sync marks the end of the batch and makes the server send the remaining answers,
        // which are then read up to the last statement.
        PQpipelineSync(conn_);
        readAnswers(sent);
        // The sync's own answer.
        for (int nulls = 0; nulls < 2;) {
            PGresult *a = PQgetResult(conn_);
            if (!a) {
                ++nulls;   // the end of the last statement's results
                continue;
            }
            const bool sync = PQresultStatus(a) == PGRES_PIPELINE_SYNC;
            PQclear(a);
            if (sync)
                break;
        }
        PQexitPipelineMode(conn_);
        return good;
    }

private:
    PGconn *conn_;
};

} // namespace

// Builds an SQL string literal by doubling each single quote: a'b becomes 'a''b'. An empty value
// gives ''.
std::string quoted(const std::string &v)
{
    std::string out = "'";
    for (char c : v) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// Runs the whole generation in one transaction and sets res.ok only after a successful commit. The
// steps depend on each other: the selection fixes orders and line numbers, the totals complete the
// headers, and the cost lines need the quotation-to-order links.
BaselineResult runBaseline(db::Connection &db, const BaselineInput &in)
{
    BaselineResult res;
    bool failed = false;
    // Only this combination writes through PgFloor. A floor run on SQLite keeps the ordinary write
    // path and differs in how the numbers are drawn.
    const bool pgFloor = in.floor && db.engine() == db::Engine::Postgres;
    std::string &error = res.error;

    std::unique_ptr<PgFloor> floorDb;
    if (pgFloor) {
        floorDb = std::make_unique<PgFloor>(in.url);
        if (!floorDb->ok() || !floorDb->exec("BEGIN")) {
            error = "floor connection: " + floorDb->error();
            return res;
        }
    }
    // On PostgreSQL the transaction is also needed for reading, as the cursor declared below
    // exists only inside one.
    if (!db.begin(1000)) {
        error = "begin: " + db.error().message;
        return res;
    }

    // in.conditions is appended as raw SQL right after the last test, so it must be empty or begin
    // with its own space and AND. The column order of SELECT * matters too, because the rows are
    // read by position.
    const std::string selection =
        " SELECT * FROM CTZ,CTZI,RQUI  WHERE  CTZ.CNSCTZ = CTZI.CNSCTZ AND  CTZI.CNSRQU = RQUI.CNSRQU AND  "
        "CTZI.ITEM_RQU = RQUI.ITEM_RQU AND  CTZ.COMPANIA = " +
        quoted(in.company) + " AND  CTZ.BODEGA = " + quoted(in.warehouse) +
        " AND  CTZ.STATUS = '4' AND  CTZI.ADJUDICADO = '4'" + in.conditions;

    host::OCPRecord ocpRec;
    host::OCPIRecord ocpiRec;
    host::OCPCRecord ocpcRec;
    const file::TableDef &ocpDef = ocpRec.def(), &ocpiDef = ocpiRec.def(), &ocpcDef = ocpcRec.def();
    // One template per table, copied for every new row, so columns that are not assigned below
    // still get a defined value.
    const std::vector<db::Value> ocpBlank = blankRow(ocpRec), ocpiBlank = blankRow(ocpiRec),
                                 ocpcBlank = blankRow(ocpcRec);
    auto col = [](const file::TableDef &d, const char *name) { return std::size_t(d.column(name)); };

    Writer ocpInsert(db, insertSql(ocpDef)), ocpiInsert(db, insertSql(ocpiDef)), ocpcInsert(db, insertSql(ocpcDef));
    Writer ctzUpdate(db, "UPDATE CTZ SET STATUS = ? WHERE CTZ.CNSCTZ = ?");
    Writer ctziUpdate(db, "UPDATE CTZI SET ADJUDICADO = ? WHERE CTZI.CNSCTZ = ? AND CTZI.ITEM_CTZ = ?");
    // Increment and read happen in one statement, so two draws cannot return the same number.
    // HASTA is the last number allowed, and zero or less means no limit: with HASTA 100, ULTIMO 99
    // gives 100 and the next draw returns no row.
    auto number = db.prepare("UPDATE GCSP SET ULTIMO = ULTIMO + 1 WHERE PREFIJO = ? AND SERIE = ?"
                             " AND (HASTA <= 0 OR ULTIMO < HASTA) AND ULTIMO < 2147483647 RETURNING ULTIMO, LONGITUD");
    auto costs = db.prepare("SELECT * FROM CTZC WHERE CTZC.CNSCTZ = ? ORDER BY CTZC.CNSCTZ");
    if (!ocpInsert.ready() || !ocpiInsert.ready() || !ocpcInsert.ready() || !ctzUpdate.ready() ||
        !ctziUpdate.ready() || !number || !costs) {
        error = "prepare: " + db.error().message;
        db.rollback();
        return res;
    }

    const int32_t today = date::today();
    const date::Ymd ymd = date::toYmd(today).value_or(date::Ymd{});
    char ymdText[16];
    std::snprintf(ymdText, sizeof ymdText, "%04d%02d%02d", ymd.year, ymd.month, ymd.day);
    const std::string keyPrefix = in.company + in.site + in.warehouse + ymdText;

    struct Order {
        std::vector<db::Value> values;
        double total = 0;
        int items = 0;
    };
    std::vector<Order> orders;
    std::unordered_map<std::string, std::size_t> orderByKey;
    struct Quotation {
        std::string cnsctz;
        std::size_t order;
    };
    std::vector<Quotation> quotations;
    std::unordered_map<std::string, std::size_t> quotationByKey;
    std::vector<std::pair<uint32_t, std::string>> items;
    std::vector<std::vector<db::Value>> floorItems;   // the floor's lines, written after the selection
    std::unordered_set<std::string> itemSeen;

    // Positions are looked up by name once, before the row loop, so that filling a row is plain
    // indexing.
    const std::size_t oCNSOCP = col(ocpDef, "CNSOCP"), oCOMPANIA = col(ocpDef, "COMPANIA"),
                      oBODEGA = col(ocpDef, "BODEGA"), oNRO_OC = col(ocpDef, "NRO_OC"),
                      oIDTERCERO = col(ocpDef, "IDTERCERO"), oF_EMISION = col(ocpDef, "F_EMISION"),
                      oVIA = col(ocpDef, "VIA"), oCOMPRADOR = col(ocpDef, "COMPRADOR"),
                      oFORMAPAGO = col(ocpDef, "FORMAPAGO"), oDIAS_DSCTO = col(ocpDef, "DIAS_DSCTO"),
                      oTASA_MORA = col(ocpDef, "TASA_MORA"), oPORC_DSCTO = col(ocpDef, "PORC_DSCTO"),
                      oQT_OC = col(ocpDef, "QT_OC"), oTIPO_REQ = col(ocpDef, "TIPO_REQ");
    const std::size_t iCNSOCP = col(ocpiDef, "CNSOCP"), iITEM_OC = col(ocpiDef, "ITEM_OC"),
                      iARTICULO = col(ocpiDef, "ARTICULO"), iDESCRIPCION = col(ocpiDef, "DESCRIPCION"),
                      iQ_OC = col(ocpiDef, "Q_OC"), iUNDCIAL = col(ocpiDef, "UNDCIAL"),
                      iPCIO_UNT = col(ocpiDef, "PCIO_UNT"), iMONEDA = col(ocpiDef, "MONEDA"),
                      iDIAS_ENTR = col(ocpiDef, "DIAS_ENTR"), iCNSCTZ = col(ocpiDef, "CNSCTZ"),
                      iITEM_CTZ = col(ocpiDef, "ITEM_CTZ"), iAREA = col(ocpiDef, "AREA"),
                      iIDTERCERO = col(ocpiDef, "IDTERCERO"), iDIVISION = col(ocpiDef, "DIVISION"),
                      iSUBDIVISION = col(ocpiDef, "SUBDIVISION");

    // On PostgreSQL the selection is read through a cursor, as the run
    // reads it: a cursor's plan (and so the order of the rows, which decides
    // the numbering) can differ from a plain query's.
    const bool pg = db.engine() == db::Engine::Postgres;
    if (pg && !db.exec("DECLARE bench_sel NO SCROLL CURSOR FOR " + selection)) {
        error = "selection: " + db.error().message;
        db.rollback();
        return res;
    }
    int32_t counter = 0;
    for (bool more = true; more;) {
        // PostgreSQL reads in batches of 2000 and comes back for more; SQLite gets the whole
        // selection from one query and passes through the loop once.
        auto rows = pg ? db.query("FETCH FORWARD 2000 FROM bench_sel") : db.query(selection);
        if (!rows) {
            error = "selection: " + db.error().message;
            db.rollback();
            return res;
        }
        more = false;
        int fetched = 0;
        // 1-based positions of the CTZ, CTZI, RQUI row.
        auto t = [&](int p) { return clip(rows->text(p - 1)); };
        std::vector<db::Value> item;
        while (rows->next()) {
            ++fetched;
            // Rows that agree in these six trimmed values belong to one order. The first of them
            // creates the order and supplies its header; later ones only add lines and amounts.
            std::string key = t(2) + t(3) + t(5) + t(8) + t(6) + t(19);
            if (key.size() > 255)
                key.resize(255);
            auto found = orderByKey.find(key);
            std::size_t oi;
            if (found == orderByKey.end()) {
                ++counter;
                std::string nro;
                if (in.floor) {
                    // Drawn for all orders at once, after the selection.
                } else if (auto c = number->query({std::string("OCP"), std::string("1")}); c && c->next()) {
                    nro = std::to_string(c->integer(0));
                    // Pads with zeros on the left to the series' width, at most 16: number 45 with
                    // width 6 becomes 000045. A number already longer than the width is kept
                    // whole.
                    const std::size_t width = std::size_t(std::min<int64_t>(c->integer(1), 16));
                    if (nro.size() < width)
                        nro.insert(0, width - nro.size(), '0');
                }
                // Reached when the series gave no number, because it is missing, used up or the
                // draw failed. Day number and clock reading, cut to 16 characters, then stand in
                // for it.
                if (nro.empty() && !in.floor)
                    nro = (std::to_string(today) + std::to_string(date::clockNow())).substr(0, 16);
                // The clock can read the same for two orders, so the counter, which grows with
                // each new order, is appended to tell them apart.
                std::string cnsocp = keyPrefix + std::to_string(date::clockNow()) + std::to_string(counter);
                if (cnsocp.size() > 40)
                    cnsocp.resize(40);
                Order o;
                o.values = ocpBlank;
                o.values[oCNSOCP] = cnsocp;
                o.values[oCOMPANIA] = t(2);
                o.values[oBODEGA] = t(3);
                o.values[oNRO_OC] = nro;
                o.values[oIDTERCERO] = t(5);
                o.values[oF_EMISION] = db::DayNumber{today};
                o.values[oVIA] = t(6);
                o.values[oCOMPRADOR] = t(8);
                o.values[oFORMAPAGO] = t(14);
                // rows->real counts from 0 while t counts from 1, so real(14) is the column after
                // t(14), not the same one. The four assignments from FORMAPAGO to PORC_DSCTO
                // therefore read four neighbouring columns, positions 14 to 17 in t's counting.
                o.values[oDIAS_DSCTO] = int64_t(int32_t(rows->real(14)));
                o.values[oTASA_MORA] = rows->real(15);
                o.values[oPORC_DSCTO] = rows->real(16);
                o.values[oTIPO_REQ] = t(19);
                oi = orders.size();
                orders.push_back(std::move(o));
                orderByKey.emplace(std::move(key), oi);
            } else {
                oi = found->second;
            }
            // Taken only after the push_back above, which may move the vector's elements and would
            // leave an earlier reference dangling.
            Order &order = orders[oi];
            item = ocpiBlank;
            item[iCNSOCP] = order.values[oCNSOCP];
            item[iITEM_OC] = std::to_string(++order.items);
            item[iIDTERCERO] = t(5);
            item[iCNSCTZ] = t(26);
            item[iITEM_CTZ] = t(27);
            item[iARTICULO] = t(32);
            item[iDESCRIPCION] = t(33);
            item[iUNDCIAL] = t(34);
            item[iQ_OC] = rows->real(34);
            item[iPCIO_UNT] = rows->real(39);
            item[iMONEDA] = t(41);
            item[iDIAS_ENTR] = int64_t(int32_t(rows->real(41)));
            // Copies positions 65 to 74 into ten columns starting at AREA, so those ten must stay
            // next to each other in the OCPI definition.
            for (int k = 0; k < 10; ++k)
                item[iAREA + std::size_t(k)] = t(65 + k);
            item[iDIVISION] = t(77);
            item[iSUBDIVISION] = t(78);
            order.total += rows->real(35);
            // The floor holds its lines back because COPY sends a table's rows in one go on the
            // other connection. Otherwise the line is written while the selection is still being
            // read.
            if (pgFloor)
                floorItems.push_back(item);
            else
                ocpiInsert.write(item, failed, error);
            ++res.items;

            std::string cnsctz = t(1);
            auto q = quotationByKey.find(cnsctz);
            std::size_t qi;
            if (q == quotationByKey.end()) {
                qi = quotations.size();
                quotationByKey.emplace(cnsctz, qi);
                // The quotation is tied to the order of its first row, and its cost lines go to
                // that order. The key is copied into the map first, because this line moves the
                // string away.
                quotations.push_back({std::move(cnsctz), oi});
            } else {
                qi = q->second;
            }
            std::string itemCtz = t(27);
            // The join can return the same CTZI item more than once, and it should be updated
            // once. The separator keeps index 1 with item 23 apart from index 12 with item 3,
            // which would both read 123 without it.
            if (itemSeen.insert(std::to_string(qi) + '\x1f' + itemCtz).second)
                items.emplace_back(uint32_t(qi), std::move(itemCtz));
        }
        if (rows->error()) {
            failed = true;
            error = "selection: " + rows->error().message;
        }
        // A batch shorter than 2000 is the last one. If the rows end exactly on a full batch, one
        // more fetch returns nothing and ends the loop.
        more = pg && fetched == 2000;
    }
    if (pg)
        db.exec("CLOSE bench_sel");

    if (in.floor && !orders.empty()) {
        // One draw for all orders: the numbers the per-order draws give.
        const std::string draw = "UPDATE GCSP SET ULTIMO = ULTIMO + " + std::to_string(orders.size()) +
                                 " WHERE PREFIJO = 'OCP' AND SERIE = '1' AND (HASTA <= 0 OR ULTIMO + " +
                                 std::to_string(orders.size()) + " <= HASTA) RETURNING ULTIMO, LONGITUD";
        // Both stay 0 if no row comes back, as when the series is missing or the block does not
        // fit below HASTA. That ends the run, since the floor has no substitute number.
        int64_t last = 0, width = 0;
        // With a floor connection the draw has to happen there, so that it commits together with
        // the orders; the transaction on db is rolled back at the end.
        if (floorDb) {
            const std::vector<std::string> r = floorDb->row(draw, {});
            if (r.size() == 2) {
                last = std::atoll(r[0].c_str());
                width = std::atoll(r[1].c_str());
            }
        } else if (auto c = db.query(draw); c && c->next()) {
            last = c->integer(0);
            width = c->integer(1);
        }
        if (last <= 0) {
            error = "order numbers: no block of " + std::to_string(orders.size());
            db.rollback();
            return res;
        }
        // Steps back to the value before the block. With three orders and a returned value of 123,
        // n starts at 120 and the orders get 121, 122 and 123 in the order they were created.
        int64_t n = last - int64_t(orders.size());
        for (Order &o : orders) {
            std::string nro = std::to_string(++n);
            const std::size_t w = std::size_t(std::min<int64_t>(width, 16));
            if (nro.size() < w)
                nro.insert(0, w - nro.size(), '0');
            o.values[oNRO_OC] = nro;
        }
    }

    for (Order &o : orders) {
        // The total is complete only once the whole selection has been read, which is why headers
        // are written after their lines.
        o.values[oQT_OC] = o.total;
        if (!pgFloor)
            ocpInsert.write(o.values, failed, error);
    }
    const std::size_t cCNSOCP = col(ocpcDef, "CNSOCP"), cIMPUTACION = col(ocpcDef, "IMPUTACION"),
                      cCOSTO = col(ocpcDef, "COSTO");
    std::vector<db::Value> line;
    std::vector<std::vector<db::Value>> floorCosts;
    std::vector<std::vector<std::string>> floorCtz, floorCtzi;
    // Builds an OCPC row in line from the current CTZC row. Columns are copied by position, so
    // both tables must have the same layout from column 1 on. Column 0 holds the quotation's key
    // in the source and is replaced by the order's key.
    auto costLine = [&](db::Cursor &c, const db::Value &orderKey) {
        line = ocpcBlank;
        line[cCNSOCP] = orderKey;
        for (std::size_t k = 1; k < line.size(); ++k) {
            if (k == cCOSTO)
                line[k] = c.real(int(k));
            else if (!c.isNull(int(k)))
                line[k] = clip(c.text(int(k)));
        }
        std::string &imp = std::get<std::string>(line[cIMPUTACION]);
        if (imp.size() > 29)
            imp.resize(29);
        ++res.costLines;
    };
    if (pgFloor) {
        // Reads the cost lines of all selected quotations in one pass instead of one query per
        // quotation. It repeats the conditions of the selection and must change together with it.
        const std::string sql =
            "SELECT CTZC.* FROM CTZC WHERE CTZC.CNSCTZ IN (SELECT DISTINCT CTZ.CNSCTZ FROM CTZ,CTZI,RQUI WHERE "
            "CTZ.CNSCTZ = CTZI.CNSCTZ AND CTZI.CNSRQU = RQUI.CNSRQU AND CTZI.ITEM_RQU = RQUI.ITEM_RQU AND "
            "CTZ.COMPANIA = " + quoted(in.company) + " AND CTZ.BODEGA = " + quoted(in.warehouse) +
            " AND CTZ.STATUS = '4' AND CTZI.ADJUDICADO = '4'" + in.conditions + ")";
        auto c = pg ? db.stream(sql) : db.query(sql);
        if (!c) {
            error = "CTZC: " + db.error().message;
            db.rollback();
            return res;
        }
        while (c->next()) {
            // Trimmed in the same way as the keys in the map, or padded values would not be found.
            // A row whose quotation was not met in the selection is passed over.
            auto q = quotationByKey.find(clip(c->text(0)));
            if (q == quotationByKey.end())
                continue;
            costLine(*c, orders[quotations[q->second].order].values[oCNSOCP]);
            floorCosts.push_back(line);
        }
        for (const Quotation &q : quotations)
            floorCtz.push_back({"5", q.cnsctz});
        for (const auto &[qi, item] : items)
            floorCtzi.push_back({"5", quotations[qi].cnsctz, item});
    }
    if (pgFloor) {
        std::vector<std::vector<db::Value>> ocpRows;
        for (const Order &o : orders)
            ocpRows.push_back(o.values);
        // The chain stops at the first failure, so COMMIT is sent only when everything before it
        // succeeded. Without it the closing connection discards the whole floor transaction.
        const bool good = floorDb->copy(ocpDef, ocpRows) && floorDb->copy(ocpiDef, floorItems) &&
                          floorDb->copy(ocpcDef, floorCosts) &&
                          floorDb->pipelined("UPDATE CTZ SET STATUS = $1 WHERE CTZ.CNSCTZ = $2", floorCtz) &&
                          floorDb->pipelined(
                              "UPDATE CTZI SET ADJUDICADO = $1 WHERE CTZI.CNSCTZ = $2 AND CTZI.ITEM_CTZ = $3",
                              floorCtzi) &&
                          floorDb->exec("COMMIT");
        // On this path db has only been read from, so rolling back merely ends its transaction and
        // loses no writes.
        db.rollback();
        res.orders = int(orders.size());
        res.quotations = int(quotations.size());
        if (!good) {
            error = "floor writes: " + floorDb->error();
            return res;
        }
        res.ok = true;
        return res;
    }
    // On SQLite the floor writes as the baseline does (every row once, by a
    // prepared statement, the items while the selection is read) and reads
    // the cost lines by key, the cheapest read there; it differs from the
    // baseline only in drawing the numbers in one statement.
    for (const Quotation &q : quotations) {
        ctzUpdate.write({std::string("5"), q.cnsctz}, failed, error);
        auto c = costs->query({q.cnsctz});
        if (!c) {
            failed = true;
            error = "CTZC: " + costs->error().message;
            continue;
        }
        const db::Value &orderKey = orders[q.order].values[oCNSOCP];
        while (c->next()) {
            costLine(*c, orderKey);
            ocpcInsert.write(line, failed, error);
        }
    }
    for (const auto &[qi, item] : items)
        ctziUpdate.write({std::string("5"), quotations[qi].cnsctz, item}, failed, error);
    // Queued writes report their errors through the callbacks by the time the flush is done, so
    // failed must be tested after it and before the commit.
    if (!db.flush())
        failed = true;

    res.orders = int(orders.size());
    res.quotations = int(quotations.size());
    if (failed) {
        db.rollback();
        return res;
    }
    if (!db.commit()) {
        error = "commit: " + db.error().message;
        return res;
    }
    res.ok = true;
    return res;
}

namespace {

// Returns -1 if the query fails or gives no row, which keeps an error distinct from a real count
// of 0.
long long count(db::Connection &db, const std::string &sql)
{
    auto c = db.query(sql);
    return c && c->next() ? c->integer(0) : -1;
}

} // namespace

// Makes results of separate runs comparable. Order keys contain clock readings, so they only group
// the rows and stay out of the hash; order numbers are hashed as a sorted list, apart from the
// orders that carry them. F_EMISION is part of the header, so runs on different days give
// different hashes.
OrdersDigest digestOrders(db::Connection &db)
{
    OrdersDigest d;
    struct Stored {
        std::string header;
        std::vector<std::string> lines, costs;
        std::vector<long long> lineNumbers;
    };
    std::map<std::string, Stored> byKey;
    std::vector<std::string> numbers;
    bool readFailed = false;
    // Expects the order key in column 0 and a value for take in column 1; only columns from 2 on
    // enter the text. The OCPC query names ITEM_OCPC twice for that reason: once to fill column 1,
    // once to be hashed.
    auto read = [&](const std::string &sql, long long &rows, auto take) {
        rows = 0;
        auto c = db.query(sql);
        if (!c) {
            readFailed = true;
            return;
        }
        while (c->next()) {
            ++rows;
            std::string text;
            for (int i = 2; i < c->columnCount(); ++i) {
                // An order's total is a sum whose last bits follow the order
                // its lines were added in.
                if (c->columnName(i) == "QT_OC" || c->columnName(i) == "qt_oc") {
                    char b[48];
                    std::snprintf(b, sizeof b, "%.6f", c->real(i));
                    text += b;
                } else {
                    text += c->text(i);
                }
                // Marks the end of each field, so that "a" followed by "bc" differs from "ab"
                // followed by "c".
                text += '\x1f';
            }
            // Creates the entry on first sight of a key, so a line or cost row without a header
            // still forms an order of its own and changes the hash.
            take(byKey[c->text(0)], c->text(1), std::move(text));
        }
    };
    read("SELECT CNSOCP, NRO_OC, COMPANIA, BODEGA, IDTERCERO, COMPRADOR, VIA, TIPO_REQ, FORMAPAGO, DIAS_DSCTO,"
         " TASA_MORA, PORC_DSCTO, QT_OC, QT_RECIBIDA, F_EMISION, TRAMITE, OBSERVACIONES FROM OCP",
         d.ocp, [&](Stored &o, const std::string &nro, std::string text) {
             numbers.push_back(nro);
             o.header = std::move(text);
         });
    read("SELECT CNSOCP, ITEM_OC, CNSCTZ, ITEM_CTZ, IDTERCERO, ARTICULO, DESCRIPCION, UNDCIAL, Q_OC, Q_RECIBIDA,"
         " PCIO_UNT, MONEDA, DIAS_ENTR, AREA, DPTO, CCOSTO, PROYECTO, SECCION, SUCURSAL, UBICACION, GRUPO, SUBGRUPO,"
         " PRODUCTO, DIVISION, SUBDIVISION, NIVEL, OBSERVACIONES FROM OCPI",
         d.ocpi, [&](Stored &o, const std::string &item, std::string text) {
             o.lineNumbers.push_back(std::atoll(item.c_str()));
             o.lines.push_back(std::move(text));
         });
    read("SELECT CNSOCP, ITEM_OCPC, ITEM_OCPC, IMPUTACION, COSTO, CLASE, CONCEPTO, DBCR FROM OCPC", d.ocpc,
         [&](Stored &o, const std::string &, std::string text) { o.costs.push_back(std::move(text)); });
    std::vector<std::string> orders;
    bool numbered = true;
    for (auto &[key, o] : byKey) {
        // Sorting removes the influence of the order in which the database returned the rows, as
        // the queries have no ORDER BY.
        std::sort(o.lines.begin(), o.lines.end());
        std::sort(o.costs.begin(), o.costs.end());
        std::sort(o.lineNumbers.begin(), o.lineNumbers.end());
        // Finds gaps and duplicates alike: sorted numbers 1, 2, 2 fail at the third place, where 3
        // is expected. The numbers are compared as integers, so 10 sorts after 9.
        for (std::size_t i = 0; i < o.lineNumbers.size(); ++i)
            numbered = numbered && o.lineNumbers[i] == (long long)(i + 1);
        bench::Fnv f;
        f.add(o.header);
        for (const std::string &l : o.lines)
            f.add(l);
        // Marks where the lines end and the costs begin, so the two groups are not hashed as one
        // run.
        f.add("costs");
        for (const std::string &l : o.costs)
            f.add(l);
        orders.push_back(f.hex());
    }
    // The map is ordered by the generated keys, which differ between runs, so the hashes of the
    // orders are sorted before they are combined.
    std::sort(orders.begin(), orders.end());
    std::sort(numbers.begin(), numbers.end());
    bench::Fnv f;
    for (const std::string &h : orders)
        f.add(h);
    f.add("numbers");
    for (const std::string &n : numbers)
        f.add(n);
    // Feeds the failure into the hash, so an unreadable table is not taken for an empty one.
    if (readFailed)
        f.add("read failed " + db.error().message);
    if (!numbered)
        f.add("lines not numbered 1..n");
    d.ctz5 = count(db, "SELECT COUNT(*) FROM CTZ WHERE STATUS = '5'");
    d.ctzi5 = count(db, "SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '5'");
    d.hash = f.hex() + (numbered ? "" : " (lines not numbered 1..n)");
    return d;
}

std::string OrdersDigest::str() const
{
    return "OCP " + std::to_string(ocp) + " OCPI " + std::to_string(ocpi) + " OCPC " + std::to_string(ocpc) +
           " CTZ5 " + std::to_string(ctz5) + " CTZI5 " + std::to_string(ctzi5) + " #" + hash;
}

} // namespace benchgen
