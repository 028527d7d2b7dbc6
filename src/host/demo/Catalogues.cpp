/*
 * Fills the catalogue tables that requisitions, quotations and orders refer to, and sets the
 * numbering counters. writeCatalogues() goes table by table: it fills a record, hands it to the
 * RowWriter and clears it for the next row. Most rows go through writeMissing(), so those already
 * there stay as they are; system variables are matched by name in this code instead.
 * writeCounters() belongs at the end of a load, once the last numbers used are known, and
 * loadDemo() calls the two in that order inside its transaction.
 */
#include "host/demo/Catalogues.h"

#include "host/demo/DemoData.h"
#include "host/dictionary/Records.h"
#include "platform/date/Date.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <set>

#include <string>
#include <tuple>
#include <utility>

namespace host::demo {

void writeCatalogues(RowWriter &w, const char *const *warehouses, int warehouseCount, const ModuleRows &module)
{
    MNDRecord m;
    for (auto [code, name, symbol] : {std::tuple{"COP", "Peso colombiano", "$"},
                                      std::tuple{"USD", "Dólar estadounidense", "US$"},
                                      std::tuple{"EUR", "Euro", "€"}}) {
        // One record serves the whole loop, so it is cleared first; otherwise a field that a row
        // does not set would keep the value of the row before. The loops below follow the same
        // pattern.
        m.clear();
        m.MONEDA = code;
        m.DESCRIPCION = name;
        m.SIMBOLO = symbol;
        w.writeMissing(m);
    }

    // Rates to the company's currency (COP): the dollar and the euro over
    // two dates of the demo's November, so that its dollar quotations take
    // one rate or the other.
    TRAVO_TASARecord r;
    // The dollar quotations of loadDemo() are issued on 14 and 26 November, one on each side of
    // the second date. The prices there are computed without these rates.
    for (auto [code, from, rate] : {std::tuple{"USD", date::fromYmd(2025, 11, 1), 3950.0},
                                    std::tuple{"USD", date::fromYmd(2025, 11, 20), 3890.5},
                                    std::tuple{"EUR", date::fromYmd(2025, 11, 1), 4580.0},
                                    std::tuple{"EUR", date::fromYmd(2025, 11, 20), 4512.25}}) {
        r.clear();
        r.MONEDA = code;
        r.DESDE = from;
        r.TASA = rate;
        w.writeMissing(r);
    }

    VIARecord v;
    for (auto [code, name] : {std::pair{"TER", "Terrestre"}, std::pair{"AER", "Aéreo"},
                              std::pair{"MAR", "Marítimo"}, std::pair{"FLU", "Fluvial"},
                              std::pair{"MUL", "Multimodal"}}) {
        v.clear();
        v.VIA = code;
        v.DESCRIPCION = name;
        w.writeMissing(v);
    }

    FPFRecord f;
    // The days here are repeated in paymentDays() of the demo data, which answers 30, 60 or 90 for
    // the CR codes and 0 for the rest. Change both together.
    for (auto [code, name, days] : {std::tuple{"CONTADO", "Contado", 0}, std::tuple{"CR30", "Crédito 30 días", 30},
                                    std::tuple{"CR60", "Crédito 60 días", 60}, std::tuple{"CR90", "Crédito 90 días", 90},
                                    std::tuple{"ANT50", "Anticipo del 50%", 0}}) {
        f.clear();
        f.FORMAPAGO = code;
        f.DESCRIPCION = name;
        f.TIPO = "P";
        f.DIAS = days;
        w.writeMissing(f);
    }

    PLTRecord p;
    // The purchasing parameters written further down name these two codes as the formats of
    // quotations and orders.
    for (auto [code, name] : {std::pair{"COTSTD", "Solicitud de cotización estándar"},
                              std::pair{"OCPSTD", "Orden de compra estándar"}}) {
        p.clear();
        p.PLANTILLA = code;
        p.TIPO = "Documento";
        p.DESCRIPCION = name;
        w.writeMissing(p);
    }

    TRFRecord t;
    for (auto [code, name, pct] : {std::tuple{"4820100000", "Cuadernos y libretas de papel", 10.0},
                                   std::tuple{"8471300000", "Computadores portátiles", 0.0},
                                   std::tuple{"3403190000", "Preparaciones lubricantes", 5.0}}) {
        t.clear();
        t.ARANCEL = code;
        t.DESCRIPCION = name;
        t.PORCENTAJE = pct;
        w.writeMissing(t);
    }

    static const std::pair<const char *, const char *> units[] = {
        {"UND", "Unidad"},    {"CJA", "Caja"},   {"PAQ", "Paquete"},  {"KG", "Kilogramo"},
        {"GL", "Galón"},      {"LT", "Litro"},   {"MT", "Metro"},     {"ROL", "Rollo"},
        {"RES", "Resma"},     {"PAR", "Par"},    {"BOL", "Bolsa"},    {"DOC", "Docena"},
        {"TAM", "Tambor"},
    };
    // Conversions from the unit an article is kept in to the unit it may
    // be bought in: the factor is how many of the first make one of the
    // second (a box holds 12 units), as a price per second unit divided by
    // it gives the price per first unit.
    static const std::tuple<const char *, const char *, double> conversions[] = {
        {"UND", "CJA", 12},       {"CJA", "UND", 1.0 / 12}, {"UND", "DOC", 12},     {"DOC", "UND", 1.0 / 12},
        {"UND", "PAQ", 100},      {"PAQ", "UND", 1.0 / 100}, {"RES", "CJA", 10},    {"CJA", "RES", 1.0 / 10},
        {"LT", "GL", 3.785},      {"GL", "LT", 1 / 3.785},  {"GL", "TAM", 55},      {"TAM", "GL", 1.0 / 55},
        {"MT", "ROL", 100},       {"ROL", "MT", 1.0 / 100}, {"PAR", "CJA", 12},
    };
    // Units and conversions carry the warehouse, so the full set is written once for each one. The
    // unit codes have to cover those of the demo's articles and of the conversions.
    for (int i = 0; i < warehouseCount; ++i) {
        UNIRecord u;
        for (auto [code, name] : units) {
            u.clear();
            u.COMPANIA = kCompany;
            u.BODEGA = warehouses[i];
            u.UNIDAD = code;
            u.DESCRIPCION = name;
            w.writeMissing(u);
        }
        UNCRecord c;
        // Each direction is a row of its own. From GL to TAM the factor is 55, so a drum at
        // 3150000 comes to about 57273 per gallon; the row from TAM to GL holds 1/55.
        for (auto [from, to, factor] : conversions) {
            c.clear();
            c.COMPANIA = kCompany;
            c.BODEGA = warehouses[i];
            c.UNIDAD_DE = from;
            c.UNIDAD_A = to;
            c.FACTOR = factor;
            w.writeMissing(c);
        }
    }

    IPFRecord ip;
    // The demo's cost lines use these codes and repeat DBCR: DB for the charges, CR for the
    // discount. A code renamed here has to be renamed in quotations() too.
    for (auto [code, name, dbcr] : {
             std::tuple{"FLETE-NACIONAL", "Fletes de transporte nacional", "DB"},
             std::tuple{"SEGURO-TRANSPORTE", "Seguro de la mercancía en tránsito", "DB"},
             std::tuple{"EMBALAJE", "Embalaje y empaque especial", "DB"},
             std::tuple{"DESCUENTO-COMERCIAL", "Descuento comercial del proveedor", "CR"},
             std::tuple{"GASTOS-NACIONALIZACION-IMPORTA", "Gastos de nacionalización de importaciones", "DB"},
             std::tuple{"ACARREO-LOCAL", "Acarreo y descargue en bodega", "DB"},
         }) {
        ip.clear();
        ip.COMPANIA = kCompany;
        ip.IMPUTACION = code;
        ip.DESCRIPCION = name;
        ip.DBCR = dbcr;
        w.writeMissing(ip);
    }

    VCORecord vc;
    vc.COMPANIA = kCompany;
    vc.FORMATO_CTZ = "COTSTD";
    vc.FORMATO_OCP = "OCPSTD";
    w.writeMissing(vc);

    // System variables go by name: the ones there already (init's
    // "Rpt:Logo", those a first read created) are kept, the others take
    // numbers after the highest there.
    std::set<std::string> variables;
    int32_t cns = 0;
    // Sent before the query, so that rows the writer may still hold are in the database when VSV
    // is read.
    w.flush();
    if (std::unique_ptr<db::Cursor> c = w.connection().query("SELECT IDVARIABLE, CNSVSV FROM VSV")) {
        while (c->next()) {
            // Names are compared clipped and in upper case, so "RPT:LOGO" in the table and
            // "Rpt:Logo" here are the same variable. The highest number is collected in the same
            // pass; an empty table leaves it at 0.
            variables.insert(text::upper(text::clip(c->text(0))));
            cns = std::max(cns, int32_t(c->integer(1)));
        }
    }
    VSVRecord s;
    std::vector<ModuleRows::Variable> wanted = {
        {"Rpt:Logo", 1, "Logo de los reportes", "Alfanumerica", "logo_distribuidora.png"}};
    wanted.insert(wanted.end(), module.variables.begin(), module.variables.end());
    for (const ModuleRows::Variable &v : wanted) {
        // insert() fails for a name in the table and also for one repeated within wanted, so the
        // first entry of a name wins and "Rpt:Logo" goes before the module's own.
        if (!variables.insert(text::upper(v.name)).second)
            continue;
        s.clear();
        s.CHG = v.flag;
        s.IDVARIABLE = v.name;
        s.DESCRIPCION = v.description;
        s.TP_VARIABLE = v.type;
        s.DATO = v.value;
        s.DATO_DF = v.value;
        // Raised only for variables really added: with 7 as the highest number there, the first
        // new one gets 8 and a skipped one leaves no gap.
        s.CNSVSV = ++cns;
        w.write(s);
    }

    GCSSRecord g;
    for (auto [prefix, name] : {std::pair{"CTZ", "Cotizaciones"}, std::pair{"OCP", "Órdenes de compra"},
                                std::pair{"RQU", "Requisiciones"}, std::pair{"RMR", "Recibos de mercancía"}}) {
        g.clear();
        g.PREFIJO = prefix;
        g.DESCRIPCION = name;
        w.writeMissing(g);
    }

    ZGRPRecord gr;
    for (auto [code, name] : {std::pair{"ADM", "Administradores"}, std::pair{"CMP", "Compradores"}}) {
        gr.clear();
        gr.GRUPO = code;
        gr.DESCRIPCION = name;
        w.writeMissing(gr);
    }
    // The sign-on places: the company, its warehouses and its site.
    ZCIARecord cia;
    cia.COMPANIA = kCompany;
    cia.NOMBRE = kCompanyName;
    w.writeMissing(cia);
    ZBODRecord bod;
    for (int i = 0; i < warehouseCount; ++i) {
        bod.clear();
        bod.COMPANIA = kCompany;
        bod.BODEGA = warehouses[i];
        // The first warehouse of the caller's list is named as the main one, so the order of the
        // list matters.
        bod.NOMBRE = std::string(i == 0 ? "Bodega principal " : "Bodega ") + warehouses[i];
        w.writeMissing(bod);
    }
    ZSEDRecord sed;
    sed.COMPANIA = kCompany;
    sed.IDSEDE = kSite;
    sed.NOMBRE = "Sede principal";
    w.writeMissing(sed);

    ZUSRRecord u;
    u.USUARIO = kUser;
    u.NOMBRE = "Administrador del sistema";
    u.GRUPO = "ADM";
    u.ADMIN = 1;
    u.ACTIVO = 1;
    w.writeMissing(u);
    // Needed between the two users, as the record still holds the administrator's values.
    u.clear();
    u.USUARIO = "COMPRAS";
    u.NOMBRE = "Ana María Restrepo";
    u.GRUPO = "CMP";
    u.ADMIN = 0;
    u.ACTIVO = 1;
    w.writeMissing(u);
    // The buyers' group runs every procedure of the module.
    ZPRCRecord pr;
    // One row of rights for each procedure, given to group CMP only. An empty list writes none.
    for (const std::string &proc : module.procedures) {
        pr.clear();
        pr.APLICACION = kApplication;
        pr.PROCESO = proc;
        pr.GRUPO = "CMP";
        pr.EJECUTAR = 1;
        pr.A_ADI = 1;
        pr.A_MOD = 1;
        pr.A_BOR = 1;
        pr.A_VERONLY = 0;
        w.writeMissing(pr);
    }
}

void writeCounters(RowWriter &w, long long lastQuotation, long long lastOrder, long long lastRequisition,
                   long long lastReceipt)
{
    GCSPRecord c;
    for (auto [prefix, last] : {std::pair{"CTZ", lastQuotation}, std::pair{"OCP", lastOrder},
                                std::pair{"RQU", lastRequisition}, std::pair{"RMR", lastReceipt}}) {
        c.clear();
        c.PREFIJO = prefix;
        c.SERIE = "1";
        // ULTIMO is the last number used, not the next one. LONGITUD 8 agrees with the width of
        // eightDigits() in the demo data.
        c.ULTIMO = int32_t(last);
        c.HASTA = 0;
        c.LONGITUD = 8;
        // A counter there already (init's) is kept and moved past the data set's numbers.
        if (!w.writeMissing(c))
            w.send("UPDATE GCSP SET ULTIMO = ? WHERE PREFIJO = ? AND SERIE = '1' AND ULTIMO < ?",
                   {int64_t(last), std::string(prefix), int64_t(last)});
    }
}

} // namespace host::demo
