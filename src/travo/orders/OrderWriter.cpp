/*
 * Carries a generation run's inserts and updates to the database and gathers their failures in one
 * shared RunFailures. prepare() has to succeed first, since it fills the SQL texts and picks the
 * route. After that a row goes into a batch, into the connection's queue or straight through a
 * prepared statement. Each failure handler passes through guarded(), which marks the run failed
 * before the write's own handler notes or traces the cause. Queued writes may report only at
 * sync(), so failed() and itemFailures() are complete only after it.
 */
#include "travo/orders/OrderWriter.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Text.h"
#include "travo/data/SqlExec.h"
#include "travo/data/StateCodes.h"
#include "travo/data/TraceFile.h"

namespace travo {

namespace {

// A failure that only says an earlier one aborted the transaction: it was
// not executed, and the earlier one is traced.
bool followsEarlierFailure(const db::Error &e) { return e.sqlState == "25P02"; }

} // namespace

void RunFailures::stop(const std::string &why)
{
    // The reason replaces a cause noted earlier, unlike noteCause(), which keeps the first one.
    stopped_ = error_ = true;
    cause_ = why;
    trace_.add(why);
}

bool RunFailures::aborted() const
{
    return stopped_ || (error_ && (db_.failureAbortsTransaction() || db_.transactionAborted()));
}

void RunFailures::noteCause(const std::string &line)
{
    if (cause_.empty())
        cause_ = line;
}

void RunFailures::traceFailure(const std::string &line)
{
    noteCause(line);
    trace_.add(line);
}

void RunFailures::traceSqlError(std::string_view label, const db::Error &e, std::string_view statement)
{
    // The run is marked failed even for 25P02, PostgreSQL's refusal of statements in an already
    // failed transaction; only the trace line is left out.
    error_ = true;
    if (!followsEarlierFailure(e))
        traceFailure(sqlErrorLine(label, e, statement));
}

db::Connection::ErrorHandler RunFailures::guarded(std::function<void(const db::Error &)> onError)
{
    // The handler keeps a pointer to this object, so RunFailures must outlive every write still
    // queued.
    return [this, onError = std::move(onError)](const db::Error &e) {
        error_ = true;
        if (!followsEarlierFailure(e))
            onError(e);
    };
}

OrderWriter::OrderWriter(host::Session &session, RunFailures &failures, bool pipelined)
    : s_(session), db_(session.db()), failures_(failures), pipelined_(pipelined)
{
}

OrderWriter::~OrderWriter() = default;

std::string OrderWriter::lit(std::string_view v) const { return host::FNSQLFMT(db_.engine(), v); }

bool OrderWriter::prepare(std::string &refused)
{
    ocpInsert_.sql = s_.rec.OCP.def().insertSql();
    ocpiInsert_.sql = s_.rec.OCPI.def().insertSql();
    ocpcInsert_.sql = s_.rec.OCPC.def().insertSql();
    ctzUpdate_.sql = " UPDATE CTZ SET STATUS = ? WHERE CTZ.CNSCTZ = ?";
    ctziUpdate_.sql = " UPDATE CTZI SET ADJUDICADO = ? WHERE CTZI.CNSCTZ = ? AND  CTZI.ITEM_CTZ = ?";
    // Only direct writes need statement objects; when pipelined, stmt stays null and send() queues
    // the SQL text instead.
    if (!pipelined_)
        for (Prepared *p : {&ocpInsert_, &ocpiInsert_, &ocpcInsert_, &ctzUpdate_, &ctziUpdate_}) {
            p->stmt = db_.prepare(p->sql);
            if (!p->stmt) {
                refused = p->sql;
                return false;
            }
        }
    // A statement of many rows tells the same first failure as one row a
    // statement only where that failure refuses every later statement.
    if (pipelined_ && db_.supportsPipeline() && db_.failureAbortsTransaction()) {
        // The batches bypass send(), so their handlers are guarded here. Without batches, a
        // pipelined run queues orders and items one by one.
        ocpiBatch_ = std::make_unique<InsertBatch>(db_, s_.rec.OCPI.def(), failures_.guarded(itemFailed()));
        ocpBatch_ = std::make_unique<InsertBatch>(db_, s_.rec.OCP.def(), failures_.guarded(orderFailed()));
    }
    return true;
}

std::function<void(const db::Error &)> OrderWriter::itemFailed()
{
    // Failed items are counted and noted as a possible cause but not traced here.
    return [this](const db::Error &e) {
        ++itemFailures_;
        failures_.noteCause("ERROR AL INSERTAR ITEM ORDEN DE COMPRA (OCPI) " + text::clip(e.message));
    };
}

std::function<void(const db::Error &)> OrderWriter::orderFailed()
{
    return [this](const db::Error &e) {
        // The cause carries the driver's message while the trace line does not, so traceFailure(),
        // which uses one text for both, does not fit.
        failures_.noteCause("ERROR AL INSERTAR ORDEN DE COMPRA (OCP) " + text::clip(e.message));
        failures_.trace().add("ERROR AL INSERTAR ORDEN DE COMPRA (OCP)");
    };
}

// One write, prepared or queued; onError runs (in sending order) for a
// failure that is this statement's own.
void OrderWriter::send(Prepared &p, std::vector<db::Value> params, std::function<void(const db::Error &)> onError)
{
    // Callers pass plain handlers, wrapped once here. A queued handler can run after the caller
    // has returned, so it must capture its values by copy, as markQuotation() and markItem() do.
    auto handler = failures_.guarded(std::move(onError));
    if (pipelined_) {
        db_.enqueue(p.sql, params, std::move(handler));
        return;
    }
    if (!p.stmt->exec(params))
        handler(p.stmt->error());
}

void OrderWriter::insertItem(std::vector<db::Value> row)
{
    if (ocpiBatch_)
        ocpiBatch_->add(std::move(row));
    else
        send(ocpiInsert_, std::move(row), itemFailed());
}

void OrderWriter::insertOrder(std::vector<db::Value> row)
{
    if (ocpBatch_)
        ocpBatch_->add(std::move(row));
    else
        send(ocpInsert_, std::move(row), orderFailed());
}

void OrderWriter::insertCostLine(std::vector<db::Value> row)
{
    send(ocpcInsert_, std::move(row), [this](const db::Error &e) {
        failures_.traceFailure("ERROR AL INSERTAR (OCPC) " + text::clip(e.message));
    });
}

void OrderWriter::markQuotation(const std::string &cnsctz)
{
    send(ctzUpdate_, {std::string(travo::status::ConOrden), cnsctz}, [this, cnsctz](const db::Error &e) {
        // The sent statement holds only placeholders, so the trace text is rebuilt with the values
        // as literals.
        failures_.traceFailure(sqlErrorLine("ERROR EN SENTENCIA SQL CTZ ", e,
                                            " UPDATE CTZ SET STATUS = " + lit("5") +
                                                " WHERE CTZ.CNSCTZ = " + lit(cnsctz)));
    });
}

void OrderWriter::markItem(const std::string &cnsctz, const std::string &item)
{
    send(ctziUpdate_, {std::string(travo::adjudicado::Ordered), cnsctz, item},
         [this, cnsctz, item](const db::Error &e) {
             failures_.traceFailure(sqlErrorLine("ERROR EN SENTENCIA SQL CTZI", e,
                                                 " UPDATE CTZI SET ADJUDICADO = " + lit("5") +
                                                     " WHERE CTZI.CNSCTZ = " + lit(cnsctz) + " AND " +
                                                     " CTZI.ITEM_CTZ = " + lit(item)));
         });
}

void OrderWriter::sync()
{
    // Rows still held in the batches go out before the connection is flushed, items ahead of
    // orders. If an item insert aborts the transaction, an order insert then refused with 25P02
    // leaves the item's failure as the cause.
    if (ocpiBatch_)
        ocpiBatch_->flush();
    if (ocpBatch_)
        ocpBatch_->flush();
    db_.flush();
}

} // namespace travo
