#include "travo/orders/OrderGeneration.h"

#include "travo/orders/InsertBatch.h"
#include "travo/orders/SelectionReader.h"

#include "host/sql/ConsecutiveBlock.h"
#include "host/sql/SqlLibrary.h"
#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "travo/criteria/CriteriaText.h"
#include "travo/data/SqlExec.h"
#include "travo/data/SqlStatement.h"
#include "travo/data/StateCodes.h"
#include "travo/data/TraceFile.h"
#include "travo/frame/Exports.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

std::string twoDigits(int n)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// A failure that only says an earlier one aborted the transaction
// (PostgreSQL): it was not executed, and the earlier one is traced.
bool followsEarlierFailure(const db::Error &e) { return e.sqlState == "25P02"; }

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

struct OrderGeneration::Run {
    host::Session &s;
    ui::Seams &seams;
    TraceFile &trace;
    const GenerationClock &clock;
    const OrderGenerationOptions &opt;
    db::Connection &db;
    db::Engine engine;
    bool pipelined;
    bool error = false;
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
    std::unordered_set<std::string> numbersTaken;      // order numbers of this run
    std::unordered_set<std::string> keysTaken;         // order keys of this run
    std::unique_ptr<db::Statement> numberLookup, keyLookup;
    std::unique_ptr<host::ConsecutiveBlock> numbers;
    // Keys of stored orders under a key prefix of this run, read once per
    // prefix: no other writer can add one while the run holds OCP.
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> storedKeys;
    bool costReadsFailed = false;   // a chunked cost-line read was refused: one read per quotation
    std::unordered_map<std::size_t, std::unordered_set<std::string>> costLinesOfOrder;
    int ocpiFailures = 0;

    // Run variables.
    std::string orderNumber;   // in hand, CSTRING(17)
    std::string orderKey;      // in hand, CSTRING(41)
    int32_t orderCounter = 0;
    double runningTotal = 0;   // as the order trace line shows it: totals are summed per order

    struct Prepared {
        std::string sql;
        std::unique_ptr<db::Statement> stmt;
    };
    std::string failedPrepare;
    Prepared ocpInsert, ocpiInsert, ocpcInsert, ctzUpdate, ctziUpdate, ctzcSelect;
    // On PostgreSQL's pipeline the orders and their items go many rows a
    // statement: nothing else that can fail is queued among them (cost
    // lines are, among the quotation updates, so they go one by one).
    std::unique_ptr<InsertBatch> ocpBatch, ocpiBatch;

    Run(host::Session &s, ui::Seams &seams, TraceFile &trace, const GenerationClock &clock,
        const OrderGenerationOptions &opt)
        : s(s), seams(seams), trace(trace), clock(clock), opt(opt), db(s.db()), engine(db.engine()),
          pipelined(opt.writes == OrderGenerationOptions::Writes::Pipelined ||
                    (opt.writes == OrderGenerationOptions::Writes::Auto && db.engine() == db::Engine::Postgres))
    {
    }

    std::string lit(std::string_view v) const { return host::FNSQLFMT(engine, v); }

    int shownPercent = -1;
    void step(int percent)
    {
        if (opt.progress && percent > shownPercent) {
            shownPercent = percent;
            opt.progress(percent);
        }
    }

    // On PostgreSQL a failed statement aborts the transaction, and after a
    // full disk or an I/O error SQLite may roll it back by itself: every
    // later statement would be refused too, so the run stops at its next
    // step and the trace keeps the failure itself (otherwise SQLite refuses
    // only the statement, and the run goes on to trace every failure).
    bool aborted() const
    {
        return stopped || (error && (engine == db::Engine::Postgres || db.transactionAborted()));
    }

    // Whether the run was asked to stop; the first time the run fails, with
    // the reason as the cause the user is told.
    bool stopped = false;
    bool stopAsked()
    {
        if (stopped)
            return true;
        if (!opt.stopRequested)
            return false;
        std::string why = opt.stopRequested();
        if (why.empty())
            return false;
        stopped = error = true;
        cause = why;
        trace.add(why);
        return true;
    }

