#include "travo/orders/OrderGeneration.h"

#include "travo/orders/CostLineCopier.h"
#include "travo/orders/OrderNumbers.h"
#include "travo/orders/OrderWriter.h"
#include "travo/orders/SelectionReader.h"

#include "host/sql/SqlLibrary.h"
#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "travo/criteria/CriteriaText.h"
#include "travo/data/QuotationLocks.h"
#include "travo/data/SqlExec.h"
#include "travo/data/SqlStatement.h"
#include "travo/data/StateCodes.h"
#include "travo/data/TraceFile.h"
#include "travo/frame/Exports.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace travo {

namespace {

using OcpRecord = std::remove_reference_t<decltype(std::declval<host::Records &>().OCP)>;

// The row of a buffer as its table's insert binds it.
std::vector<db::Value> rowValues(const file::Record &r) { return r.def().insertValues(r); }

// Numbers taken from column texts, as the database writes them (a '.'
// before the decimals whatever the user's locale); 0 for a text that is
// not a number.
double toReal(const std::string &s) { return text::leadingNumber(s); }

int32_t toLong(const std::string &s) { return int32_t(toReal(s)); }

std::string digits(int64_t n) { return std::to_string(n); }

std::string selection(host::Session &session)
{
    const db::Engine e = session.db().engine();
    SqlStatement sql;
    sql = " SELECT * FROM CTZ,CTZI,RQUI  WHERE  CTZ.CNSCTZ = CTZI.CNSCTZ AND  CTZI.CNSRQU = RQUI.CNSRQU AND  "
          "CTZI.ITEM_RQU = RQUI.ITEM_RQU AND  CTZ.COMPANIA = " +
          host::FNSQLFMT(e, session.GLO.CIAUSR.clipped()) + " AND " + " CTZ.BODEGA = " +
          host::FNSQLFMT(e, session.GLO.BODEGA.clipped()) + " AND " + " CTZ.STATUS = " + host::FNSQLFMT(e, "4") +
          " AND " + " CTZI.ADJUDICADO = " + host::FNSQLFMT(e, "4");
    sql = appendSqlConditions(e, sql.str(), session.GLO.QCL,
                              {&session.rec.CTZ.def(), &session.rec.CTZI.def(), &session.rec.RQUI.def()});
    return sql.str();
}

} // namespace

std::string genocp::countsLine(int orders, int items, int costLines)
{
    return std::to_string(orders) + (orders == 1 ? " orden de compra, " : " órdenes de compra, ") +
           std::to_string(items) + (items == 1 ? " item, " : " items, ") + std::to_string(costLines) +
           (costLines == 1 ? " línea de costo" : " líneas de costo");
}

std::string genocp::numbersLine(const std::vector<std::string> &numbers)
{
    if (numbers.empty())
        return {};
    if (numbers.size() == 1)
        return "Orden de compra " + numbers.front();
    if (numbers.size() > 5)
        return "Ordenes de compra " + numbers.front() + " a " + numbers.back();
    std::string line = "Ordenes de compra ";
    for (std::size_t i = 0; i < numbers.size(); ++i)
        line += (i ? ", " : "") + numbers[i];
    return line;
}

const std::string &genocp::processName()
{
    static const std::string name = exportOf("WinGenOCP").security;
    return name;
}

const host::SystemVariable &genocp::traceVariable()
{
    static const std::string name = processName() + "Debug";
    static const host::SystemVariable variable{name, 0, "Ver Generacion de Ordenes de Compra", "Numerica", "0"};
    return variable;
}

GenerationClock GenerationClock::system() { return {[] { return date::today(); }, [] { return date::clockNow(); }}; }

const std::vector<std::string> &OrderGeneration::lockedTables() { return orderWriteTables(); }

OrderGeneration::OrderGeneration(host::Session &session, ui::Seams &seams, TraceFile &trace)
    : session_(session), seams_(seams), trace_(trace), clock_(GenerationClock::system())
{
}

OrderGeneration::~OrderGeneration() = default;

std::string OrderGeneration::selectionStatement() const { return selection(session_); }

