/*
 * Gives the evaluation tests short helpers that store rows through the session, select a number
 * range and read back the status and flag a run has changed. A test adds its rows, calls
 * rangeFilter, runs the evaluation and then asks status() and flag(). The filter's result is kept
 * in reportStatus, which tests that print copy into the module before the run. Reading back goes
 * through the session's own records and so overwrites them.
 */
#pragma once
// Quotations, items, suppliers, units and purchase orders for the
// evaluation tests, on both engines.

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/QuoteRows.h"
#include "support/SessionTest.h"
#include "travo/evaluation/EvaluationFilter.h"
#include "travo/evaluation/EvaluationReport.h"

#include <string>
#include <vector>

namespace evaltest {

// Filled by position, so the order of the members matters: {"C1", "00000001", "P1"} leaves the
// status at "2", the one rangeFilter selects unless told otherwise.
struct Quote {
    std::string cns, nro, supplier, status = "2";
    std::string payment = "CR30";
    int32_t discountDays = 0;
    double discount = 0;
    std::string type = "C";
    std::string company = "01", warehouse = "01";
};

// Also filled by position: {"C1", "0001", "ART1", "2", 4, 50} is a quantity of 4 at a price of 50,
// with units, currency and days at their defaults.
struct Item {
    std::string cns, item, article, flag = "2";
    double quantity = 10, price = 100;
    std::string unit = "UND", offeredUnit = "UND", currency = "COP";
    int32_t days = 5;
};

class EvaluationTest : public testsupport::SessionTest {
protected:
    void addQuote(const Quote &q)
    {
        // The lambda sets the columns that have no place in the positional row.
        testsupport::insertQuote(session(), {q.cns, q.nro, q.supplier, q.status, q.company, q.warehouse},
                                 [&](host::CTZRecord &c) {
                                     c.FORMAPAGO = q.payment;
                                     c.DIAS_DSCTO = q.discountDays;
                                     c.PORC_DSCTO = q.discount;
                                     c.TIPO_REQ = q.type;
                                 });
    }
    void addItem(const Item &it)
    {
        // The one quantity fills both quantity places of the row, so these tests cannot tell the
        // two apart.
        testsupport::insertItem(
            session(),
            {it.cns, it.item, it.article, "Articulo " + it.article, it.unit, it.quantity, it.quantity, it.flag},
            [&](host::CTZIRecord &i) {
                i.UND_OFR = it.offeredUnit;
                i.PCIO_UNT_OFR = it.price;
                i.MONEDA_OFR = it.currency;
                i.DIAS_ENTR = it.days;
            });
    }
    void addSupplier(const std::string &code, const std::string &name)
    {
        testsupport::insertSupplier(session(), code, name);
    }
    void addPayment(const std::string &code, const std::string &name)
    {
        testsupport::insertPayment(session(), code, name);
    }
    void addUnit(const std::string &code, const std::string &name)
    {
        testsupport::insertUnit(session(), code, name);
    }
    void addArticle(const std::string &code, const std::string &unit)
    {
        testsupport::insertArticle(session(), code, unit);
    }
    void addConversion(const std::string &from, const std::string &to, double factor)
    {
        testsupport::insertConversion(session(), from, to, factor);
    }
    void addOrder(const std::string &cns, const std::string &nro, const std::string &supplier, int32_t day,
                  const std::string &warehouse = "01")
    {
        testsupport::insertOrder(session(), {cns, nro, supplier, day, warehouse});
    }
    void addOrderLine(const std::string &order, const std::string &item, const std::string &article, double price,
                      const std::string &unit = "UND")
    {
        testsupport::insertOrderLine(session(), {order, item, article}, [&](host::OCPIRecord &o) {
            o.PCIO_UNT = price;
            o.UNDCIAL = unit;
        });
    }

    // The launcher's filter over a number range, without criteria.
    void rangeFilter(const std::string &from, const std::string &to, const std::string &status = "2")
    {
        // A later call replaces reportStatus, so a test that changes the range must also copy it
        // to the module again.
        text::CString<21> st = status;
        reportStatus = travo::prepareEvaluationFilter(session(), st, false, from, to);
    }

    // Both key fields are set on a cleared record before the fetch. A missing row fails the test
    // without stopping it, and the record's value is still returned.
    std::string flag(const std::string &cns, const std::string &item)
    {
        session().rec.CTZI.clear();
        session().rec.CTZI.CNSCTZ = cns;
        session().rec.CTZI.ITEM_CTZ = item;
        EXPECT_TRUE(session().Access.CTZI.fetch("CTZILLAVE"));
        return session().rec.CTZI.ADJUDICADO.str();
    }
    std::string status(const std::string &cns)
    {
        session().rec.CTZ.clear();
        session().rec.CTZ.CNSCTZ = cns;
        EXPECT_TRUE(session().Access.CTZ.fetch("CTZLLAVE0"));
        return session().rec.CTZ.STATUS.str();
    }

    // The bands of a run as short texts: "A:ART1", "L1", "O2:Q3" (offer 2
    // showing quotation number Q3; "O2:" for an empty band).
    static std::string bandText(const travo::EvaluationBand &b)
    {
        switch (b.kind) {
        case travo::EvaluationBand::Article:
            return "A:" + b.row.ARTICULO.clipped();
        case travo::EvaluationBand::LastPurchase:
            return "L" + std::to_string(b.k);
        case travo::EvaluationBand::Offer:
            break;
        }
        // Offers are counted from 1 and the array from 0: offer 2 reads NRO_CTZ[1]. An offer band
        // therefore needs k of at least 1.
        return "O" + std::to_string(b.k) + ":" + b.row.NRO_CTZ[std::size_t(b.k - 1)].clipped();
    }

    ui::ScriptedSeams seams;
    std::string reportStatus = "2";
};

} // namespace evaltest