    // Pending queued writes answered: their failures are traced/counted now.
    void sync()
    {
        if (ocpiBatch)
            ocpiBatch->flush();
        if (ocpBatch)
            ocpBatch->flush();
        db.flush();
    }

    bool prepareAll()
    {
        ocpInsert.sql = s.rec.OCP.def().insertSql();
        ocpiInsert.sql = s.rec.OCPI.def().insertSql();
        ocpcInsert.sql = s.rec.OCPC.def().insertSql();
        ctzUpdate.sql = " UPDATE CTZ SET STATUS = ? WHERE CTZ.CNSCTZ = ?";
        ctziUpdate.sql = " UPDATE CTZI SET ADJUDICADO = ? WHERE CTZI.CNSCTZ = ? AND  CTZI.ITEM_CTZ = ?";
        ctzcSelect.sql = " SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  ? ORDER BY CTZC.CNSCTZ";
        std::vector<Prepared *> all = {&ctzcSelect};
        if (!pipelined)
            all.insert(all.end(), {&ocpInsert, &ocpiInsert, &ocpcInsert, &ctzUpdate, &ctziUpdate});
        for (Prepared *p : all) {
            p->stmt = db.prepare(p->sql);
            if (!p->stmt) {
                failedPrepare = p->sql;
                return false;
            }
        }
        if (pipelined && engine == db::Engine::Postgres) {
            ocpiBatch = std::make_unique<InsertBatch>(db, s.rec.OCPI.def(), guarded(itemFailed()));
            ocpBatch = std::make_unique<InsertBatch>(db, s.rec.OCP.def(), guarded(orderFailed()));
        }
        return true;
    }

    // A write's failure handler: the run fails, and a failure that only
    // follows an earlier one is not the statement's own.
    db::Connection::ErrorHandler guarded(std::function<void(const db::Error &)> onError)
    {
        return [this, onError = std::move(onError)](const db::Error &e) {
            error = true;
            if (!followsEarlierFailure(e))
                onError(e);
        };
    }
    std::function<void(const db::Error &)> itemFailed()
    {
        return [this](const db::Error &e) {
            ++ocpiFailures;
            noteCause("ERROR AL INSERTAR ITEM ORDEN DE COMPRA (OCPI) " + text::clip(e.message));
        };
    }
    std::function<void(const db::Error &)> orderFailed()
    {
        return [this](const db::Error &e) {
            noteCause("ERROR AL INSERTAR ORDEN DE COMPRA (OCP) " + text::clip(e.message));
            trace.add("ERROR AL INSERTAR ORDEN DE COMPRA (OCP)");
        };
    }

    // One write, prepared or queued; onError runs (in sending order) for a
    // failure that is this statement's own.
    void send(Prepared &p, std::vector<db::Value> params, std::function<void(const db::Error &)> onError)
    {
        auto handler = guarded(std::move(onError));
        if (pipelined) {
            db.enqueue(p.sql, params, std::move(handler));
            return;
        }
        if (!p.stmt->exec(params))
            handler(p.stmt->error());
    }

    // The first failure of the run, as the trace tells it (with the
    // driver's text where the trace line has none): the user is told it.
    std::string cause;
    void noteCause(const std::string &line)
    {
        if (cause.empty())
            cause = line;
    }
    void traceFailure(const std::string &line)
    {
        noteCause(line);
        trace.add(line);
    }

    void traceSqlError(std::string_view label, const db::Error &e, std::string_view statement)
    {
        error = true;
        if (!followsEarlierFailure(e))
            traceFailure(sqlErrorLine(label, e, statement));
    }

    // Whether the next order's number has to be read from the database.
    bool numberNeedsDraw() const { return !numbers || numbers->willDraw(); }