OrderSelectionCount OrderGeneration::countSelection(host::Session &session)
{
    OrderSelectionCount n;
    if (checkCriteriaColumns(session.GLO.QCL,
                             {&session.rec.CTZ.def(), &session.rec.CTZI.def(), &session.rec.RQUI.def()}))
        return n;
    // The selection's own tables and conditions, counted.
    const std::string sql = selection(session);
    const std::size_t from = sql.find(" FROM ");
    if (from == std::string::npos)
        return n;
    std::unique_ptr<db::Cursor> c =
        session.db().query("SELECT COUNT(*), COUNT(DISTINCT CTZ.CNSCTZ)" + sql.substr(from), {});
    if (!c || !c->next() || c->error())
        return n;
    n.counted = true;
    n.items = c->integer(0);
    n.quotations = c->integer(1);
    return n;
}

// One run: the selection read and grouped into orders, whose numbers come
// from OrderNumbers, whose rows OrderWriter sends, and whose quotations'
// cost lines CostLineCopier copies.
struct OrderGeneration::Run {
    host::Session &s;
    ui::Seams &seams;
    TraceFile &trace;
    const GenerationClock &clock;
    const OrderGenerationOptions &opt;
    db::Connection &db;
    RunFailures failures;
    OrderNumbers numbers;
    OrderWriter writer;
    CostLineCopier costLines;
    OrderGenerationResult result;

    struct Order {
        OcpRecord rec;
        int items = 0;
        double total = 0;
    };
    std::vector<Order> orders;
    std::unordered_map<std::string, std::size_t> orderByKey;
    struct Quotation {
        std::string cnsctz;
        std::size_t order;
    };
    std::vector<Quotation> quotations;
    std::unordered_map<std::string, std::size_t> quotationByKey;
    struct Item {
        uint32_t quotation;
        std::string item;
    };
    std::vector<Item> items;
    std::unordered_set<std::string> itemSeen;
    // The quotations whose rows the run locked before the selection, where
    // the engine locks rows: a quotation awarded after the lock and before
    // the selection is left for the next run.
    std::unordered_set<std::string> lockedQuotations;
    const bool rowsLocked = locksRows(db);
    bool turnTaken = false;
    db::Error turnRefused;   // the orders' turn was not had

    std::string keyInHand;     // the last order key drawn, as the item trace lines show it
    double runningTotal = 0;   // as the order trace line shows it: totals are summed per order
    std::string failedPrepare;

    Run(host::Session &s, ui::Seams &seams, TraceFile &trace, const GenerationClock &clock,
        const OrderGenerationOptions &opt)
        : s(s), seams(seams), trace(trace), clock(clock), opt(opt), db(s.db()), failures(db, trace),
          numbers(s, seams, clock),
          writer(s, failures,
                 opt.writes == OrderGenerationOptions::Writes::Pipelined ||
                     (opt.writes == OrderGenerationOptions::Writes::Auto && db.supportsPipeline())),
          costLines(s, writer, failures)
    {
    }

    int shownPercent = -1;
    void step(int percent)
    {
        if (opt.progress && percent > shownPercent) {
            shownPercent = percent;
            opt.progress(percent);
        }
    }

    bool aborted() const { return failures.aborted(); }

    // Whether the run was asked to stop; the first time the run fails, with
    // the reason as the cause the user is told.
    bool stopAsked()
    {
        if (failures.stopped())
            return true;
        if (!opt.stopRequested)
            return false;
        std::string why = opt.stopRequested();
        if (why.empty())
            return false;
        failures.stop(why);
        return true;
    }

    bool prepareAll() { return costLines.prepare(failedPrepare) && writer.prepare(failedPrepare); }

    // The selection read into orders, the orders stored and the statuses
    // changed, inside the run's transaction.
    void fillOrders()
    {
        if (!prepareAll()) {
            failures.traceSqlError("ERROR EN SENTENCIA SQL ", db.error(), failedPrepare);
            return;
        }
        step(5);
        selectAndGroup();
        writer.sync();
        step(50);
        stopAsked();
        insertOrders();
        step(60);
        updateQuotations();
        updateItems();
        writer.sync();
        stopAsked();
        // Numbers drawn in the last block and not used go back before the
        // commit (a rolled-back run gives them all back).
        if (!failures.failed())
            numbers.settle();
    }

