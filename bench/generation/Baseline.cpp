#include "generation/Baseline.h"

#include "common/Harness.h"

#include "host/dictionary/Records.h"
#include "platform/date/Date.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace benchgen {

namespace {

std::string clip(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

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
    r.clear();
    std::vector<db::Value> v;
    for (std::size_t i = 0; i < r.def().columns.size(); ++i)
        v.push_back(r.get(int(i)));
    return v;
}

// Prepared writes on SQLite; queued in the pipeline on PostgreSQL.
class Writer {
public:
    Writer(db::Connection &db, std::string sql) : db_(db), sql_(std::move(sql))
    {
        if (db.engine() == db::Engine::Sqlite)
            stmt_ = db.prepare(sql_);
    }
    bool ready() const { return db_.engine() != db::Engine::Sqlite || stmt_; }
    void write(const std::vector<db::Value> &params, bool &failed, std::string &error)
    {
        if (stmt_) {
            if (!stmt_->exec(params)) {
                failed = true;
                if (error.empty())
                    error = sql_ + ": " + stmt_->error().message;
            }
            return;
        }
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

} // namespace

BaselineResult runBaseline(db::Connection &db, const BaselineInput &in)
{
    BaselineResult res;
    bool failed = false;
    std::string &error = res.error;

    if (!db.begin(1000)) {
        error = "begin: " + db.error().message;
        return res;
    }

    const std::string selection =
        " SELECT * FROM CTZ,CTZI,RQUI  WHERE  CTZ.CNSCTZ = CTZI.CNSCTZ AND  CTZI.CNSRQU = RQUI.CNSRQU AND  "
        "CTZI.ITEM_RQU = RQUI.ITEM_RQU AND  CTZ.COMPANIA = " +
        quoted(in.company) + " AND  CTZ.BODEGA = " + quoted(in.warehouse) +
        " AND  CTZ.STATUS = '4' AND  CTZI.ADJUDICADO = '4'" + in.conditions;

    host::OCPRecord ocpRec;
    host::OCPIRecord ocpiRec;
    host::OCPCRecord ocpcRec;
    const file::TableDef &ocpDef = ocpRec.def(), &ocpiDef = ocpiRec.def(), &ocpcDef = ocpcRec.def();
    const std::vector<db::Value> ocpBlank = blankRow(ocpRec), ocpiBlank = blankRow(ocpiRec),
                                 ocpcBlank = blankRow(ocpcRec);
    auto col = [](const file::TableDef &d, const char *name) { return std::size_t(d.column(name)); };

    Writer ocpInsert(db, insertSql(ocpDef)), ocpiInsert(db, insertSql(ocpiDef)), ocpcInsert(db, insertSql(ocpcDef));
    Writer ctzUpdate(db, "UPDATE CTZ SET STATUS = ? WHERE CTZ.CNSCTZ = ?");
    Writer ctziUpdate(db, "UPDATE CTZI SET ADJUDICADO = ? WHERE CTZI.CNSCTZ = ? AND CTZI.ITEM_CTZ = ?");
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
    std::unordered_set<std::string> itemSeen;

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
            std::string key = t(2) + t(3) + t(5) + t(8) + t(6) + t(19);
            if (key.size() > 255)
                key.resize(255);
            auto found = orderByKey.find(key);
            std::size_t oi;
            if (found == orderByKey.end()) {
                ++counter;
                std::string nro;
                if (auto c = number->query({std::string("OCP"), std::string("1")}); c && c->next()) {
                    nro = std::to_string(c->integer(0));
                    const std::size_t width = std::size_t(std::min<int64_t>(c->integer(1), 16));
                    if (nro.size() < width)
                        nro.insert(0, width - nro.size(), '0');
                }
                if (nro.empty())
                    nro = (std::to_string(today) + std::to_string(date::clockNow())).substr(0, 16);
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
            for (int k = 0; k < 10; ++k)
                item[iAREA + std::size_t(k)] = t(65 + k);
            item[iDIVISION] = t(77);
            item[iSUBDIVISION] = t(78);
            order.total += rows->real(35);
            ocpiInsert.write(item, failed, error);
            ++res.items;

            std::string cnsctz = t(1);
            auto q = quotationByKey.find(cnsctz);
            std::size_t qi;
            if (q == quotationByKey.end()) {
                qi = quotations.size();
                quotationByKey.emplace(cnsctz, qi);
                quotations.push_back({std::move(cnsctz), oi});
            } else {
                qi = q->second;
            }
            std::string itemCtz = t(27);
            if (itemSeen.insert(std::to_string(qi) + '\x1f' + itemCtz).second)
                items.emplace_back(uint32_t(qi), std::move(itemCtz));
        }
        if (rows->error()) {
            failed = true;
            error = "selection: " + rows->error().message;
        }
        more = pg && fetched == 2000;
    }
    if (pg)
        db.exec("CLOSE bench_sel");

