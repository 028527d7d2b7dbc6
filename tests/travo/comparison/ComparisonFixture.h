#pragma once
// A requisition quoted by three suppliers, on both engines:
//
//   requisition R1: 0001 ART1 10 UND, 0002 ART2 5 KG
//   Q1 00000001 P1 "Uno"  COP, 10 % in 15 days, CR30, costs 1000 DB and 200 CR, type "S"
//        ART1 10 UND at 100, 5 days;  ART2 5 KG at 50, 3 days
//   Q2 00000002 P2 "Dos"  USD (4000 on its response date), a cost of 5 USD
//        ART1 1 CJA at 0.30 (UND->CJA factor 12: 12 UND at 100), 4 days: ties Q1, fewer days
//        ART2 4 KG at 0.02 (80), 2 days: partial
//   Q3 00000003 P3 "Tres" EUR (no rate)
//        ART1 10 UND at 1, 7 days: not converted;  ART2 withdrawn (0)
//   last purchases: ART1 at 90 (OC1) then 95 (OC2, later); ART2 0.06 a G
//   (KG->G factor 0.001: 60 a KG), OC3; an order of another warehouse is not counted
//
// Every item is evaluated ("3") and every quotation "3", unless a test sets otherwise.

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/QuoteRows.h"
#include "support/SessionTest.h"
#include "travo/comparison/Comparison.h"

#include <string>
#include <vector>