    void traceOrder(const SelectionReader &r, const std::string &key, const OrderNumbers::Drawn &drawn)
    {
        auto c = [&](int p) { return text::clip(r.text(p)); };
        trace.add(" QOCP:RPMTO       = " + key + " QOCP:COMPANIA    = " + c(2) + " QOCP:BODEGA      = " + c(3) +
                  " QOCP:IDTERCERO   = " + c(5) + " QOCP:COMPRADOR   = " + c(8) + " QOCP:VIA         = " + c(6) +
                  " QOCP:TIPO_REQ    = " + c(19) + " QOCP:CNSOCP      = " + drawn.key +
                  " QOCP:NRO_OC      = " + text::clip(drawn.number) + " QOCP:F_EMISION   = " +
                  digits(clock.today()) + " QOCP:QT_OC       = " + text::numberText(runningTotal) +
                  " QOCP:FORMAPAGO        = " + c(14) + " QOCP:DIAS_DSCTO  = " + c(15) +
                  " QOCP:TASA_MORA   = " + c(16) + " QOCP:PORC_DSCTO  = " + c(17));
    }

    void traceItem(const SelectionReader &r, const std::string &key, const std::string &orderKey)
    {
        auto c = [&](int p) { return text::clip(r.text(p)); };
        trace.add(" QOCPI:RPMTO         = " + key + " QOCPI:cnsOCP        = " + orderKey +
                  " QOCPI:idtercero     = " + c(5) + " QOCPI:ITEM_OC       = 0" + " QOCPI:cnsCTZ        = " + c(26) +
                  " QOCPI:ITEM_CTZ      = " + c(27) + " QOCPI:ARTICULO      = " + c(32) +
                  " QOCPI:DESCRIPCION   = " + c(33) + " QOCPI:UNDCIAL       = " + c(34) +
                  " QOCPI:Q_OC          = " + c(35) + " QOCPI:Q_OFRECIDA    = " + c(36) +
                  " QOCPI:PCIO_UNT      = " + c(40) + " QOCPI:MONEDA        = " + c(41) +
                  " QOCPI:DIAS_ENTR     = " + c(42) + " QOCPI:AREA          = " + c(65) +
                  " QOCPI:DPTO         = " + c(66) + " QOCPI:CCOSTO        = " + c(67) +
                  " QOCPI:PROYECTO      = " + c(68) + " QOCPI:SECCION       = " + c(69) +
                  " QOCPI:SUCURSAL      = " + c(70) + " QOCPI:UBICACION     = " + c(71) +
                  " QOCPI:GRUPO         = " + c(72) + " QOCPI:SUBGRUPO      = " + c(73) +
                  " QOCPI:PRODUCTO      = " + c(74) + " QOCPI:DIVISION      = " + c(77) +
                  " QOCPI:SUBDIVISION   = " + c(78));
    }

    // The orders' turn, taken before the first order is numbered: runs
    // number one at a time, while their locking and selecting go on beside
    // each other. False (the run failed) when it was not had.
    bool orderTurn()
    {
        if (turnTaken)
            return true;
        if (!takeOrderTurn(db, turnRefused)) {
            failures.fail();
            return false;
        }
        turnTaken = true;
        return true;
    }