    // Numbering of a new order.
    void drawNumber()
    {
        ++orderCounter;
        s.GLO.PREFIJOCNS = "OCP";
        if (!numbers)
            numbers = std::make_unique<host::ConsecutiveBlock>(db, s.GLO.PREFIJOCNS.clipped(), "1");
        orderNumber = text::left(numbers->next(), 16);
        if (text::clip(orderNumber).empty()) {
            seams.message("Revise Consecutivos para Prefijo " + s.GLO.PREFIJOCNS.clipped(), " Revise GCSP",
                          ui::Icon::Information);
            orderNumber = fallbackNumber();
        }
        numbersTaken.insert(text::clip(orderNumber));
        const int32_t today = clock.today();
        const date::Ymd ymd = date::toYmd(today).value_or(date::Ymd{});
        const std::string day = s.GLO.CIAUSR.clipped() + s.GLO.IDSEDE.clipped() + s.GLO.BODEGA.clipped() +
                                digits(ymd.year) + twoDigits(ymd.month) + twoDigits(ymd.day);
        const std::string stem = day + digits(clock.now());
        const std::string prefix = text::left(day, 40);
        orderKey = text::left(stem + digits(orderCounter), 40);
        // A run in the same clock value as an earlier one would make the
        // same keys: the counter part moves on to a free one.
        // Codes that fill the 40 characters leave no counter part: the
        // same key stays, and its insert fails and rolls the run back.
        for (int64_t n = orderCounter; keysTaken.count(orderKey) || keyStored(prefix, orderKey);) {
            std::string next = text::left(stem + digits(++n), 40);
            if (next == orderKey)
                break;
            orderKey = std::move(next);
        }
        keysTaken.insert(orderKey);
    }

    // The number made from the date and time when the numbering gives
    // none: the next value not given in this run nor stored in OCP, so
    // that two orders of the same second never share a number.
    std::string fallbackNumber()
    {
        std::string number = text::left(digits(clock.today()) + digits(clock.now()), 16);
        int64_t n = 0;
        const bool numeric = std::from_chars(number.data(), number.data() + number.size(), n).ec == std::errc();
        for (int tries = 0; tries < 100000; ++tries) {
            if (!numbersTaken.count(number) && !stored(numberLookup, "NRO_OC", number))
                return number;
            if (!numeric)
                break;
            number = text::left(digits(++n), 16);
        }
        return number;   // the insert then fails and the run is rolled back
    }

    // Whether an order with that key is stored; the keys under the prefix
    // are read in one statement the first time (when the prefix can bound
    // a range: it ends in a plain character), else the key is looked up.
    bool keyStored(const std::string &prefix, const std::string &key)
    {
        auto it = storedKeys.find(prefix);
        if (it == storedKeys.end()) {
            std::optional<std::unordered_set<std::string>> keys;
            const unsigned char last = prefix.empty() ? 0 : static_cast<unsigned char>(prefix.back());
            if (last >= 0x20 && last < 0x7e) {
                std::string upper = prefix;
                upper.back() = char(last + 1);
                if (auto c = db.query("SELECT CNSOCP FROM OCP WHERE CNSOCP >= ? AND CNSOCP < ?", {prefix, upper})) {
                    keys.emplace();
                    while (c->next())
                        keys->insert(c->text(0));
                    if (c->error())
                        keys.reset();
                }
            }
            it = storedKeys.emplace(prefix, std::move(keys)).first;
        }
        if (!it->second)
            return stored(keyLookup, "CNSOCP", key);
        return it->second->count(key) > 0;
    }

    // Whether an order with that value of the column is stored.
    bool stored(std::unique_ptr<db::Statement> &lookup, const char *column, const std::string &value)
    {
        if (!lookup)
            lookup = db.prepare(std::string("SELECT 1 FROM OCP WHERE ") + column + " = ?");
        if (!lookup)
            return false;
        auto c = lookup->query({value});
        return c && c->next();
    }

    // The cost-line number an OCPC line of the order takes: its own unless
    // another quotation of the same order brought that number already,
    // then the next free one of that order (the trace says so).
    std::string costLineNumber(std::size_t order, const std::string &cnsctz, const std::string &item)
    {
        std::unordered_set<std::string> &used = costLinesOfOrder[order];
        if (used.insert(item).second)
            return item;
        const std::size_t width = std::max<std::size_t>(std::min<std::size_t>(item.size(), 4), 1);
        int64_t n = 0;
        if (std::from_chars(item.data(), item.data() + item.size(), n).ec != std::errc())
            n = 0;
        std::string next;
        do {
            next = digits(++n);
            if (next.size() < width)
                next.insert(0, width - next.size(), '0');
        } while (used.count(next) && next.size() <= 4);
        used.insert(next);
        trace.add("LINEA DE COSTO " + item + " DE LA COTIZACION " + cnsctz + " YA EXISTE EN LA ORDEN " +
                  orders[order].rec.CNSOCP.clipped() + ": SE GUARDA COMO LINEA " + next);
        return next;
    }

