#include "generation/Baseline.h"

#include "common/Harness.h"

#include "platform/date/Date.h"
#include "platform/db/Dates.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchgen {

// The floor as set statements: the selection into a temporary table in the
// engine's row order, the orders' groups numbered by their first row, the
// numbers drawn in one UPDATE ... RETURNING, then one INSERT ... SELECT per
// table and one UPDATE ... FROM per status. Columns the run leaves blank
// take the tables' defaults ('' / 0 / NULL), which are the blank record's.
BaselineResult runSetFloor(db::Connection &db, const BaselineInput &in)
{
    BaselineResult res;
    const bool pg = db.engine() == db::Engine::Postgres;
    const std::string temp = pg ? "CREATE TEMP TABLE %s ON COMMIT DROP AS " : "CREATE TEMP TABLE %s AS ";
    auto create = [&](const char *name) {
        char b[96];
        std::snprintf(b, sizeof b, temp.c_str(), name);
        return std::string(b);
    };
    auto fail = [&](const std::string &what) {
        res.error = what + ": " + db.error().message;
        db.rollback();
        return res;
    };
    bench::Stopwatch clock;
    // The time of each statement, for where the floor's own time goes.
    auto step = [&](const char *name) {
        res.steps.emplace_back(name, clock.seconds());
        clock = bench::Stopwatch();
    };
    // SQLite keeps the temporary tables in memory (on a file they spill
    // past its small page cache); a table's rowid gives the order its rows
    // were inserted in and finds the rows updated.
    if (!pg && !db.exec("PRAGMA temp_store = MEMORY"))
        return fail("temp_store");
    const std::string seq = pg ? "seq" : "rowid";
    if (!db.begin(1000))
        return fail("begin");
    if (pg && !db.exec("SET LOCAL jit = off"))
        return fail("jit");
    step("begin");

    const std::string where = " WHERE  CTZ.CNSCTZ = CTZI.CNSCTZ AND  CTZI.CNSRQU = RQUI.CNSRQU AND  "
                              "CTZI.ITEM_RQU = RQUI.ITEM_RQU AND  CTZ.COMPANIA = " +
                              quoted(in.company) + " AND  CTZ.BODEGA = " + quoted(in.warehouse) +
                              " AND  CTZ.STATUS = '4' AND  CTZI.ADJUDICADO = '4'" + in.conditions;
    // An order gathers the rows of one company, warehouse, supplier, buyer,
    // way and request type: its key is their trimmed texts one after the
    // other, cut at 255 characters, as the run builds it.
    std::string columns =
        " SUBSTR(RTRIM(CTZ.COMPANIA) || RTRIM(CTZ.BODEGA) || RTRIM(CTZ.IDTERCERO) || RTRIM(CTZ.COMPRADOR) ||"
        " RTRIM(CTZ.VIA) || RTRIM(CTZ.TIPO_REQ), 1, 255) AS gkey,"
        " RTRIM(CTZ.CNSCTZ) AS qc, RTRIM(CTZ.COMPANIA) AS compania, RTRIM(CTZ.BODEGA) AS bodega,"
        " RTRIM(CTZ.IDTERCERO) AS idtercero, RTRIM(CTZ.VIA) AS via, RTRIM(CTZ.COMPRADOR) AS comprador,"
        " RTRIM(CTZ.FORMAPAGO) AS formapago, CTZ.DIAS_DSCTO AS dias_dscto, CTZ.TASA_MORA AS tasa_mora,"
        " CTZ.PORC_DSCTO AS porc_dscto, RTRIM(CTZ.TIPO_REQ) AS tipo_req,"
        " RTRIM(CTZI.CNSCTZ) AS icns, RTRIM(CTZI.ITEM_CTZ) AS iitem, RTRIM(CTZI.ARTICULO) AS articulo,"
        " RTRIM(CTZI.DESCRIPCION) AS descripcion, RTRIM(CTZI.UNDCIAL) AS undcial, CTZI.Q_COTIZ AS q_cotiz,"
        " CTZI.Q_OFRECIDA AS q_ofrecida, CTZI.PCIO_UNT_OFR AS pcio, RTRIM(CTZI.MONEDA_OFR) AS moneda,"
        " CTZI.DIAS_ENTR AS dias_entr,"
        " RTRIM(RQUI.AREA) AS area, RTRIM(RQUI.DPTO) AS dpto, RTRIM(RQUI.CCOSTO) AS ccosto,"
        " RTRIM(RQUI.PROYECTO) AS proyecto, RTRIM(RQUI.SECCION) AS seccion, RTRIM(RQUI.SUCURSAL) AS sucursal,"
        " RTRIM(RQUI.UBICACION) AS ubicacion, RTRIM(RQUI.GRUPO) AS grupo, RTRIM(RQUI.SUBGRUPO) AS subgrupo,"
        " RTRIM(RQUI.PRODUCTO) AS producto, RTRIM(RQUI.DIVISION) AS division,"
        " RTRIM(RQUI.SUBDIVISION) AS subdivision";
    std::string selection;
    if (pg) {
        // The run reads the selection through a cursor, whose plan (made for
        // the first rows) is not the one a set statement over the same join
        // gets, and the order of the rows decides an order's header (its
        // first row's). So the rows come from a cursor of the same text,
        // walked by the server: a function returning each row's place in
        // CTZ and CTZI and its three rows whole, numbered as it returns
        // them, which the table's statement takes apart. (Returning only the
        // places and joining them back to the tables left the join to the
        // planner, which without statistics of fresh tables compared every
        // row with every other.)
        const std::string function =
            "CREATE FUNCTION pg_temp.bench_selection() RETURNS TABLE (qrow tid, irow tid, q CTZ, i CTZI, r RQUI)"
            " LANGUAGE plpgsql AS $f$ DECLARE c NO SCROLL CURSOR FOR SELECT CTZ.ctid AS ctz_row,"
            " CTZI.ctid AS ctzi_row, CTZ AS ctz_whole, CTZI AS ctzi_whole, RQUI AS rqui_whole FROM CTZ,CTZI,RQUI " +
            where +
            "; BEGIN FOR row IN c LOOP qrow := row.ctz_row; irow := row.ctzi_row; q := row.ctz_whole;"
            " i := row.ctzi_whole; r := row.rqui_whole; RETURN NEXT; END LOOP; END $f$";
        if (!db.exec(function))
            return fail("selection function");
        for (const auto &[table, alias] : {std::pair<std::string, std::string>{"CTZI.", "(f.i)."},
                                           {"RQUI.", "(f.r)."}, {"CTZ.", "(f.q)."}}) {
            for (std::size_t at = columns.find(table); at != std::string::npos; at = columns.find(table, at))
                columns.replace(at, table.size(), alias);
        }
        selection = create("bench_s") + "SELECT f.seq, f.qrow, f.irow," + columns +
                    " FROM pg_temp.bench_selection() WITH ORDINALITY AS f(qrow, irow, q, i, r, seq)";
    } else {
        selection = create("bench_s") + "SELECT CTZ.rowid AS qrow, CTZI.rowid AS irow," + columns +
                    " FROM CTZ,CTZI,RQUI " + where;
    }
    if (!db.exec(selection))
        return fail("selection");
    step("selection into a temporary table");
    res.items = int(db.changes());
    if (!db.exec(create("bench_g") + "SELECT gkey, MIN(" + seq + ") AS first, SUM(q_ofrecida) AS total,"
                                     " ROW_NUMBER() OVER (ORDER BY MIN(" + seq + ")) AS n FROM bench_s GROUP BY gkey"))
        return fail("groups");
    step("groups numbered");
    res.orders = int(db.changes());
    if (!db.exec(create("bench_q") +
                 "SELECT bench_s.qc AS cns, MIN(bench_s.qrow) AS qrow, MIN(bench_g.n) AS n FROM bench_s JOIN bench_g"
                 " ON bench_g.gkey = bench_s.gkey GROUP BY bench_s.qc"))
        return fail("quotations");
    step("quotations of the groups");
    res.quotations = int(db.changes());
    // (PostgreSQL plans the temporary tables from their size on disk; an
    // ANALYZE of them cost more than it saved.)
    // PostgreSQL answers how many rows CREATE TABLE AS made; a driver that
    // does not is asked.
    auto count = [&](const char *table) {
        auto c = db.query(std::string("SELECT COUNT(*) FROM ") + table);
        return c && c->next() ? int(c->integer(0)) : -1;
    };
    if (res.items <= 0)
        res.items = count("bench_s");
    if (res.orders <= 0)
        res.orders = count("bench_g");
    if (res.quotations <= 0)
        res.quotations = count("bench_q");
    if (res.items < 0 || res.orders < 0 || res.quotations < 0)
        return fail("counts");

    const int32_t today = date::today();
    const date::Ymd ymd = date::toYmd(today).value_or(date::Ymd{});
    char ymdText[16];
    std::snprintf(ymdText, sizeof ymdText, "%04d%02d%02d", ymd.year, ymd.month, ymd.day);
    const std::string keyPrefix = in.company + in.site + in.warehouse + ymdText + std::to_string(date::clockNow());
    const std::string iso = db::isoFromDay(today);
    const std::string day = pg ? "DATE " + quoted(iso) : quoted(iso);

    if (res.orders > 0) {
        const std::string n = std::to_string(res.orders);
        auto drawn = db.query("UPDATE GCSP SET ULTIMO = ULTIMO + " + n +
                              " WHERE PREFIJO = 'OCP' AND SERIE = '1' AND (HASTA <= 0 OR ULTIMO + " + n +
                              " <= HASTA) RETURNING ULTIMO, LONGITUD");
        if (!drawn)
            return fail("order numbers");
        if (!drawn->next()) {
            res.error = "order numbers: no block of " + n;
            drawn.reset();
            db.rollback();
            return res;
        }
        const int64_t first = drawn->integer(0) - res.orders;
        const int64_t width = std::min<int64_t>(drawn->integer(1), 16);
        drawn.reset();
        step("numbers drawn");
        const std::string number = "CAST(" + std::to_string(first) + " + bench_g.n AS TEXT)";
        const std::string nro = width > 0 ? "CASE WHEN LENGTH(" + number + ") < " + std::to_string(width) +
                                                " THEN SUBSTR(" + quoted(std::string(std::size_t(width), '0')) +
                                                " || " + number + ", LENGTH(" + number + ") + 1) ELSE " + number +
                                                " END"
                                          : number;
        auto key = [&](const char *n) { return "SUBSTR(" + quoted(keyPrefix) + " || CAST(" + n + " AS TEXT), 1, 40)"; };
        if (!db.exec("INSERT INTO OCP (CNSOCP, COMPANIA, BODEGA, NRO_OC, IDTERCERO, F_EMISION, VIA, COMPRADOR,"
                     " FORMAPAGO, DIAS_DSCTO, TASA_MORA, PORC_DSCTO, QT_OC, TIPO_REQ) SELECT " +
                     key("bench_g.n") + ", s.compania, s.bodega, " + nro + ", s.idtercero, " + day +
                     ", s.via, s.comprador, s.formapago, s.dias_dscto, s.tasa_mora, s.porc_dscto, bench_g.total,"
                     " s.tipo_req FROM bench_g JOIN bench_s s ON s." + seq + " = bench_g.first"))
            return fail("OCP");
        step("OCP inserted");
        if (!db.exec("INSERT INTO OCPI (CNSOCP, ITEM_OC, ARTICULO, DESCRIPCION, Q_OC, UNDCIAL, PCIO_UNT, MONEDA,"
                     " DIAS_ENTR, CNSCTZ, ITEM_CTZ, AREA, DPTO, CCOSTO, PROYECTO, SECCION, SUCURSAL, UBICACION,"
                     " GRUPO, SUBGRUPO, PRODUCTO, IDTERCERO, DIVISION, SUBDIVISION) SELECT " +
                     key("bench_g.n") +
                     ", CAST(ROW_NUMBER() OVER (PARTITION BY bench_g.n ORDER BY s." + seq + ") AS TEXT), s.articulo,"
                     " s.descripcion, s.q_cotiz, s.undcial, s.pcio, s.moneda, s.dias_entr, s.icns, s.iitem,"
                     " s.area, s.dpto, s.ccosto, s.proyecto, s.seccion, s.sucursal, s.ubicacion, s.grupo,"
                     " s.subgrupo, s.producto, s.idtercero, s.division, s.subdivision"
                     " FROM bench_s s JOIN bench_g ON bench_g.gkey = s.gkey"))
            return fail("OCPI");
        step("OCPI inserted");
        if (!db.exec("INSERT INTO OCPC (CNSOCP, ITEM_OCPC, IMPUTACION, COSTO, CLASE, CONCEPTO, DBCR) SELECT " +
                     key("bench_q.n") +
                     ", RTRIM(CTZC.ITEM_CTZC), SUBSTR(RTRIM(CTZC.IMPUTACION), 1, 29), CTZC.COSTO,"
                     " RTRIM(CTZC.CLASE), RTRIM(CTZC.CONCEPTO), RTRIM(CTZC.DBCR)"
                     " FROM CTZC JOIN bench_q ON CTZC.CNSCTZ = bench_q.cns"))
            return fail("OCPC");
        res.costLines = int(db.changes());
        step("OCPC inserted");
        // Each quotation's row and each item's row as the selection found them.
        const std::string row = pg ? "ctid" : "rowid";
        if (!db.exec("UPDATE CTZ SET STATUS = '5' FROM bench_q WHERE CTZ." + row + " = bench_q.qrow"))
            return fail("CTZ");
        step("CTZ updated");
        if (!db.exec("UPDATE CTZI SET ADJUDICADO = '5' FROM bench_s WHERE CTZI." + row + " = bench_s.irow"))
            return fail("CTZI");
        step("CTZI updated");
    }
    if (!db.commit()) {
        res.error = "commit: " + db.error().message;
        return res;
    }
    step("commit");
    res.ok = true;
    return res;
}

} // namespace benchgen
