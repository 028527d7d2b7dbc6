/*
 * Fills a database with a generated purchasing data set whose size follows the requested number of
 * quotations. Suppliers, buyers and articles are written first and kept in memory, because the
 * requisitions and quotations drawn afterwards refer to their codes, units and prices. Each
 * requisition is then quoted by up to two suppliers, which copy its items. All random choices come
 * from one seeded generator, so the order of the draws is part of the result. The rows go through
 * one writer inside one transaction, which is committed only after the counters are written and
 * the writer is flushed.
 */
#include "host/demo/DemoData.h"

#include "host/demo/Catalogues.h"
#include "host/demo/RowWriter.h"
#include "host/dictionary/Records.h"
#include "platform/date/Date.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace host::demo {

namespace {

// Pads with zeros on the left but never cuts: digits(42, 8) gives "00000042", while digits(123456,
// 5) keeps all six digits.
std::string digits(long long n, int width)
{
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", width, n);
    return b;
}

const char *const kFirms[] = {"Comercializadora", "Distribuidora", "Suministros", "Importadora", "Industrias",
                              "Almacén",          "Ferretería",    "Papelería",   "Insumos",     "Proveedora"};
const char *const kPlaces[] = {"Andina",  "del Caribe", "del Pacífico", "Central", "Nacional",  "del Llano",
                               "Santander", "Boyacá",   "del Huila",    "Caldas",  "del Tolima", "Antioquia",
                               "del Sur", "Bolívar",    "Nariño",       "Risaralda"};
const char *const kCities[] = {"Bogotá", "Medellín", "Cali", "Barranquilla", "Bucaramanga", "Pereira", "Cartagena"};
const char *const kThings[] = {"Tornillo", "Arandela", "Guante", "Cable", "Filtro", "Rodamiento", "Pintura",
                               "Resma",    "Carpeta",  "Bombillo", "Tubo", "Válvula", "Manguera", "Correa",
                               "Empaque",  "Cinta",    "Broca",  "Disco", "Casco",   "Overol"};
const char *const kKinds[] = {"estándar", "industrial", "reforzado", "de alta resistencia", "económico",
                              "galvanizado", "de precisión", "para exteriores"};
const char *const kUnits[] = {"UND", "CJA", "PAQ", "KG", "GL", "LT", "MT", "ROL", "PAR", "BOL"};
const char *const kVias[] = {"TER", "AER", "MAR", "FLU", "MUL"};
const char *const kPayments[] = {"CONTADO", "CR30", "CR60", "CR90", "ANT50"};
const char *const kCostCodes[] = {"FLETE-NACIONAL", "SEGURO-TRANSPORTE", "EMBALAJE", "ACARREO-LOCAL",
                                  "DESCUENTO-COMERCIAL"};

// Largest number among the texts of a column, 0 when none.
long long maxNumber(db::Connection &db, const std::string &sql)
{
    long long best = 0;
    if (std::unique_ptr<db::Cursor> c = db.query(sql))
        while (c->next()) {
            const std::string t = c->text(0);
            char *end = nullptr;
            // The column is text, so the numbers are compared here by value; as text "9" would
            // rank above "10". A text with anything after its digits leaves end short of the
            // terminator and is skipped. An empty text counts as 0 and changes nothing.
            long long v = std::strtoll(t.c_str(), &end, 10);
            if (end && *end == '\0')
                best = std::max(best, v);
        }
    return best;
}

} // namespace