namespace comparisontest {

inline constexpr int32_t kResponse = 82000;

class ComparisonTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        testsupport::SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addFixture();
    }

    host::Session &s() { return session(); }

    void addQuote(const std::string &cns, const std::string &nro, const std::string &supplier,
                  const std::function<void(host::CTZRecord &)> &more = {})
    {
        testsupport::insertQuote(s(), {cns, nro, supplier, "3"}, [&](host::CTZRecord &c) {
            c.F_RESPUESTA = kResponse;
            if (more)
                more(c);
        });
    }
    void addItem(const std::string &cns, const std::string &item, const std::string &reqItem,
                 const std::string &article, const std::string &unit, double quoted, double offered,
                 const std::string &offerUnit, double price, const std::string &currency, int days)
    {
        testsupport::insertItem(s(), {cns, item, article, "Articulo " + article, unit, quoted, offered, "3"},
                                [&](host::CTZIRecord &i) {
                                    i.CNSRQU = "R1";
                                    i.ITEM_RQU = reqItem;
                                    i.COMPANIA = "01";
                                    i.BODEGA = "01";
                                    i.UND_OFR = offerUnit;
                                    i.PCIO_UNT_OFR = price;
                                    i.MONEDA_OFR = currency;
                                    i.DIAS_ENTR = days;
                                });
    }
    void addCost(const std::string &cns, const std::string &line, const std::string &imputation, double amount,
                 const std::string &dbcr)
    {
        testsupport::insertCost(s(), {cns, line, imputation, amount}, [&](host::CTZCRecord &c) { c.DBCR = dbcr; });
    }
    void addSupplier(const std::string &code, const std::string &name)
    {
        testsupport::insertSupplier(s(), code, name);
    }
    void addConversion(const std::string &from, const std::string &to, double factor)
    {
        testsupport::insertConversion(s(), from, to, factor);
    }
    void addPurchase(const std::string &order, const std::string &nro, int32_t day, const std::string &article,
                     const std::string &unit, double price, const std::string &warehouse = "01")
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::insertOrder(s(), {order, nro, "P9", day, warehouse}));
        testsupport::insertOrderLine(s(), {order, "1", article}, [&](host::OCPIRecord &i) {
            i.UNDCIAL = unit;
            i.PCIO_UNT = price;
            i.MONEDA = "COP";
        });
    }
    // An order line of a quotation item: the item stands on an order.
    void putOnOrder(const std::string &cns, const std::string &item)
    {
        testsupport::insertOrderLine(s(), {"OCX" + cns + item, "1", "ARTX"}, [&](host::OCPIRecord &i) {
            i.CNSCTZ = cns;
            i.ITEM_CTZ = item;
        });
    }
    void setFlag(const std::string &cns, const std::string &item, const std::string &flag)
    {
        ASSERT_TRUE(s().db().exec("UPDATE CTZI SET ADJUDICADO = ? WHERE CNSCTZ = ? AND ITEM_CTZ = ?", {flag, cns, item}));
    }
    void setStatus(const std::string &cns, const std::string &status)
    {
        ASSERT_TRUE(s().db().exec("UPDATE CTZ SET STATUS = ? WHERE CNSCTZ = ?", {status, cns}));
    }

    void addFixture()
    {
        addSupplier("P1", "Uno");
        addSupplier("P2", "Dos");
        addSupplier("P3", "Tres");
        ASSERT_NO_FATAL_FAILURE(testsupport::insertPayment(s(), "CR30", "Credito 30 dias"));
        for (const char *unit : {"UND", "KG", "CJA", "G"})
            ASSERT_NO_FATAL_FAILURE(testsupport::insertUnit(s(), unit));
        for (auto [article, unit] : {std::pair{"ART1", "UND"}, std::pair{"ART2", "KG"}})
            ASSERT_NO_FATAL_FAILURE(testsupport::insertArticle(s(), article, unit));
        addConversion("UND", "CJA", 12);
        addConversion("KG", "G", 0.001);

        addQuote("Q1", "00000001", "P1", [](host::CTZRecord &c) {
            c.FORMAPAGO = "CR30";
            c.PORC_DSCTO = 10;
            c.DIAS_DSCTO = 15;
            c.TIPO_REQ = "S";
        });
        addItem("Q1", "0001", "0001", "ART1", "UND", 10, 10, "UND", 100, "COP", 5);
        addItem("Q1", "0002", "0002", "ART2", "KG", 5, 5, "KG", 50, "COP", 3);
        addCost("Q1", "0001", "FLETE", 1000, "DB");
        addCost("Q1", "0002", "DESCUENTO", 200, "CR");

        addQuote("Q2", "00000002", "P2");
        addItem("Q2", "0001", "0001", "ART1", "UND", 10, 1, "CJA", 0.30, "USD", 4);
        addItem("Q2", "0002", "0002", "ART2", "KG", 5, 4, "KG", 0.02, "USD", 2);
        addCost("Q2", "0001", "SEGURO", 5, "DB");

        addQuote("Q3", "00000003", "P3");
        addItem("Q3", "0001", "0001", "ART1", "UND", 10, 10, "UND", 1, "EUR", 7);
        addItem("Q3", "0002", "0002", "ART2", "KG", 5, 0, "", 0, "", 0);

        addPurchase("O1", "OC1", 81000, "ART1", "UND", 90);
        addPurchase("O2", "OC2", 81500, "ART1", "UND", 95);
        addPurchase("O3", "OC3", 81200, "ART2", "G", 0.06);
        addPurchase("O4", "OC4", 81900, "ART2", "KG", 1, "02");
    }

    static travo::ComparisonRates rates()
    {
        return {"COP", [](std::string_view currency, int32_t day) -> std::optional<double> {
                    if (currency == "USD" && day >= 81000)
                        return 4000.0;
                    return std::nullopt;
                }};
    }
    travo::ComparisonTable read(const travo::ComparisonSelection &selection)
    {
        travo::ComparisonReader reader(s(), rates());
        std::optional<travo::ComparisonTable> t = reader.read(selection);
        EXPECT_TRUE(t) << reader.error();
        return t ? *t : travo::ComparisonTable{};
    }
    travo::ComparisonTable readAll() { return read(travo::ComparisonSelection::range("00000001", "00000003")); }

    // Every item's flag and every quotation's status, as one text.
    std::string states()
    {
        std::string out;
        auto c = s().db().query("SELECT CNSCTZ, STATUS FROM CTZ ORDER BY CNSCTZ");
        while (c && c->next())
            out += c->text(0) + "=" + c->text(1) + " ";
        c = s().db().query("SELECT CNSCTZ, ITEM_CTZ, ADJUDICADO FROM CTZI ORDER BY CNSCTZ, ITEM_CTZ");
        while (c && c->next())
            out += c->text(0) + "/" + c->text(1) + "=" + c->text(2) + " ";
        return out;
    }

    ui::ScriptedSeams seams;
};

} // namespace comparisontest