    void traceOrder(const SelectionReader &r, const std::string &key)
    {
        auto c = [&](int p) { return text::clip(r.text(p)); };
        trace.add(" QOCP:RPMTO       = " + key + " QOCP:COMPANIA    = " + c(2) + " QOCP:BODEGA      = " + c(3) +
                  " QOCP:IDTERCERO   = " + c(5) + " QOCP:COMPRADOR   = " + c(8) + " QOCP:VIA         = " + c(6) +
                  " QOCP:TIPO_REQ    = " + c(19) + " QOCP:CNSOCP      = " + orderKey +
                  " QOCP:NRO_OC      = " + text::clip(orderNumber) + " QOCP:F_EMISION   = " +
                  digits(clock.today()) + " QOCP:QT_OC       = " + text::numberText(runningTotal) +
                  " QOCP:FORMAPAGO        = " + c(14) + " QOCP:DIAS_DSCTO  = " + c(15) +
                  " QOCP:TASA_MORA   = " + c(16) + " QOCP:PORC_DSCTO  = " + c(17));
    }

    void traceItem(const SelectionReader &r, const std::string &key)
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

    // Step 4 for one selected row; false when the scan has to stop.
    bool takeRow(const SelectionReader &r)
    {
        // The column text without trailing blanks, cut in place.
        auto c = [&](int p) {
            std::string t = r.text(p);
            t.erase(t.find_last_not_of(' ') + 1);
            return t;
        };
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
            if (numberNeedsDraw())
                sync();
            if (aborted())
                return false;
            drawNumber();
            Order o;
            o.rec.clear();
            o.rec.COMPANIA = company;
            o.rec.BODEGA = warehouse;
            o.rec.IDTERCERO = supplier;
            o.rec.COMPRADOR = buyer;
            o.rec.VIA = via;
            o.rec.TIPO_REQ = reqType;
            o.rec.CNSOCP = orderKey;
            o.rec.NRO_OC = orderNumber;
            o.rec.F_EMISION = clock.today();
            o.rec.FORMAPAGO = c(P_FORMAPAGO);
            o.rec.DIAS_DSCTO = toLong(c(P_DIAS_DSCTO));
            o.rec.TASA_MORA = toReal(c(P_TASA_MORA));
            o.rec.PORC_DSCTO = toReal(c(P_PORC_DSCTO));
            oi = orders.size();
            orders.push_back(std::move(o));
            orderByKey.emplace(group, oi);
            if (opt.trace)
                traceOrder(r, key);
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
            traceItem(r, key);
        ++result.items;
        if (ocpiBatch)
            ocpiBatch->add(rowValues(i));
        else
            send(ocpiInsert, rowValues(i), itemFailed());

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

    std::string ctzUpdateText(const std::string &cnsctz) const
    {
        return " UPDATE CTZ SET STATUS = " + lit("5") + " WHERE CTZ.CNSCTZ = " + lit(cnsctz);
    }
    std::string ctzcSelectText(const std::string &cnsctz) const
    {
        return " SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  " + lit(cnsctz) + " ORDER BY CTZC.CNSCTZ";
    }
    std::string ctziUpdateText(const std::string &cnsctz, const std::string &item) const
    {
        return " UPDATE CTZI SET ADJUDICADO = " + lit("5") + " WHERE CTZI.CNSCTZ = " + lit(cnsctz) + " AND " +
               " CTZI.ITEM_CTZ = " + lit(item);
    }

    void selectAndGroup()
    {
        const std::string statement = SqlStatement(selection(s)).clipped();
        if (opt.trace)
            trace.add(statement);
        SelectionReader reader(db, statement);
        if (!reader.open()) {
            traceSqlError("ERROR EN SENTENCIA SQL ", reader.error(), statement);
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
            traceSqlError("ERROR EN SENTENCIA SQL ", reader.error(), statement);
    }

    // The orders are inserted once their totals are known; the items went in
    // while the selection was read, but their failures are traced after the
    // orders', in the order the run describes them.
    void insertOrders()
    {
        if (!aborted()) {
            for (Order &o : orders) {
                o.rec.QT_OC = o.total;
                if (ocpBatch)
                    ocpBatch->add(rowValues(o.rec));
                else
                    send(ocpInsert, rowValues(o.rec), orderFailed());
            }
            sync();
        }
        for (int n = 0; n < ocpiFailures; ++n)
            trace.add("ERROR AL INSERTAR ITEM ORDEN DE COMPRA (OCPI)");
    }

    // Quotations whose cost lines are read in one statement.
    static constexpr std::size_t kCostChunk = 500;

    void updateQuotations()
    {
        std::size_t done = 0;
        std::unordered_map<std::string, std::vector<CostRow>> lines;
        for (std::size_t b = 0; b < quotations.size(); b += kCostChunk) {
            if (aborted())
                return;
            const std::size_t e = std::min(b + kCostChunk, quotations.size());
            const bool read = readCostLines(b, e, lines);
            for (std::size_t i = b; i < e; ++i) {
                if (stopAsked() || aborted())
                    return;
                step(60 + int(30 * done++ / quotations.size()));
                const Quotation &q = quotations[i];
                const std::string &cnsctz = q.cnsctz;
                send(ctzUpdate, {std::string(travo::status::ConOrden), cnsctz},
                     [this, cnsctz](const db::Error &e) {
                         traceFailure(sqlErrorLine("ERROR EN SENTENCIA SQL CTZ ", e, ctzUpdateText(cnsctz)));
                     });
                if (read) {
                    auto found = lines.find(cnsctz);
                    if (found != lines.end())
                        for (const CostRow &row : found->second)
                            storeCostLine(q, row);
                } else {
                    // The next quotation's cost-line read answers this one's
                    // queued writes first, so their failures are traced before it.
                    copyCostLines(q);
                }
            }
        }
        sync();
    }

    // One CTZC row as read: the column texts, nullopt for NULL.
    using CostRow = std::vector<std::optional<std::string>>;

    // The cost lines of quotations [b, e) in one statement, by quotation
    // key, each quotation's lines in line order (what its own read by key
    // returns). False when the statement was refused or its rows could not
    // all be read: the quotations are then read one by one, as the run
    // describes them, so that the failure is traced with its statement.
    // On PostgreSQL a savepoint keeps such a refusal from spoiling the run.
    bool readCostLines(std::size_t b, std::size_t e, std::unordered_map<std::string, std::vector<CostRow>> &out)
    {
        out.clear();
        if (costReadsFailed)
            return false;
        std::string sql = " SELECT * FROM CTZC WHERE CTZC.CNSCTZ IN (";
        std::vector<db::Value> keys;
        for (std::size_t i = b; i < e; ++i) {
            sql += i == b ? "?" : ", ?";
            keys.push_back(quotations[i].cnsctz);
        }
        sql += ") ORDER BY CTZC.CNSCTZ, CTZC.ITEM_CTZC";
        const bool savepoint = engine == db::Engine::Postgres;
        if (savepoint && !db.exec("SAVEPOINT ctzc_lines")) {
            costReadsFailed = true;
            return false;
        }
        bool ok = false;
        if (db::Statement *st = db.prepareCached(sql)) {
            if (auto cur = st->query(keys)) {
                const int n = std::min<int>(int(s.rec.CTZC.def().columns.size()), cur->columnCount());
                while (cur->next()) {
                    CostRow row(static_cast<std::size_t>(n));
                    for (int col = 0; col < n; ++col)
                        if (!cur->isNull(col))
                            row[std::size_t(col)] = cur->text(col);
                    out[cur->text(0)].push_back(std::move(row));
                }
                ok = !cur->error();
            }
        }
        if (savepoint)
            db.exec(ok ? "RELEASE SAVEPOINT ctzc_lines" : "ROLLBACK TO SAVEPOINT ctzc_lines");
        if (!ok) {
            out.clear();
            costReadsFailed = true;
        }
        return ok;
    }

    void copyCostLines(const Quotation &q)
    {
        auto cur = ctzcSelect.stmt->query({q.cnsctz});
        if (!cur) {
            sync();
            traceSqlError("ERROR EN SENTENCIA SQL CTZC", ctzcSelect.stmt->error(), ctzcSelectText(q.cnsctz));
            return;
        }
        const int n = std::min<int>(int(s.rec.CTZC.def().columns.size()), cur->columnCount());
        CostRow row(static_cast<std::size_t>(n));
        while (cur->next()) {
            for (int col = 0; col < n; ++col)
                row[std::size_t(col)] = cur->isNull(col) ? std::nullopt : std::optional<std::string>(cur->text(col));
            storeCostLine(q, row);
        }
        if (cur->error()) {
            sync();
            traceSqlError("ERROR EN SENTENCIA SQL CTZC", cur->error(), ctzcSelectText(q.cnsctz));
        }
    }

    // One cost line of the quotation into OCPC, under the order that took
    // the quotation's items.
    void storeCostLine(const Quotation &q, const CostRow &row)
    {
        auto &ctzc = s.rec.CTZC;
        auto &ocpc = s.rec.OCPC;
        const int n = int(row.size());
        ctzc.clear();
        for (int col = 0; col < n; ++col)
            if (row[std::size_t(col)])
                ctzc.setText(col, *row[std::size_t(col)]);
        ocpc.clear();
        ocpc.set(0, orders[q.order].rec.CNSOCP.str());
        const int copy = std::min<int>(int(ocpc.def().columns.size()), n);
        for (int col = 1; col < copy; ++col)
            ocpc.set(col, ctzc.get(col));
        ocpc.ITEM_OCPC = costLineNumber(q.order, q.cnsctz, ctzc.ITEM_CTZC.clipped());
        ++result.costLines;
        send(ocpcInsert, rowValues(ocpc), [this](const db::Error &e) {
            traceFailure("ERROR AL INSERTAR (OCPC) " + text::clip(e.message));
        });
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
            const std::string &cnsctz = quotations[it.quotation].cnsctz;
            send(ctziUpdate, {std::string(travo::adjudicado::Ordered), cnsctz, it.item},
                 [this, cnsctz, item = it.item](const db::Error &e) {
                     traceFailure(sqlErrorLine("ERROR EN SENTENCIA SQL CTZI", e, ctziUpdateText(cnsctz, item)));
                 });
        }
        sync();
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
    db::Transaction tx(db, options.beginTimeoutMs, lockedTables());
    if (!tx.active()) {
        // Nothing may be written outside the transaction.
        const db::Error refused = db.error();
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
    }

    r.step(0);
    if (!r.prepareAll()) {
        r.traceSqlError("ERROR EN SENTENCIA SQL ", db.error(), r.failedPrepare);
    } else {
        r.step(5);
        r.selectAndGroup();
        r.sync();
        r.step(50);
        r.stopAsked();
        r.insertOrders();
        r.step(60);
        r.updateQuotations();
        r.updateItems();
        r.sync();
        r.stopAsked();
        // Numbers drawn in the last block and not used go back before the
        // commit (a rolled-back run gives them all back).
        if (!r.error && r.numbers)
            r.numbers->settle();
    }
    r.step(100);
    res.orders = int(r.orders.size());
    res.quotations = int(r.quotations.size());
    if (!r.orders.empty()) {
        res.firstOrderNumber = r.orders.front().rec.NRO_OC.clipped();
        res.lastOrderNumber = r.orders.back().rec.NRO_OC.clipped();
    }

    // The Part's text, then what the run did or why it stored nothing.
    const std::string counts = genocp::countsLine(res.orders, res.items, res.costLines);
    if (r.error) {
        tx.rollback();
        res.cause = r.cause;
        tell(OrderGenerationResult::Outcome::RolledBack,
             std::string(genocp::kFailedText) + (r.cause.empty() ? "" : "|" + r.cause) + "|" +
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