bool loadScaled(db::Connection &db, const ScaleOptions &options, bool withCatalogues, std::string *error,
                const ModuleRows &module)
{
    // Returns false so that a caller can report and leave in one statement; a null error pointer
    // just drops the message.
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    if (options.quotations < 1)
        return fail("el número de cotizaciones debe ser positivo");
    if (withCatalogues) {
        std::string why;
        // An empty reason means the check worked and found data; otherwise the reason itself is
        // reported.
        if (!isEmpty(db, &why))
            return fail(why.empty() ? "la base de datos ya tiene datos" : why);
    }
    auto say = [&](const std::string &line) {
        if (options.progress)
            options.progress(line);
    };

    // Both numbers must be read before any row is written. A highest stored number of 120 starts
    // the load at 121, and an empty table starts it at 1.
    const long long firstQuotation = maxNumber(db, "SELECT NRO_CTZ FROM CTZ") + 1;
    const long long firstRequisition = maxNumber(db, "SELECT NRO_RQU FROM RQU") + 1;

    // A load this size spills SQLite's default page cache many times over;
    // a larger one for this connection keeps the indexes in memory.
    if (db.engine() == db::Engine::Sqlite)
        db.exec("PRAGMA cache_size = -262144");
    db::Transaction tx(db, 10000);
    if (!tx.active())
        return fail(db.error().message);
    RowWriter w(db);
    // The same seed and options repeat the same draws. Adding, removing or reordering a call of
    // pick or chance shifts every value drawn after it.
    std::mt19937 rng(options.seed);
    // Gives 0 to n - 1, so n must be at least 1. The plain remainder keeps the result the same
    // with each standard library, which uniform_int_distribution does not promise.
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    auto chance = [&](int percent) { return pick(100) < percent; };

    const char *company = kCompany;
    const char *wh = kWarehouse;
    if (withCatalogues) {
        const char *const warehouses[] = {kWarehouse};
        writeCatalogues(w, warehouses, 1, module);
    }

    // 1000 quotations give 100 suppliers and 50 articles; 10000 give the upper limits, 300 and
    // 500. The lower limit also matters below: choosing a second supplier needs at least two.
    const int suppliers = std::clamp(options.quotations / 10, 20, 300);
    const int buyers = 8;
    const int articles = std::clamp(options.quotations / 20, 50, 500);
    say("Generando " + std::to_string(suppliers) + " proveedores, " + std::to_string(articles) + " artículos y " +
        std::to_string(options.quotations) + " cotizaciones");

    std::vector<std::string> supplierCode(suppliers);
    PRORecord p;
    for (int s = 0; s < suppliers; ++s) {
        p.clear();
        supplierCode[s] = "7" + digits(s + 1, 8);
        p.IDTERCERO = supplierCode[s];
        // Firm and place together repeat after 160 suppliers, so the running number is what keeps
        // the names distinct.
        p.RAZONSOCIAL = std::string(kFirms[s % 10]) + " " + kPlaces[(s / 10) % 16] + " " + std::to_string(s + 1) +
                        " S.A.S.";
        p.NIT = supplierCode[s] + "-" + std::to_string(s % 10);
        p.DIRECCION = "Calle " + std::to_string(10 + s % 90) + " # " + std::to_string(1 + s % 70) + "-" +
                      std::to_string(10 + s % 80);
        p.TELEFONOS = "601 " + digits(3000000 + s * 7, 7);
        p.CIUDAD = kCities[s % 7];
        p.CONTACTO = "Asesor comercial " + std::to_string(s + 1);
        p.E_MAIL = "ventas" + std::to_string(s + 1) + "@proveedor.com.co";
        w.write(p);
    }
    std::vector<std::string> buyerCode(buyers);
    FUNRecord f;
    for (int b = 0; b < buyers; ++b) {
        f.clear();
        buyerCode[b] = "B" + std::to_string(b + 1);
        f.IDFUNCIONARIO = buyerCode[b];
        f.NOMBRE = "Comprador " + std::to_string(b + 1);
        f.CATEGORIA = "Comprador";
        f.COMPANIA = company;
        w.write(f);
    }
    // Kept in memory so that requisition and quotation items repeat exactly what the article row
    // says, without reading it back.
    struct Art {
        std::string code, unit, description;
        double price;
    };
    std::vector<Art> arts(articles);
    ARTRecord a;
    for (int i = 0; i < articles; ++i) {
        Art &x = arts[i];
        x.code = "BM" + digits(i + 1, 5);
        x.unit = kUnits[i % 10];
        x.description = std::string(kThings[i % 20]) + " " + kKinds[(i / 20) % 8] + " referencia " + std::to_string(i + 1);
        // Prices run from 1000 to 125500 in steps of 500. 7919 shares no factor with 250, so 250
        // articles in a row get different prices: i = 1 leaves 169 and costs 85500, i = 2 leaves
        // 88 and costs 45000.
        x.price = 1000 + double((i * 7919) % 250) * 500;
        a.clear();
        a.COMPANIA = company;
        a.BODEGA = wh;
        a.ARTICULO = x.code;
        a.UNIDAD = x.unit;
        a.DESCRIPCION = x.description;
        w.write(a);
    }

    // Cost lines of quotations that the order generation may merge into one
    // order (same supplier, buyer, via and type) are numbered on from each
    // other, so their order cost lines never collide.
    std::unordered_map<std::string, int> costLines;

    const int32_t jan2 = date::fromYmd(2025, 1, 2);
    RQURecord rh;
    RQUIRecord ri;
    CTZRecord h;
    CTZIRecord it;
    CTZCRecord cl;
    long long quotation = firstQuotation, requisition = firstRequisition;
    int made = 0, items = 0;
    // The minimum of 1 keeps the remainder in the progress test from dividing by zero when fewer
    // than 10 quotations are asked for.
    const int step = std::max(1, options.quotations / 10);
    while (made < options.quotations) {
        // One requisition, quoted by two suppliers (one when a single
        // quotation is still to be made).
        const int count = 5 + pick(11);
        // The offset is 0 to 329 days, so requisitions fall between 2 January and 27 November
        // 2025. The other dates are counted from this day.
        const int32_t day = jan2 + pick(330);
        const std::string rqKey = "RQB" + std::string(company) + wh + digits(requisition, 8);
        const char *type = chance(15) ? "S" : "C";
        rh.clear();
        rh.CNSRQU = rqKey;
        rh.COMPANIA = company;
        rh.BODEGA = wh;
        rh.NRO_RQU = digits(requisition, 8);
        rh.F_RQU = day;
        rh.SOLICITANTE = buyerCode[pick(buyers)];
        rh.TIPO_REQ = type;
        rh.STATUS = "A";
        w.write(rh);
        std::vector<int> reqArticles(count);
        std::vector<double> reqQty(count);
        for (int k = 0; k < count; ++k) {
            // The same article may be drawn twice for one requisition; the item number tells the
            // lines apart.
            reqArticles[k] = pick(articles);
            reqQty[k] = 1 + pick(200);
            const Art &x = arts[reqArticles[k]];
            ri.clear();
            ri.CNSRQU = rqKey;
            ri.ITEM_RQU = digits(k + 1, 4);
            ri.UPG = "01";
            ri.COMPANIA = company;
            ri.BODEGA = wh;
            ri.ARTICULO = x.code;
            ri.DESCRIPCION = x.description;
            ri.UNDCIAL = x.unit;
            ri.Q_REQUERIDA = reqQty[k];
            ri.Q_APROBADA = reqQty[k];
            ri.F_REQUERIDA = day + 30;
            ri.STATUS = "A";
            ri.AREA = k % 2 ? "OPE" : "ADM";
            ri.DPTO = "DEPTO" + std::to_string(1 + k % 6);
            ri.CCOSTO = std::to_string(1010 + 10 * (k % 8));
            ri.SECCION = "GENERAL";
            ri.SUCURSAL = "BOG";
            ri.UBICACION = "BOD01";
            ri.GRUPO = x.code.substr(0, 4);
            ri.DIVISION = "DISTRIBUCION";
            ri.SUBDIVISION = "CENTRO";
            w.write(ri);
        }
        ++requisition;

        const int first = pick(suppliers);
        for (int copy = 0; copy < 2 && made < options.quotations; ++copy, ++made, ++quotation) {
            // The second supplier lies 1 to suppliers - 1 places after the first, wrapping round,
            // so it is never the same one. With 20 suppliers, first = 18 and a draw of 5, the sum
            // 24 wraps to 4.
            const int supplier = copy == 0 ? first : (first + 1 + pick(suppliers - 1)) % suppliers;
            const int roll = pick(100);
            // Out of 100 rolls, 8 give blank, 8 give "1", 10 give "2", 14 give "3" and 60 give
            // "4".
            const char *status = roll < 8 ? "" : roll < 16 ? "1" : roll < 26 ? "2" : roll < 40 ? "3" : "4";
            // The copy makes the comparisons below compare text; on the bare pointers they would
            // compare addresses. Blank sorts before "1", so st >= "2" holds for "2", "3" and "4"
            // only.
            const std::string st = status;
            const char *buyer = buyerCode[pick(buyers)].c_str();
            const char *via = kVias[pick(5)];
            const char *payment = kPayments[pick(5)];
            h.clear();
            h.NRO_CTZ = digits(quotation, 8);
            h.CNSCTZ = "CTZB" + std::string(company) + wh + digits(quotation, 8);
            h.COMPANIA = company;
            h.BODEGA = wh;
            h.IDTERCERO = supplierCode[supplier];
            h.VIA = via;
            h.COMPRADOR = buyer;
            h.F_EMISION = day + 2;
            h.F_CIERRE = day + 12;
            h.H_CIERRE = date::timeFromHms(17, 0, 0);
            h.F_RESPUESTA = st >= "2" ? day + 7 : 0;
            h.F_VALIDEZ = st >= "2" ? day + 37 : 0;
            h.F_IMPRESION = st >= "1" ? day + 2 : 0;
            h.FORMAPAGO = payment;
            // Only the CR30, CR60 and CR90 forms match; CONTADO fails on its second letter. The
            // two rates below depend on this value, so it must be set first.
            h.DIAS_DSCTO = payment[0] == 'C' && payment[1] == 'R' ? 10 : 0;
            h.TASA_MORA = h.DIAS_DSCTO ? 1.8 : 0;
            h.PORC_DSCTO = h.DIAS_DSCTO ? 2.0 : 0;
            h.STATUS = status;
            h.TIPO_REQ = type;
            h.USUARIO = kUser;
            h.PRIORIDAD = "N";
            w.write(h);

            // Each supplier has a fixed price level from 0.90 to 1.14 of the article's price.
            // Supplier index 12 has 1.02, so an article of 45000 is offered at 45900.
            const double factor = 0.9 + 0.01 * (supplier % 25);
            for (int k = 0; k < count; ++k) {
                const Art &x = arts[reqArticles[k]];
                // About one item in ten of a "4" quotation gets "3" instead. For other statuses
                // chance is not called, so no number is drawn.
                std::string flag = st == "4" && chance(10) ? "3" : st;
                it.clear();
                it.CNSCTZ = h.CNSCTZ;
                it.ITEM_CTZ = digits(k + 1, 4);
                it.CNSRQU = rqKey;
                // Requisition and quotation items are numbered alike from the same k, which is
                // what makes this reference hit the right line.
                it.ITEM_RQU = digits(k + 1, 4);
                it.COMPANIA = company;
                it.BODEGA = wh;
                it.ARTICULO = x.code;
                it.DESCRIPCION = x.description;
                it.UNDCIAL = x.unit;
                it.Q_COTIZ = reqQty[k];
                it.ADJUDICADO = flag;
                // Below "2" the offer fields stay as clear() left them.
                if (st >= "2") {
                    it.Q_OFRECIDA = reqQty[k];
                    it.UND_OFR = x.unit;
                    it.PCIO_UNT_OFR = std::round(x.price * factor);
                    it.MONEDA_OFR = "COP";
                    it.DIAS_ENTR = 3 + supplier % 20;
                    it.KG_NETOS = reqQty[k];
                    it.KG_BRUTOS = reqQty[k] + 1;
                    // Packages hold 20 units and a part package counts as one: 41 units make 3.
                    it.N_BULTOS = std::ceil(reqQty[k] / 20);
                    it.PORC_IVA = 19;
                }
                w.write(it);
                ++items;
            }

            if (st >= "2" && chance(60)) {
                int &next = costLines[supplierCode[supplier] + "|" + buyer + "|" + via + "|" + type];
                const int lines = 1 + pick(2);
                for (int c = 0; c < lines && next < 9999; ++c) {
                    const char *code = kCostCodes[pick(5)];
                    cl.clear();
                    cl.CNSCTZ = h.CNSCTZ;
                    cl.ITEM_CTZC = digits(++next, 4);
                    cl.IMPUTACION = code;
                    cl.COSTO = 10000 + 1000 * pick(100);
                    cl.CLASE = "C";
                    // DESCUENTO-COMERCIAL is the only code that starts with D, so discounts are
                    // credits and the other costs debits. A new code starting with D would become
                    // a credit too.
                    cl.DBCR = code[0] == 'D' ? "CR" : "DB";
                    w.write(cl);
                }
            }
            if ((made + 1) % step == 0)
                say(std::to_string(made + 1) + " cotizaciones, " + std::to_string(items) + " items");
        }
        // Checked once per requisition, so a failed write does not let the remaining quotations be
        // generated.
        if (!w.ok())
            break;
    }

    // Both variables hold the next free number here, hence the minus 1: a load of 100 quotations
    // from number 1 ends with 101 and passes 100.
    writeCounters(w, quotation - 1, 0, requisition - 1, 0);
    if (!w.flush())
        return fail(w.error());
    say("Confirmando " + std::to_string(w.rows()) + " filas");
    if (!tx.commit())
        return fail(db.error().message);
    return true;
}

} // namespace host::demo