    for (Order &o : orders) {
        o.values[oQT_OC] = o.total;
        ocpInsert.write(o.values, failed, error);
    }
    const std::size_t cCNSOCP = col(ocpcDef, "CNSOCP"), cIMPUTACION = col(ocpcDef, "IMPUTACION"),
                      cCOSTO = col(ocpcDef, "COSTO");
    std::vector<db::Value> line;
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
            line = ocpcBlank;
            line[cCNSOCP] = orderKey;
            for (std::size_t k = 1; k < line.size(); ++k) {
                if (k == cCOSTO)
                    line[k] = c->real(int(k));
                else if (!c->isNull(int(k)))
                    line[k] = clip(c->text(int(k)));
            }
            std::string &imp = std::get<std::string>(line[cIMPUTACION]);
            if (imp.size() > 29)
                imp.resize(29);
            ocpcInsert.write(line, failed, error);
            ++res.costLines;
        }
    }
    for (const auto &[qi, item] : items)
        ctziUpdate.write({std::string("5"), quotations[qi].cnsctz, item}, failed, error);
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

long long count(db::Connection &db, const std::string &sql)
{
    auto c = db.query(sql);
    return c && c->next() ? c->integer(0) : -1;
}

void hashRows(db::Connection &db, const std::string &sql, bench::Fnv &f, long long &rows)
{
    rows = 0;
    auto c = db.query(sql);
    if (!c) {
        f.add("error " + db.error().message);
        return;
    }
    while (c->next()) {
        ++rows;
        for (int i = 0; i < c->columnCount(); ++i)
            f.add(c->text(i));
    }
}

} // namespace

OrdersDigest digestOrders(db::Connection &db)
{
    OrdersDigest d;
    bench::Fnv f;
    hashRows(db,
             "SELECT NRO_OC, COMPANIA, BODEGA, IDTERCERO, COMPRADOR, VIA, TIPO_REQ, FORMAPAGO, DIAS_DSCTO, TASA_MORA,"
             " PORC_DSCTO, QT_OC, QT_RECIBIDA, F_EMISION, TRAMITE, OBSERVACIONES FROM OCP ORDER BY NRO_OC",
             f, d.ocp);
    hashRows(db,
             "SELECT OCP.NRO_OC, OCPI.ITEM_OC, OCPI.CNSCTZ, OCPI.ITEM_CTZ, OCPI.IDTERCERO, OCPI.ARTICULO,"
             " OCPI.DESCRIPCION, OCPI.UNDCIAL, OCPI.Q_OC, OCPI.Q_RECIBIDA, OCPI.PCIO_UNT, OCPI.MONEDA, OCPI.DIAS_ENTR,"
             " OCPI.AREA, OCPI.DPTO, OCPI.CCOSTO, OCPI.PROYECTO, OCPI.SECCION, OCPI.SUCURSAL, OCPI.UBICACION,"
             " OCPI.GRUPO, OCPI.SUBGRUPO, OCPI.PRODUCTO, OCPI.DIVISION, OCPI.SUBDIVISION, OCPI.NIVEL, OCPI.OBSERVACIONES"
             " FROM OCPI JOIN OCP ON OCP.CNSOCP = OCPI.CNSOCP ORDER BY OCP.NRO_OC, OCPI.CNSCTZ, OCPI.ITEM_CTZ",
             f, d.ocpi);
    hashRows(db,
             "SELECT OCP.NRO_OC, OCPC.ITEM_OCPC, OCPC.IMPUTACION, OCPC.COSTO, OCPC.CLASE, OCPC.CONCEPTO, OCPC.DBCR"
             " FROM OCPC JOIN OCP ON OCP.CNSOCP = OCPC.CNSOCP ORDER BY OCP.NRO_OC, OCPC.ITEM_OCPC",
             f, d.ocpc);
    d.ctz5 = count(db, "SELECT COUNT(*) FROM CTZ WHERE STATUS = '5'");
    d.ctzi5 = count(db, "SELECT COUNT(*) FROM CTZI WHERE ADJUDICADO = '5'");
    d.hash = f.hex();
    return d;
}

std::string OrdersDigest::str() const
{
    return "OCP " + std::to_string(ocp) + " OCPI " + std::to_string(ocpi) + " OCPC " + std::to_string(ocpc) +
           " CTZ5 " + std::to_string(ctz5) + " CTZI5 " + std::to_string(ctzi5) + " #" + hash;
}

} // namespace benchgen
