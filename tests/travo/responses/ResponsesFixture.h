/*
 * Puts a known starting state into the session's database and reads rows back, so that a test can
 * seed, drive a window and then check what was stored. Catalogue rows are written through the
 * session's shared record buffers, the same ones the windows use. The readers borrow those buffers
 * too, but put the old contents back. Two helpers install triggers that make updates fail, for
 * testing how errors are handled; they belong after the seeding, just before the action that has
 * to fail.
 */
#pragma once
// Quotations, items, cost lines and catalogues for the response tests, on
// both engines.

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/QuoteRows.h"
#include "support/SessionTest.h"
#include "support/SignOnRows.h"

#include <string>

namespace responsestest {

// A fixture that opens windows derives from this one and hands seams to its own module, since
// nothing here does so.
class ResponsesTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A skip in the base SetUp only returns here, so the rest has to be left out by hand.
        if (IsSkipped())
            return;
        testsupport::registerAdministrator(session());
    }

    // The default for answered counts as a response date; 0 means there is none. The default
    // supplier is the one addCatalogues inserts.
    void addQuote(const std::string &cns, const std::string &nro, const std::string &status, int32_t answered = 80010,
                  const std::string &supplier = "P001")
    {
        testsupport::insertQuote(session(), {cns, nro, supplier, status},
                                 [&](host::CTZRecord &c) { c.F_RESPUESTA = answered; });
    }
    // An item with an offer (unit, currency, price, days, weights) and the given flag and quantity.
    void addItem(const std::string &cns, const std::string &item, const std::string &flag, double offered = 8)
    {
        // Article and description come from the item number: "0001" gives ART0001 and "Articulo
        // 0001". The offer fields are filled even when offered is 0, so a test can see a rule
        // clear them.
        testsupport::insertItem(session(), {cns, item, "ART" + item, "Articulo " + item, "UND", 10, offered, flag},
                                [](host::CTZIRecord &i) {
                                    i.COMPANIA = "01";
                                    i.BODEGA = "01";
                                    i.UND_OFR = "CJA";
                                    i.MONEDA_OFR = "USD";
                                    i.PCIO_UNT_OFR = 12.5;
                                    i.DIAS_ENTR = 15;
                                    i.N_BULTOS = 3;
                                    i.KG_BRUTOS = 40;
                                    i.KG_NETOS = 36;
                                });
    }
    void addCost(const std::string &cns, const std::string &line, const std::string &imputation, double cost)
    {
        testsupport::insertCost(session(), {cns, line, imputation, cost});
    }
    void addCatalogues()
    {
        host::Records &r = session().rec;
        for (const char *u : {"UND", "CJA"}) {
            // The buffer is shared, so it is cleared for each row; otherwise fields of the last
            // record would be stored with this one.
            r.UNI.clear();
            r.UNI.COMPANIA = "01";
            r.UNI.BODEGA = "01";
            r.UNI.UNIDAD = u;
            // Wrapped in a string so that the texts are compared and not two pointers.
            r.UNI.DESCRIPCION = std::string(u) == "UND" ? "Unidad" : "Caja";
            ASSERT_TRUE(session().Access.UNI.insert());
        }
        for (const char *m : {"COP", "USD"}) {
            r.MND.clear();
            r.MND.MONEDA = m;
            r.MND.DESCRIPCION = std::string(m) == "COP" ? "Peso colombiano" : "Dólar";
            ASSERT_TRUE(session().Access.MND.insert());
        }
        for (const char *i : {"FLETE", "SEGURO"}) {
            r.IPF.clear();
            r.IPF.COMPANIA = "01";
            r.IPF.IMPUTACION = i;
            r.IPF.DESCRIPCION = std::string(i) == "FLETE" ? "Fletes nacionales" : "Seguro de transporte";
            ASSERT_TRUE(session().Access.IPF.insert());
        }
        testsupport::insertSupplier(session(), "P001", "Ferreteria El Tornillo S.A.");
    }

    host::CTZIRecord item(const std::string &cns, const std::string &item)
    {
        host::CTZIRecord keep = session().rec.CTZI;
        host::CTZIRecord &i = session().rec.CTZI;
        i.clear();
        i.CNSCTZ = cns;
        i.ITEM_CTZ = item;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // If the row is missing the test fails, but the buffer below is still restored.
        EXPECT_TRUE(session().Access.CTZI.fetch("CTZILLAVE"));
        host::CTZIRecord out = i;
        // Without this, a window still open in the test would go on with the record that was only
        // fetched for a check.
        session().rec.CTZI = keep;
        return out;
    }
    host::CTZRecord quote(const std::string &cns)
    {
        // Works like item(), with CNSCTZ alone as the key.
        host::CTZRecord keep = session().rec.CTZ;
        host::CTZRecord &q = session().rec.CTZ;
        q.clear();
        q.CNSCTZ = cns;
        EXPECT_TRUE(session().Access.CTZ.fetch("CTZLLAVE0"));
        host::CTZRecord out = q;
        session().rec.CTZ = keep;
        return out;
    }
    // Makes every UPDATE of the table fail with "actualizacion rechazada".
    void refuseUpdates(const std::string &table)
    {
        db::Connection &db = session().db();
        if (isPostgres()) {
            // PostgreSQL needs a function for the trigger to call, while the other engine takes
            // the statement in the trigger itself. Both triggers fire per row, so an UPDATE that
            // matches no row still succeeds.
            ASSERT_TRUE(db.exec("CREATE OR REPLACE FUNCTION refuse_update() RETURNS trigger AS $$ BEGIN "
                                "RAISE EXCEPTION 'actualizacion rechazada'; END $$ LANGUAGE plpgsql"))
                << db.error().message;
            // The table is part of the trigger's name, so several tables can be refused in one
            // test, but each only once.
            ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_" + table + " BEFORE UPDATE ON " + table +
                                " FOR EACH ROW EXECUTE FUNCTION refuse_update()"))
                << db.error().message;
        } else {
            ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_" + table + " BEFORE UPDATE ON " + table +
                                " BEGIN SELECT RAISE(ABORT, 'actualizacion rechazada'); END"))
                << db.error().message;
        }
    }

    // Makes every UPDATE of CTZI that changes ADJUDICADO fail with
    // "adjudicado rechazado" (the offer itself is stored, its flag is not).
    void refuseFlagChanges()
    {
        db::Connection &db = session().db();
        if (isPostgres()) {
            // The comparison also counts a change from or to NULL. An update that keeps flag 1
            // passes and one from 1 to 2 fails. RETURN NEW is what lets the allowed rows through:
            // a BEFORE trigger that returns NULL skips the row.
            ASSERT_TRUE(db.exec("CREATE OR REPLACE FUNCTION refuse_flag() RETURNS trigger AS $$ BEGIN "
                                "IF NEW.ADJUDICADO IS DISTINCT FROM OLD.ADJUDICADO THEN "
                                "RAISE EXCEPTION 'adjudicado rechazado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"))
                << db.error().message;
            ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_flag BEFORE UPDATE ON CTZI FOR EACH ROW EXECUTE FUNCTION "
                                "refuse_flag()"))
                << db.error().message;
        } else {
            ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_flag BEFORE UPDATE ON CTZI WHEN "
                                "NEW.ADJUDICADO IS NOT OLD.ADJUDICADO BEGIN "
                                "SELECT RAISE(ABORT, 'adjudicado rechazado'); END"))
                << db.error().message;
        }
    }

    // Holds the messages and procedure calls of one test; each test gets a new fixture, so it
    // starts empty.
    ui::ScriptedSeams seams;
};

} // namespace responsestest
