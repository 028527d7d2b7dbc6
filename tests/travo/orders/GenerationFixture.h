/*
 * Prepares the database for order-generation tests and gives them short ways to fill, run and
 * inspect it. SetUp creates the schema and the OCP numbering, then the session and the trace file.
 * addQuote and addCost store their rows through that session, generate() runs an OrderGeneration
 * on it, and rows(), count() and value() read the outcome back as text or numbers. openSession
 * gives a test a further session on the same database when two buyers must compete.
 */
#pragma once
// A database with the schema, a session signed on to company "C1",
// warehouse "01", site "S1", and helpers that store awarded quotations.

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "host/sql/SqlLibrary.h"
#include "platform/date/Date.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/DbTest.h"
#include "support/QuoteRows.h"
#include "travo/data/TraceFile.h"
#include "travo/orders/OrderGeneration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ordertest {

// Tests fill this by position: {"Q2", "P2", "B1", "V1", "S", "3"} sets everything from cnsctz to
// status. A new field belongs at the end, or the values of such lists shift. The defaults describe
// an awarded quotation.
struct Quote {
    std::string cnsctz;
    std::string supplier = "P1";
    std::string buyer = "B1";
    std::string via = "V1";
    std::string tipoReq = "S";
    std::string status = "4";
    std::string formaPago = "FP30";
    int32_t diasDscto = 10;
    double tasaMora = 1.5;
    double porcDscto = 2.5;
    std::string nroCtz = "00000001";
    int32_t emision = 0;
};

struct Item {
    std::string item;
    // '4' is awarded and ready to order. In the award tests '3' is evaluated but not awarded, and
    // '5' is already on an order.
    std::string adjudicado = "4";
    double qCotiz = 10;
    // Differs from the quantity asked for, so a mix-up shows in the amounts: 8 x 3.25 = 26,
    // against 10 x 3.25 = 32.5.
    double qOfrecida = 8;
    double precio = 3.25;
    // When false, the item still names its requisition but no RQUI row is stored for it.
    bool withRequisition = true;
    std::string area = "AR";
};

// Each call connects anew, so two sessions can hold transactions against each other. Company and
// warehouse equal those that addQuote writes into its rows.
inline std::unique_ptr<host::Session> openSession(const testsupport::TestDatabase &database)
{
    auto s = std::make_unique<host::Session>(database.connect());
    s->GLO.CIAUSR = "C1";
    s->GLO.BODEGA = "01";
    s->GLO.IDSEDE = "S1";
    s->GLO.USUARIO = "COMPRAS";
    s->GLO.EMPRESA = "Empresa Demo";
    return s;
}

class GenerationTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before db() is used.
        if (IsSkipped())
            return;
        std::string err;
        ASSERT_TRUE(host::createSchema(db(), &err)) << err;
        ASSERT_TRUE(host::defineConsecutive(db(), "OCP", "Ordenes de compra", 100, 8));
        session = openSession(*database_);
        // The seed and the fixture's address go into the name to keep test runs side by side from
        // sharing a trace file.
        tracePath = std::filesystem::temp_directory_path() /
                    ("travo-rru-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt");
        trace = std::make_unique<travo::TraceFile>(tracePath);
    }
    void TearDown() override
    {
        // The trace is let go before its file is removed, and the session before the base class
        // tears down. This also runs after a skip, when both pointers are null; the error code
        // keeps a file that cannot be removed from throwing.
        trace.reset();
        std::error_code ec;
        std::filesystem::remove(tracePath, ec);
        session.reset();
        DbTest::TearDown();
    }

    static travo::GenerationClock fixedClock()
    {
        return {[] { return date::fromYmd(2026, 12, 18); }, [] { return int32_t(4500001); }};
    }

    // A null pointer stands for the fixture's own session, trace or seams. The date is fixed at 18
    // December 2026, and now is the number the clock hands out, so a test with several runs can
    // pass a different one each time.
    travo::OrderGenerationResult generate(travo::OrderGenerationOptions opt = {}, host::Session *s = nullptr,
                                          travo::TraceFile *t = nullptr, ui::ScriptedSeams *sm = nullptr,
                                          int32_t now = 4500001)
    {
        travo::OrderGeneration gen(s ? *s : *session, sm ? *sm : seams, t ? *t : *trace);
        gen.setClock({[] { return date::fromYmd(2026, 12, 18); }, [now] { return now; }});
        return gen.run(opt);
    }

    // Item "0001" of quotation "Q1" becomes article ART-0001 and points to item 0001 of
    // requisition R-Q1.
    void addQuote(const Quote &q, const std::vector<Item> &items)
    {
        testsupport::insertQuote(*session, {q.cnsctz, q.nroCtz, q.supplier, q.status, "C1", "01", q.emision},
                                 [&](host::CTZRecord &c) {
                                     c.VIA = q.via;
                                     c.COMPRADOR = q.buyer;
                                     c.FORMAPAGO = q.formaPago;
                                     c.DIAS_DSCTO = q.diasDscto;
                                     c.TASA_MORA = q.tasaMora;
                                     c.PORC_DSCTO = q.porcDscto;
                                     c.TIPO_REQ = q.tipoReq;
                                 });
        // A fatal failure inside a helper returns only from that helper, so it is checked here and
        // after each item.
        if (HasFatalFailure())
            return;
        for (const Item &it : items) {
            testsupport::insertItem(
                *session,
                {q.cnsctz, it.item, "ART-" + it.item, "Articulo " + it.item, "UND", it.qCotiz, it.qOfrecida,
                 it.adjudicado},
                [&](host::CTZIRecord &i) {
                    i.CNSRQU = "R-" + q.cnsctz;
                    i.ITEM_RQU = it.item;
                    i.COMPANIA = "C1";
                    i.BODEGA = "01";
                    i.PCIO_UNT_OFR = it.precio;
                    i.MONEDA_OFR = "COP";
                    i.DIAS_ENTR = 7;
                });
            if (HasFatalFailure())
                return;
            if (!it.withRequisition)
                continue;
            auto &r = session->rec.RQUI;
            // The record belongs to the session and is reused for each item; clearing it keeps
            // values of the previous one out of the insert.
            r.clear();
            r.CNSRQU = "R-" + q.cnsctz;
            r.ITEM_RQU = it.item;
            r.COMPANIA = "C1";
            r.BODEGA = "01";
            r.AREA = it.area;
            // The texts differ from field to field, so a value copied into the wrong column can be
            // noticed.
            r.DPTO = "DP";
            r.CCOSTO = "CC";
            r.PROYECTO = "PY";
            r.SECCION = "SE";
            r.SUCURSAL = "SU";
            r.UBICACION = "UB";
            r.GRUPO = "GR";
            r.SUBGRUPO = "SG";
            r.PRODUCTO = "PR";
            r.IDTERCERO = "X75";
            r.NIVEL = "X76";
            r.DIVISION = "DV";
            r.SUBDIVISION = "SD";
            ASSERT_TRUE(session->Access.RQUI.insert()) << session->Access.RQUI.error().message;
        }
    }

    void addCost(const std::string &cnsctz, const std::string &item, const std::string &imputacion, double costo)
    {
        testsupport::insertCost(*session, {cnsctz, item, imputacion, costo}, [](host::CTZCRecord &c) {
            c.CLASE = "A";
            c.CONCEPTO = "FLET";
            c.DBCR = "DB";
        });
    }

    // Rows of a query as texts.
    std::vector<std::vector<std::string>> rows(const std::string &sql, const std::vector<db::Value> &params = {})
    {
        std::vector<std::vector<std::string>> out;
        auto c = db().query(sql, params);
        // ASSERT needs a void function, so a failed query is recorded here and yields no rows.
        EXPECT_TRUE(c) << sql << ": " << db().error().message;
        if (!c)
            return out;
        while (c->next()) {
            std::vector<std::string> r;
            for (int i = 0; i < c->columnCount(); ++i)
                r.push_back(c->text(i));
            out.push_back(r);
        }
        return out;
    }
    int64_t count(const std::string &table)
    {
        auto r = rows("SELECT COUNT(*) FROM " + table);
        return r.empty() ? -1 : std::stoll(r[0][0]);
    }
    std::string value(const std::string &sql, const std::vector<db::Value> &params = {})
    {
        auto r = rows(sql, params);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }

    std::vector<std::string> traceLines()
    {
        // Closed first so that buffered lines reach the file before it is read; call this after
        // the run under test.
        trace->close();
        std::vector<std::string> out;
        std::ifstream in(tracePath);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }

    std::unique_ptr<host::Session> session;
    ui::ScriptedSeams seams;
    std::filesystem::path tracePath;
    std::unique_ptr<travo::TraceFile> trace;
};

} // namespace ordertest