    // Step 4 for one selected row; false when the scan has to stop.
    bool takeRow(const SelectionReader &r)
    {
        // The column text without trailing blanks, cut in place.
        auto c = [&](int p) {
            std::string t = r.text(p);
            t.erase(t.find_last_not_of(' ') + 1);
            return t;
        };
        if (rowsLocked && !lockedQuotations.count(text::clip(r.text(P_CNSCTZ))))
            return true;
        const std::string company = c(P_COMPANIA), warehouse = c(P_BODEGA), supplier = c(P_IDTERCERO),
                          buyer = c(P_COMPRADOR), via = c(P_VIA), reqType = c(P_TIPO_REQ);
        const std::string key =
            opt.trace ? text::left(company + warehouse + supplier + buyer + via + reqType, 255) : std::string();
        // Orders are found by the values, not by the traced key they run
        // together into: supplier "P1" with buyer "B12" and supplier "P1B"
        // with buyer "12" are two orders.
        const char sep = '\x1f';
        const std::string group =
            company + sep + warehouse + sep + supplier + sep + buyer + sep + via + sep + reqType;
        auto found = orderByKey.find(group);
        std::size_t oi;
        if (found == orderByKey.end()) {
            // Before numbering reads the database the queued items are
            // answered; after a failure on PostgreSQL every further
            // statement would be refused, so the scan stops.
            if (numbers.needsDraw())
                writer.sync();
            if (aborted() || !orderTurn())
                return false;
            const OrderNumbers::Drawn drawn = numbers.draw();
            keyInHand = drawn.key;
            Order o;
            o.rec.clear();
            o.rec.COMPANIA = company;
            o.rec.BODEGA = warehouse;
            o.rec.IDTERCERO = supplier;
            o.rec.COMPRADOR = buyer;
            o.rec.VIA = via;
            o.rec.TIPO_REQ = reqType;
            o.rec.CNSOCP = drawn.key;
            o.rec.NRO_OC = drawn.number;
            o.rec.F_EMISION = clock.today();
            o.rec.FORMAPAGO = c(P_FORMAPAGO);
            o.rec.DIAS_DSCTO = toLong(c(P_DIAS_DSCTO));
            o.rec.TASA_MORA = toReal(c(P_TASA_MORA));
            o.rec.PORC_DSCTO = toReal(c(P_PORC_DSCTO));
            oi = orders.size();
            orders.push_back(std::move(o));
            orderByKey.emplace(group, oi);
            if (opt.trace)
                traceOrder(r, key, drawn);
        } else {
            oi = found->second;
        }
        Order &order = orders[oi];

        auto &i = s.rec.OCPI;
        i.clear();
        i.CNSOCP = order.rec.CNSOCP.str();
        std::string item = c(P_ITEM_CTZ);
        i.IDTERCERO = supplier;
        i.CNSCTZ = c(P_ITEM_CNSCTZ);
        i.ITEM_CTZ = item;
        i.ITEM_OC = digits(++order.items);
        i.ARTICULO = c(P_ARTICULO);
        i.DESCRIPCION = c(P_DESCRIPCION);
        i.UNDCIAL = c(P_UNDCIAL);
        i.Q_OC = toReal(c(P_Q_COTIZ));
        i.PCIO_UNT = toReal(c(P_PCIO_UNT_OFR));
        i.MONEDA = c(P_MONEDA_OFR);
        i.DIAS_ENTR = toLong(c(P_DIAS_ENTR));
        i.AREA = c(P_AREA);
        i.DPTO = c(P_AREA + 1);
        i.CCOSTO = c(P_AREA + 2);
        i.PROYECTO = c(P_AREA + 3);
        i.SECCION = c(P_AREA + 4);
        i.SUCURSAL = c(P_AREA + 5);
        i.UBICACION = c(P_AREA + 6);
        i.GRUPO = c(P_AREA + 7);
        i.SUBGRUPO = c(P_AREA + 8);
        i.PRODUCTO = c(P_AREA + 9);
        i.DIVISION = c(P_DIVISION);
        i.SUBDIVISION = c(P_SUBDIVISION);
        order.total += toReal(c(P_Q_OFRECIDA));
        if (opt.trace)
            traceItem(r, key, keyInHand);
        ++result.items;
        writer.insertItem(rowValues(i));

        const std::string cnsctz = c(P_CNSCTZ);
        auto q = quotationByKey.find(cnsctz);
        std::size_t qi;
        if (q == quotationByKey.end()) {
            qi = quotations.size();
            quotations.push_back({cnsctz, oi});
            quotationByKey.emplace(cnsctz, qi);
        } else {
            qi = q->second;
        }
        if (itemSeen.insert(std::to_string(qi) + '\x1f' + item).second)
            items.push_back({uint32_t(qi), std::move(item)});
        return true;
    }

