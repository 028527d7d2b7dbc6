/*
 * Builds the rows an award test starts from and reads back the two values an award changes, the
 * item flag and the quotation status. The add helpers write rows through the session, the load
 * helpers fill its record buffers by key, and flag() and status() do the same but put the buffer
 * back afterwards. The refuse helpers add triggers that make later updates fail, so a test can see
 * how a rejected store is handled.
 */
#pragma once
// Quotations, items and order lines for the award tests, on both engines.

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/QuoteRows.h"
#include "support/SessionTest.h"

#include <string>
#include <vector>

namespace awardtest {

// Makes the database refuse every store of the listed items of CTZI.
// Makes every UPDATE of CTZ fail with "estado rechazado".
inline void refuseQuoteStores(db::Connection &db)
{
    if (db.engine() == db::Engine::Sqlite) {
        ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_ctz BEFORE UPDATE ON CTZ BEGIN "
                            "SELECT RAISE(ABORT, 'estado rechazado'); END"))
            << db.error().message;
        return;
    }
    // PostgreSQL triggers can only call a function, so the error needs one of its own. It raises
    // before it would have to return a row.
    ASSERT_TRUE(db.exec("CREATE FUNCTION refuse_ctz() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "RAISE EXCEPTION 'estado rechazado'; END $$"))
        << db.error().message;
    ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_ctz BEFORE UPDATE ON CTZ FOR EACH ROW EXECUTE FUNCTION refuse_ctz()"))
        << db.error().message;
}

// The items text goes into the trigger's IN list as it stands, so the caller writes the SQL quotes
// and commas: "'0001', '0002'". Only updates are refused; addItem still works afterwards.
inline void refuseItemStores(db::Connection &db, const std::string &items)
{
    if (db.engine() == db::Engine::Sqlite) {
        ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_ctzi BEFORE UPDATE ON CTZI WHEN NEW.ITEM_CTZ IN (" + items +
                            ") BEGIN SELECT RAISE(ABORT, 'almacenamiento rechazado'); END"))
            << db.error().message;
        return;
    }
    ASSERT_TRUE(db.exec("CREATE FUNCTION refuse_ctzi() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "RAISE EXCEPTION 'almacenamiento rechazado'; END $$"))
        << db.error().message;
    // The WHEN clause does the choosing, because the function raises for whatever row it is called
    // on.
    ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_ctzi BEFORE UPDATE ON CTZI FOR EACH ROW WHEN (NEW.ITEM_CTZ IN (" +
                        items + ")) EXECUTE FUNCTION refuse_ctzi()"))
        << db.error().message;
}


class AwardTest : public testsupport::SessionTest {
protected:
    void addQuote(const std::string &cns, const std::string &nro, const std::string &status,
                  const std::string &supplier = "P001", const std::string &company = "01",
                  const std::string &warehouse = "01")
    {
        // The row takes the supplier before the status, the reverse of this method's parameters.
        testsupport::insertQuote(session(), {cns, nro, supplier, status, company, warehouse},
                                 [](host::CTZRecord &c) { c.F_RESPUESTA = 80010; });
    }
    void addItem(const std::string &cns, const std::string &item, const std::string &flag)
    {
        testsupport::insertItem(session(), {cns, item, "ART" + item, "Articulo " + item, "", 10, 8, flag});
    }
    void addOrderLine(const std::string &cns, const std::string &item, const std::string &order = "OC1")
    {
        // CNSCTZ and ITEM_CTZ tie the order line to the quotation's item; the order line's own key
        // is given apart.
        testsupport::insertOrderLine(session(), {order, item, ""}, [&](host::OCPIRecord &o) {
            o.CNSCTZ = cns;
            o.ITEM_CTZ = item;
        });
    }
    void addSupplier(const std::string &code, const std::string &name)
    {
        testsupport::insertSupplier(session(), code, name);
    }
    // Puts a quotation (and an item) into the buffers, as the browse leaves them.
    void loadQuote(const std::string &cns)
    {
        // The fetch looks up the key found in the buffer, so the key is set first, after clearing
        // what an earlier record left.
        session().rec.CTZ.clear();
        session().rec.CTZ.CNSCTZ = cns;
        ASSERT_TRUE(session().Access.CTZ.fetch("CTZLLAVE0"));
    }
    void loadItem(const std::string &cns, const std::string &item)
    {
        session().rec.CTZI.clear();
        session().rec.CTZI.CNSCTZ = cns;
        session().rec.CTZI.ITEM_CTZ = item;
        ASSERT_TRUE(session().Access.CTZI.fetch("CTZILLAVE"));
    }
    std::string flag(const std::string &cns, const std::string &item)
    {
        // A test may ask for a flag while a window is open on this buffer, so the record is kept
        // and put back.
        host::CTZIRecord keep = session().rec.CTZI;
        loadItem(cns, item);
        std::string f = session().rec.CTZI.ADJUDICADO.str();
        session().rec.CTZI = keep;
        return f;
    }
    std::string flags(const std::string &cns, const std::vector<std::string> &items)
    {
        std::string out;
        for (const std::string &i : items) {
            const std::string f = flag(cns, i);
            // A blank flag counts as one space, which keeps one character per item: flags "4", ""
            // and "3" give "4 3".
            out += f.empty() ? std::string(" ") : f;
        }
        return out;
    }
    std::string status(const std::string &cns)
    {
        host::CTZRecord keep = session().rec.CTZ;
        loadQuote(cns);
        std::string st = session().rec.CTZ.STATUS.str();
        session().rec.CTZ = keep;
        return st;
    }

    ui::ScriptedSeams seams;
};

} // namespace awardtest
