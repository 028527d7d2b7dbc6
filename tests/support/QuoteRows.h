#pragma once
// Quotation headers (CTZ), items (CTZI), cost lines (CTZC), suppliers (PRO),
// units, articles and their conversions, payment terms and purchase orders
// (OCP, OCPI) written straight through a session's records, as the
// quotation tests set up their data:
//
//   testsupport::insertQuote(session(), {"Q1", "00000001", "P001", "3"},
//                            [](host::CTZRecord &c) { c.F_RESPUESTA = 80010; });
//   testsupport::insertItem(session(), {"Q1", "0001", "ART0001", "Articulo 0001", "UND", 10, 8, "3"});
//   testsupport::insertCost(session(), {"Q1", "0001", "FLETE", 1250.5});
//   testsupport::insertSupplier(session(), "P001", "Ferreteria El Tornillo S.A.");
//   testsupport::insertOrder(session(), {"O1", "OC1", "P001", 81000});
//   testsupport::insertOrderLine(session(), {"O1", "1", "ART0001"},
//                                [](host::OCPIRecord &l) { l.PCIO_UNT = 90; });
//
// A field neither the row nor `more` sets stays as clear() leaves it; a
// refused insert fails the test with the database's message.

#include "host/dictionary/Records.h"
#include "host/session/Session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace testsupport {

// Clears the record, fills it, lets `more` set the rest and inserts it
// through `access`; a refused insert fails the test with the database's message.
template <class Record, class Access, class Fill>
void insertRecord(Record &r, Access &access, Fill &&fill,
                  const std::function<void(std::type_identity_t<Record> &)> &more = {})
{
    r.clear();
    fill(r);
    if (more)
        more(r);
    ASSERT_TRUE(access.insert()) << access.error().message;
}

struct QuoteRow {
    std::string cns, nro, supplier, status;
    std::string company = "01", warehouse = "01";
    int32_t issued = 80000;
};

inline void insertQuote(host::Session &s, const QuoteRow &q, const std::function<void(host::CTZRecord &)> &more = {})
{
    insertRecord(s.rec.CTZ, s.Access.CTZ, [&](host::CTZRecord &c) {
        c.CNSCTZ = q.cns;
        c.COMPANIA = q.company;
        c.BODEGA = q.warehouse;
        c.NRO_CTZ = q.nro;
        c.IDTERCERO = q.supplier;
        c.STATUS = q.status;
        c.F_EMISION = q.issued;
    }, more);
}

struct ItemRow {
    std::string cns, item, article, description, unit;
    double quoted = 0, offered = 0;
    std::string flag;
};

inline void insertItem(host::Session &s, const ItemRow &it, const std::function<void(host::CTZIRecord &)> &more = {})
{
    insertRecord(s.rec.CTZI, s.Access.CTZI, [&](host::CTZIRecord &i) {
        i.CNSCTZ = it.cns;
        i.ITEM_CTZ = it.item;
        i.ARTICULO = it.article;
        i.DESCRIPCION = it.description;
        i.UNDCIAL = it.unit;
        i.Q_COTIZ = it.quoted;
        i.Q_OFRECIDA = it.offered;
        i.ADJUDICADO = it.flag;
    }, more);
}

struct CostRow {
    std::string cns, line, imputation;
    double cost = 0;
};

inline void insertCost(host::Session &s, const CostRow &row, const std::function<void(host::CTZCRecord &)> &more = {})
{
    insertRecord(s.rec.CTZC, s.Access.CTZC, [&](host::CTZCRecord &c) {
        c.CNSCTZ = row.cns;
        c.ITEM_CTZC = row.line;
        c.IMPUTACION = row.imputation;
        c.COSTO = row.cost;
    }, more);
}

inline void insertSupplier(host::Session &s, const std::string &code, const std::string &name,
                           const std::function<void(host::PRORecord &)> &more = {})
{
    insertRecord(s.rec.PRO, s.Access.PRO, [&](host::PRORecord &p) {
        p.IDTERCERO = code;
        p.RAZONSOCIAL = name;
    }, more);
}

// Units, articles, unit conversions and payment terms; the first three of
// company "01", warehouse "01".
inline void insertUnit(host::Session &s, const std::string &code, const std::string &name = {})
{
    insertRecord(s.rec.UNI, s.Access.UNI, [&](host::UNIRecord &u) {
        u.COMPANIA = "01";
        u.BODEGA = "01";
        u.UNIDAD = code;
        u.DESCRIPCION = name;
    });
}

inline void insertArticle(host::Session &s, const std::string &code, const std::string &unit)
{
    insertRecord(s.rec.ART, s.Access.ART, [&](host::ARTRecord &a) {
        a.COMPANIA = "01";
        a.BODEGA = "01";
        a.ARTICULO = code;
        a.UNIDAD = unit;
    });
}

inline void insertConversion(host::Session &s, const std::string &from, const std::string &to, double factor)
{
    insertRecord(s.rec.UNC, s.Access.UNC, [&](host::UNCRecord &u) {
        u.COMPANIA = "01";
        u.BODEGA = "01";
        u.UNIDAD_DE = from;
        u.UNIDAD_A = to;
        u.FACTOR = factor;
    });
}

inline void insertPayment(host::Session &s, const std::string &code, const std::string &name)
{
    insertRecord(s.rec.FPF, s.Access.FPF, [&](host::FPFRecord &f) {
        f.FORMAPAGO = code;
        f.DESCRIPCION = name;
    });
}

// A purchase order of company "01".
struct OrderRow {
    std::string cns, nro, supplier;
    int32_t issued = 0;
    std::string warehouse = "01";
};

inline void insertOrder(host::Session &s, const OrderRow &o, const std::function<void(host::OCPRecord &)> &more = {})
{
    insertRecord(s.rec.OCP, s.Access.OCP, [&](host::OCPRecord &r) {
        r.CNSOCP = o.cns;
        r.COMPANIA = "01";
        r.BODEGA = o.warehouse;
        r.NRO_OC = o.nro;
        r.IDTERCERO = o.supplier;
        r.F_EMISION = o.issued;
    }, more);
}

struct OrderLineRow {
    std::string order, line, article;
};

inline void insertOrderLine(host::Session &s, const OrderLineRow &l,
                            const std::function<void(host::OCPIRecord &)> &more = {})
{
    insertRecord(s.rec.OCPI, s.Access.OCPI, [&](host::OCPIRecord &r) {
        r.CNSOCP = l.order;
        r.ITEM_OC = l.line;
        r.ARTICULO = l.article;
    }, more);
}

} // namespace testsupport