    void selectAndGroup()
    {
        const std::string statement = SqlStatement(selection(s)).clipped();
        if (opt.trace)
            trace.add(statement);
        SelectionReader reader(db, statement);
        if (!reader.open()) {
            failures.traceSqlError("ERROR EN SENTENCIA SQL ", reader.error(), statement);
            return;
        }
        // The size of the selection is not known while it streams: the
        // selection's share of the bar fills more slowly as rows come.
        int rows = 0;
        while (reader.next()) {
            if (stopAsked() || !takeRow(reader))
                return;
            if (++rows % 20 == 0)
                step(5 + int(45.0 * rows / (rows + 400.0)));
        }
        if (reader.error())
            failures.traceSqlError("ERROR EN SENTENCIA SQL ", reader.error(), statement);
    }

    // The orders are inserted once their totals are known; the items went in
    // while the selection was read, but their failures are traced after the
    // orders', in the order the run describes them.
    void insertOrders()
    {
        if (!aborted()) {
            for (Order &o : orders) {
                o.rec.QT_OC = o.total;
                writer.insertOrder(rowValues(o.rec));
            }
            writer.sync();
        }
        for (int n = 0; n < writer.itemFailures(); ++n)
            trace.add("ERROR AL INSERTAR ITEM ORDEN DE COMPRA (OCPI)");
    }

    void updateQuotations()
    {
        std::size_t done = 0;
        std::vector<std::string> chunk;
        for (std::size_t b = 0; b < quotations.size(); b += CostLineCopier::kChunk) {
            if (aborted())
                return;
            const std::size_t e = std::min(b + CostLineCopier::kChunk, quotations.size());
            chunk.clear();
            for (std::size_t i = b; i < e; ++i)
                chunk.push_back(quotations[i].cnsctz);
            costLines.readAhead(chunk);
            for (std::size_t i = b; i < e; ++i) {
                if (stopAsked() || aborted())
                    return;
                step(60 + int(30 * done++ / quotations.size()));
                const Quotation &q = quotations[i];
                writer.markQuotation(q.cnsctz);
                costLines.copy(q.cnsctz, q.order, orders[q.order].rec.CNSOCP.str());
            }
        }
        writer.sync();
    }

    void updateItems()
    {
        if (aborted())
            return;
        std::size_t done = 0;
        for (const Item &it : items) {
            if (stopAsked())
                return;
            step(90 + int(10 * done++ / items.size()));
            writer.markItem(quotations[it.quotation].cnsctz, it.item);
        }
        writer.sync();
    }
};

OrderGenerationResult OrderGeneration::run(const OrderGenerationOptions &options)
{
    Run r(session_, seams_, trace_, clock_, options);
    OrderGenerationResult &res = r.result;
    auto tell = [&](OrderGenerationResult::Outcome outcome, std::string text, std::string caption, ui::Icon icon) {
        res.outcome = outcome;
        res.message = std::move(text);
        res.caption = std::move(caption);
        seams_.message(res.message, res.caption, icon);
    };

    // Criteria columns are written into the statement: only columns of the
    // selected tables are taken.
    if (auto refused = checkCriteriaColumns(
            session_.GLO.QCL, {&session_.rec.CTZ.def(), &session_.rec.CTZI.def(), &session_.rec.RQUI.def()})) {
        tell(OrderGenerationResult::Outcome::Refused, *refused, genocp::kFailedCaption, ui::Icon::Exclamation);
        return res;
    }

    // Without the trace switch the file only keeps the run's failures, which
    // the outcome tells as well: a trace with no folder to go to is not
    // needed (a path that is no regular file is still refused).
    if (!options.trace && trace_.placeMissing())
        trace_.discardLines();
    // A trace that cannot be written would hide the run's failures: nothing runs.
    if (!trace_.reset() ||
        !trace_.add("Para el Proceso " + genocp::processName() + " - Generacion de Ordenes de Compra " +
                    date::formatDmy(clock_.today())) ||
        !trace_.add("        El Usuario " + session_.GLO.USUARIO.clipped() + " De la Empresa " +
                    session_.GLO.EMPRESA.clipped())) {
        tell(OrderGenerationResult::Outcome::Refused, trace_.lastError() + "|" + genocp::kFailedText,
             genocp::kFailedCaption, ui::Icon::Exclamation);
        return res;
    }
    const std::uintmax_t headerSize = trace_.size();

    db::Connection &db = session_.db();
    // Beside the writers of other quotations: the selected quotations' rows
    // are locked, so an answer, an award or a deletion of one of them waits
    // for the run or the run for it; the orders' turn follows before the
    // first order is numbered (Run::orderTurn).
    db::Transaction tx(db, options.beginTimeoutMs, lockedTables(), db::TableLock::Writers);
    db::Error lockRefusal;
    const bool locked =
        tx.active() && lockSelectedQuotations(db, selection(session_), r.lockedQuotations, lockRefusal);
    // A selection the engine refuses is traced as the selection's own read.
    const bool selectionRefused = tx.active() && !locked && !db::lockNotHad(lockRefusal);
    if (selectionRefused)
        r.failures.traceSqlError("ERROR EN SENTENCIA SQL ", lockRefusal, SqlStatement(selection(session_)).clipped());
    // Nothing may be written outside the transaction, nor without the locks.
    auto notBegun = [&](const db::Error &refused) {
        tx.rollback();
        trace_.add("ERROR AL INICIAR TRANSACCION " + text::clip(refused.message));
        res.cause = text::clip(refused.message);
        // Only a lock that stayed taken is another process at work; any
        // other refusal (no right, a read-only database) is told as it is.
        tell(OrderGenerationResult::Outcome::NotBegun,
             (db::lockNotHad(refused) ? std::string(genocp::kBusyText)
                                     : "No se pudo iniciar la transacción: " + res.cause + ".") +
                 "|" + genocp::kFailedText,
             genocp::kFailedCaption, ui::Icon::Exclamation);
        res.traceShown = trace_.showOrClear(seams_, headerSize);
        return res;
    };
    if (!locked && !selectionRefused)
        return notBegun(tx.active() ? lockRefusal : db.error());

    r.step(0);
    if (!selectionRefused)
        r.fillOrders();
    if (r.turnRefused)
        return notBegun(r.turnRefused);
    r.step(100);
    res.costLines = r.costLines.copied();
    res.orders = int(r.orders.size());
    res.quotations = int(r.quotations.size());
    if (!r.orders.empty()) {
        res.firstOrderNumber = r.orders.front().rec.NRO_OC.clipped();
        res.lastOrderNumber = r.orders.back().rec.NRO_OC.clipped();
    }

    // The Part's text, then what the run did or why it stored nothing.
    const std::string counts = genocp::countsLine(res.orders, res.items, res.costLines);
    if (r.failures.failed()) {
        tx.rollback();
        res.cause = r.failures.cause();
        tell(OrderGenerationResult::Outcome::RolledBack,
             std::string(genocp::kFailedText) + (res.cause.empty() ? "" : "|" + res.cause) + "|" +
                 genocp::kRolledBackText,
             genocp::kFailedCaption, ui::Icon::Question);
    } else if (!tx.commit()) {
        // A refused commit stored nothing: it must not be reported as done.
        res.cause = "ERROR AL CONFIRMAR TRANSACCION " + text::clip(db.error().message);
        trace_.add(res.cause);
        tell(OrderGenerationResult::Outcome::RolledBack,
             std::string(genocp::kFailedText) + "|" + res.cause + "|" + genocp::kRolledBackText,
             genocp::kFailedCaption, ui::Icon::Question);
    } else if (res.items == 0 && options.emptyIsFailure) {
        tell(OrderGenerationResult::Outcome::NothingSelected, genocp::kNoItemsText, "", ui::Icon::Question);
    } else {
        std::vector<std::string> numbers;
        for (const Run::Order &o : r.orders)
            numbers.push_back(o.rec.NRO_OC.clipped());
        const std::string named = genocp::numbersLine(numbers);
        tell(OrderGenerationResult::Outcome::Committed,
             std::string(genocp::kDoneText) + "|" + counts + (named.empty() ? "" : "|" + named), genocp::kDoneCaption,
             ui::Icon::Information);
    }

    r.orders.clear();
    r.quotations.clear();
    r.items.clear();
    res.traceShown = trace_.showOrClear(seams_, headerSize);
    return res;
}

} // namespace travo
