/*
 * Builds a small purchasing data set with fixed content: suppliers, articles, requisitions,
 * quotations at several stages, and the orders and receipts that follow from them. The tables at
 * the top refer to each other by array position, and loadDemo() turns those positions into keys
 * and numbers as it writes. It refuses a database that already holds purchasing rows, then writes
 * catalogues, masters, requisitions, quotations with their orders, past purchases and counters in
 * one transaction. Dates, prices and quantities are computed from the requisition, the supplier's
 * position and the status, so repeated loads give the same purchasing rows.
 */
#include "host/demo/DemoData.h"

#include "host/demo/Catalogues.h"
#include "host/demo/RowWriter.h"
#include "host/dictionary/Records.h"
#include "platform/date/Date.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace host::demo {

namespace {

struct Supplier {
    const char *code, *name, *nit, *address, *phones, *city, *contact, *email;
};

// Quotations and past purchases name a supplier by its position here. The position also enters the
// price factor, the delivery days and the short offers of loadDemo(), so add new suppliers at the
// end: moving one changes who quotes and at what price.
const Supplier kSuppliers[] = {
    {"860001234", "Papelería Nacional S.A.", "860001234-5", "Calle 13 # 45-20", "601 3456789", "Bogotá",
     "Marta Lucía Pardo", "ventas@papelerianacional.com.co"},
    {"890900456", "Ferretería El Tornillo Ltda.", "890900456-1", "Carrera 52 # 30-15", "604 2345678", "Medellín",
     "Jorge Iván Zapata", "pedidos@eltornillo.com.co"},
    {"800123987", "Suministros Industriales del Valle S.A.S.", "800123987-2", "Avenida 3N # 25-40",
     "602 6601234", "Cali", "Claudia Patricia Vélez", "comercial@sivalle.com.co"},
    {"830045678", "Eléctricos de la Costa Ltda.", "830045678-9", "Vía 40 # 71-120", "605 3567890",
     "Barranquilla", "Rafael Enrique Manotas", "ventas@electricoscosta.com"},
    {"900234561", "Aseo Total Distribuciones S.A.S.", "900234561-7", "Calle 80 # 68-30", "601 4445566",
     "Bogotá", "Sandra Milena Rojas", "aseototal@aseototal.com.co"},
    {"811034567", "Empaques Plásticos del Norte Ltda.", "811034567-3", "Autopista Norte Km 3", "604 4448899",
     "Bello", "Luis Fernando Arango", "ventas@empaquesnorte.com"},
    {"900345672", "Tecnología y Cómputo Bogotá S.A.S.", "900345672-4", "Carrera 15 # 93-47", "601 6123456",
     "Bogotá", "Andrés Felipe Castro", "cotizaciones@tecnocomputo.co"},
    {"860567890", "Importadora Pacífico S.A.", "860567890-6", "Zona Franca Bodega 12", "602 2412345",
     "Buenaventura", "Diana Carolina Mosquera", "importaciones@impacifico.com"},
    {"890300789", "Aceros y Perfiles de Antioquia S.A.", "890300789-0", "Calle 10 Sur # 50-60", "604 3612233",
     "Itagüí", "Hernán Darío Ospina", "ventas@acerosantioquia.com"},
    {"800456123", "Seguridad Industrial Andina S.A.S.", "800456123-8", "Carrera 30 # 17-05", "601 3701122",
     "Bogotá", "Paola Andrea Méndez", "ventas@segandina.com.co"},
    {"901234567", "Comercializadora Santa Fe Ltda.", "901234567-1", "Calle 26 # 69-76", "601 7429900",
     "Bogotá", "Germán Alonso Díaz", "comercial@csantafe.com.co"},
    {"890100321", "Lubricantes y Filtros de Colombia S.A.", "890100321-5", "Vía al Mar Km 5", "605 3789012",
     "Cartagena", "Yolanda Esther Pérez", "ventas@lubrifiltros.com.co"},
};

struct Article {
    const char *code, *unit, *description;
    // The base that quoted and past prices are derived from by a factor; it is not written to the
    // article's own row.
    double price;   // COP
};

// Requisitions and past purchases name an article by its position: 0 to 7 are PAP, 13 to 18 FER,
// 37 to 39 EMP. The start of the code is also used as group and subgroup: PAP001 gives PAP and
// PAP0.
const Article kArticles[] = {
    {"PAP001", "RES", "Papel bond carta 75 g, resma de 500 hojas", 14500},
    {"PAP002", "RES", "Papel bond oficio 75 g, resma de 500 hojas", 16800},
    {"PAP003", "CJA", "Bolígrafo negro punta media, caja x 12", 9800},
    {"PAP004", "UND", "Carpeta colgante tamaño oficio", 1900},
    {"PAP005", "UND", "Cuaderno argollado 100 hojas cuadriculado", 6200},
    {"PAP006", "CJA", "Grapas estándar 26/6, caja x 5000", 3400},
    {"PAP007", "UND", "Marcador borrable para tablero", 2800},
    {"PAP008", "PAQ", "Sobre de manila tamaño carta, paquete x 100", 21000},
    {"ASE001", "GL", "Detergente líquido multiusos", 18900},
    {"ASE002", "GL", "Hipoclorito de sodio al 5%", 9500},
    {"ASE003", "ROL", "Toalla de papel para manos, rollo x 250 m", 32000},
    {"ASE004", "PAQ", "Bolsa negra para basura 90x110, paquete x 10", 7800},
    {"ASE005", "UND", "Trapero de algodón con palo", 14200},
    {"FER001", "CJA", "Tornillo autoperforante 8x1\", caja x 100", 12600},
    {"FER002", "UND", "Llave de tubo 14\"", 58000},
    {"FER003", "UND", "Taladro percutor 1/2\" 750 W", 289000},
    {"FER004", "MT", "Cable de acero galvanizado 1/4\"", 4300},
    {"FER005", "GL", "Pintura anticorrosiva gris", 72000},
    {"FER006", "UND", "Candado de seguridad 50 mm", 23500},
    {"ELE001", "ROL", "Cable eléctrico THHN 12 AWG, rollo x 100 m", 215000},
    {"ELE002", "UND", "Bombillo LED 12 W luz blanca", 8900},
    {"ELE003", "UND", "Interruptor termomagnético 2x30 A", 64000},
    {"ELE004", "UND", "Tomacorriente doble con polo a tierra", 7600},
    {"ELE005", "UND", "Reflector LED 100 W para exteriores", 118000},
    {"SEG001", "PAR", "Guantes de nitrilo industriales, talla L", 6800},
    {"SEG002", "UND", "Casco de seguridad con suspensión", 27500},
    {"SEG003", "PAR", "Botas de seguridad con puntera de acero", 145000},
    {"SEG004", "UND", "Gafas de seguridad lente claro", 9200},
    {"SEG005", "UND", "Chaleco reflectivo naranja", 15800},
    {"COM001", "UND", "Computador portátil 14\" 16 GB RAM, 512 GB SSD", 3250000},
    {"COM002", "UND", "Monitor LED 24\" Full HD", 690000},
    {"COM003", "UND", "Teclado y ratón inalámbricos", 98000},
    {"COM004", "UND", "Disco duro externo 2 TB", 345000},
    {"COM005", "CJA", "Tóner para impresora láser, caja x 2", 520000},
    {"LUB001", "GL", "Aceite hidráulico ISO 68", 64000},
    {"LUB002", "TAM", "Aceite de motor 15W-40, tambor x 55 galones", 3150000},
    {"LUB003", "UND", "Filtro de aceite para montacargas", 48500},
    {"EMP001", "ROL", "Película estirable para embalaje, rollo 18\"", 41000},
    {"EMP002", "UND", "Caja de cartón corrugado 40x30x30", 3600},
    {"EMP003", "ROL", "Cinta de empaque transparente 48 mm x 100 m", 5200},
};

struct Buyer {
    const char *code, *name, *email;
};
// Quotations hold these codes as plain text, and writePastPurchases() uses "LF", so a code changed
// here has to be changed there too.
const Buyer kBuyers[] = {
    {"AM", "Ana María Restrepo", "arestrepo@distriandina.com.co"},
    {"JC", "Juan Carlos Gómez", "jgomez@distriandina.com.co"},
    {"LF", "Luisa Fernanda Ortiz", "lortiz@distriandina.com.co"},
};

struct Requisition {
    const char *warehouse;
    int month, day;            // of 2025
    const char *type;          // "S": articles bought in another unit
    const char *requester;
    const char *area, *dpto, *ccosto, *branch;
    // The first number is a position in kArticles, the second a quantity in that article's own
    // unit: {13, 15} is 15 boxes of FER001.
    std::vector<std::pair<int, double>> items;   // article, quantity
    const char *notes;
};

const std::vector<Requisition> &requisitions()
{
    // The position plus one becomes the requisition's number, and quotations() refers to the
    // position. A row inserted in the middle shifts both, so new ones belong at the end.
    static const std::vector<Requisition> r = {
        {"01", 11, 3, "C", "SOL01", "ADM", "ADMINISTRACION", "1010", "BOG",
         {{0, 40}, {1, 20}, {2, 10}, {4, 60}}, "Papelería del primer trimestre"},
        {"01", 11, 5, "C", "SOL02", "ADM", "SERVICIOS GENERALES", "1020", "BOG",
         {{8, 30}, {9, 40}, {10, 24}}, "Elementos de aseo para las sedes"},
        {"01", 11, 10, "C", "SOL03", "OPE", "MANTENIMIENTO", "2010", "BOG",
         {{13, 15}, {14, 4}, {15, 2}, {16, 150}, {17, 12}}, "Herramienta y materiales de mantenimiento"},
        {"01", 11, 12, "C", "SOL03", "OPE", "MANTENIMIENTO", "2010", "BOG",
         {{19, 6}, {20, 200}, {21, 10}, {22, 80}}, "Adecuación eléctrica de la bodega 2"},
        {"01", 11, 18, "C", "SOL04", "OPE", "SEGURIDAD Y SALUD", "2030", "BOG",
         {{24, 300}, {25, 40}, {26, 40}, {27, 60}}, "Dotación de seguridad industrial"},
        {"01", 11, 20, "S", "SOL03", "OPE", "MANTENIMIENTO", "2010", "BOG",
         {{34, 20}, {35, 2}, {36, 12}}, "Lubricantes para la flota de montacargas"},
        {"01", 11, 24, "C", "SOL05", "ADM", "SISTEMAS", "1030", "BOG",
         {{29, 8}, {30, 8}, {31, 8}, {32, 4}}, "Renovación de equipos de cómputo"},
        {"01", 11, 26, "C", "SOL06", "LOG", "DESPACHOS", "3010", "BOG",
         {{37, 50}, {38, 2000}, {39, 300}}, "Material de empaque para despachos"},
        {"01", 11, 28, "C", "SOL02", "ADM", "SERVICIOS GENERALES", "1020", "BOG",
         {{11, 100}, {12, 20}}, "Reposición de aseo"},
        {"01", 12, 1, "C", "SOL01", "ADM", "ADMINISTRACION", "1010", "BOG",
         {{0, 30}, {3, 100}, {5, 10}, {6, 50}, {7, 10}}, "Papelería de archivo"},
        {"01", 12, 2, "C", "SOL04", "OPE", "SEGURIDAD Y SALUD", "2030", "BOG",
         {{28, 80}, {18, 30}}, "Señalización y control de acceso"},
        {"02", 11, 14, "C", "SOL07", "LOG", "BODEGA MEDELLIN", "3020", "MED",
         {{38, 1500}, {39, 200}, {37, 30}}, "Empaque para la bodega de Medellín"},
        {"02", 11, 21, "C", "SOL07", "LOG", "BODEGA MEDELLIN", "3020", "MED",
         {{13, 10}, {16, 80}, {18, 12}}, "Ferretería para estanterías"},
    };
    return r;
}

// A cost of a quotation. The amount is written as it stands, without conversion, also for
// quotations in USD.
struct Cost {
    const char *imputation;
    double amount;
    const char *dbcr;
};

// A quotation in short form, from which loadDemo() derives the rest. The status steers it: blank
// is not printed, "1" is printed, "2" and above is also answered, and "5" and "R" have an order as
// well. A row without a requisition must not have "5" or "R", because the order reads its
// requisition.
struct Quotation {
    int requisition;           // -1: none (a header without items)
    int supplier;
    const char *buyer, *via, *payment, *currency;
    const char *status;
    // The first character belongs to the first item: "22122" leaves the third item at "1" while
    // the others have "2". Items past the end of the string take the status's flag.
    const char *flags;         // one item flag a character ('.' = blank); empty: the status's flag for all
    std::vector<Cost> costs;
    int receipt = 0;           // orders: 0 none, 1 partial, 2 full
};

const std::vector<Quotation> &quotations()
{
    // The position plus one is the quotation's number. Orders are numbered in the sequence in
    // which rows with "5" or "R" appear, so the four such rows here become orders 1 to 4, with
    // receipts for the second and third.
    static const std::vector<Quotation> q = {
        {0, 0, "AM", "TER", "CR30", "COP", "", "", {}},
        {0, 10, "AM", "TER", "CR30", "COP", "", "", {}},
        {1, 4, "JC", "TER", "CONTADO", "COP", "1", "", {}},
        {1, 10, "JC", "TER", "CR30", "COP", "1", "", {}},
        {2, 1, "LF", "TER", "CR60", "COP", "2", "", {{"FLETE-NACIONAL", 85000, "DB"}}},
        {2, 8, "LF", "TER", "CR30", "COP", "2", "22122", {{"ACARREO-LOCAL", 40000, "DB"}}},
        {2, 2, "LF", "TER", "CONTADO", "COP", "2", "", {}},
        {3, 3, "AM", "TER", "CR30", "COP", "3", "", {{"FLETE-NACIONAL", 120000, "DB"}, {"SEGURO-TRANSPORTE", 35000, "DB"}}},
        {3, 7, "AM", "AER", "CR60", "USD", "3", "", {{"SEGURO-TRANSPORTE", 45, "DB"}, {"GASTOS-NACIONALIZACION-IMPORTA", 180, "DB"}}},
        {4, 9, "JC", "TER", "CR30", "COP", "4", "4443", {{"FLETE-NACIONAL", 60000, "DB"}, {"DESCUENTO-COMERCIAL", 25000, "CR"}}},
        {4, 2, "JC", "TER", "CR30", "COP", "3", "", {{"FLETE-NACIONAL", 70000, "DB"}}},
        {5, 11, "LF", "TER", "CR60", "COP", "4", "", {{"GASTOS-NACIONALIZACION-IMPORTA", 150000, "DB"}, {"FLETE-NACIONAL", 95000, "DB"}}},
        {6, 6, "AM", "AER", "ANT50", "USD", "4", "", {{"SEGURO-TRANSPORTE", 120, "DB"}}},
        {6, 7, "AM", "AER", "CR30", "USD", "3", "", {{"SEGURO-TRANSPORTE", 150, "DB"}}},
        {7, 5, "JC", "TER", "CR30", "COP", "5", "", {{"FLETE-NACIONAL", 90000, "DB"}}},
        {8, 4, "LF", "TER", "CR30", "COP", "5", "", {{"ACARREO-LOCAL", 30000, "DB"}}, 1},
        {9, 0, "AM", "TER", "CONTADO", "COP", "R", "", {{"FLETE-NACIONAL", 45000, "DB"}}, 2},
        {9, 10, "AM", "TER", "CR30", "COP", "3", "", {{"FLETE-NACIONAL", 50000, "DB"}}},
        {10, 9, "JC", "MUL", "CR90", "COP", "5", "", {{"EMBALAJE", 28000, "DB"}}},
        {-1, 8, "LF", "TER", "CR30", "COP", "", "", {}},
        // Second warehouse.
        {11, 5, "JC", "TER", "CR30", "COP", "", "", {}},
        {11, 10, "JC", "TER", "CR30", "COP", "4", "", {{"FLETE-NACIONAL", 55000, "DB"}}},
        {12, 1, "LF", "FLU", "CR60", "COP", "2", "", {}},
    };
    return q;
}

// Padding keeps item numbers in numeric order when they are sorted as text: 2 becomes "0002" and
// 10 becomes "0010".
std::string fourDigits(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%04d", n);
    return b;
}

// The width equals the LONGITUD of 8 that writeCounters() stores: 23 becomes "00000023".
std::string eightDigits(long long n)
{
    char b[24];
    std::snprintf(b, sizeof b, "%08lld", n);
    return b;
}

int32_t day2025(int month, int day)
{
    return date::fromYmd(2025, month, day);
}

// Repeats the days of the payment forms in writeCatalogues(). CONTADO, ANT50 and an unknown code
// give 0, which in loadDemo() means neither discount nor late interest.
int paymentDays(std::string_view fpf)
{
    if (fpf == "CR30") return 30;
    if (fpf == "CR60") return 60;
    if (fpf == "CR90") return 90;
    return 0;
}

// The item flag that goes with a quotation status.
std::string flagFor(std::string_view status)
{
    // loadDemo() puts only items flagged "5" into an order. Without this case a quotation with
    // status "R" would get an order without lines.
    if (status == "R")
        return "5";
    return std::string(status);
}

// Uses write() for suppliers and articles, as isEmpty() has found both tables without rows. The
// records are reused, so each is cleared before it is filled.
void writeMasters(RowWriter &w)
{
    PRORecord p;
    for (const Supplier &s : kSuppliers) {
        p.clear();
        p.IDTERCERO = s.code;
        p.RAZONSOCIAL = s.name;
        p.NIT = s.nit;
        p.DIRECCION = s.address;
        p.TELEFONOS = s.phones;
        p.CIUDAD = s.city;
        p.CONTACTO = s.contact;
        p.E_MAIL = s.email;
        w.write(p);
    }
    FUNRecord f;
    for (const Buyer &b : kBuyers) {
        f.clear();
        f.IDFUNCIONARIO = b.code;
        f.NOMBRE = b.name;
        f.CATEGORIA = "Comprador";
        f.COMPANIA = kCompany;
        f.E_MAIL = b.email;
        w.write(f);
    }
    // Requesters go to the same table as the buyers and differ by CATEGORIA. Their codes are the
    // ones requisitions() names.
    for (auto [code, name] : {std::pair{"SOL01", "Carolina Suárez"}, std::pair{"SOL02", "Pedro Nel Cárdenas"},
                              std::pair{"SOL03", "Óscar Javier Muñoz"}, std::pair{"SOL04", "Natalia Herrera"},
                              std::pair{"SOL05", "Felipe Andrés Rincón"}, std::pair{"SOL06", "Gloria Inés Salazar"},
                              std::pair{"SOL07", "Mauricio Londoño"}}) {
        f.clear();
        f.IDFUNCIONARIO = code;
        f.NOMBRE = name;
        f.CATEGORIA = "Solicitante";
        f.COMPANIA = kCompany;
        w.write(f);
    }
    ARTRecord a;
    // Articles are kept by warehouse, so the list is written twice, 40 rows for each of the two.
    for (const char *wh : {kWarehouse, kSecondWarehouse})
        for (const Article &art : kArticles) {
            a.clear();
            a.COMPANIA = kCompany;
            a.BODEGA = wh;
            a.ARTICULO = art.code;
            a.UNIDAD = art.unit;
            a.DESCRIPCION = art.description;
            w.write(a);
        }
}

// Used for the requisition's own row and again for the items of its quotations, so that both hold
// the same key. The argument is the position in requisitions(), unchecked, while the number in the
// key is one higher: position 11 ends in 00000012.
std::string requisitionKey(int r)
{
    return std::string("RQU") + kCompany + requisitions()[r].warehouse + eightDigits(r + 1);
}

void writeRequisitions(RowWriter &w)
{
    RQURecord h;
    RQUIRecord i;
    const auto &rs = requisitions();
    for (int r = 0; r < int(rs.size()); ++r) {
        const Requisition &q = rs[r];
        h.clear();
        h.CNSRQU = requisitionKey(r);
        h.COMPANIA = kCompany;
        h.BODEGA = q.warehouse;
        h.NRO_RQU = eightDigits(r + 1);
        h.F_RQU = day2025(q.month, q.day);
        h.SOLICITANTE = q.requester;
        h.TIPO_REQ = q.type;
        h.STATUS = "A";
        h.OBSERVACIONES = q.notes;
        w.write(h);
        for (int k = 0; k < int(q.items.size()); ++k) {
            const Article &art = kArticles[q.items[k].first];
            i.clear();
            i.CNSRQU = h.CNSRQU;
            // Numbered in the sequence of the items list. loadDemo() numbers quotation items the
            // same way, and so item 0003 of a quotation refers to item 0003 of its requisition.
            i.ITEM_RQU = fourDigits(k + 1);
            i.UPG = "01";
            i.COMPANIA = kCompany;
            i.BODEGA = q.warehouse;
            i.ARTICULO = art.code;
            i.DESCRIPCION = art.description;
            i.UNDCIAL = art.unit;
            i.Q_REQUERIDA = q.items[k].second;
            // The whole quantity is approved; the demo has no partly approved requisition.
            i.Q_APROBADA = q.items[k].second;
            // Dates are day numbers, so adding 30 gives 30 days later: a requisition of 3 November
            // needs its goods by 3 December.
            i.F_REQUERIDA = h.F_RQU + 30;
            i.STATUS = "A";
            i.AREA = q.area;
            i.DPTO = q.dpto;
            i.CCOSTO = q.ccosto;
            i.PROYECTO = "";
            i.SECCION = "GENERAL";
            i.SUCURSAL = q.branch;
            i.UBICACION = std::string("BOD") + q.warehouse;
            i.GRUPO = std::string(art.code).substr(0, 3);
            i.SUBGRUPO = std::string(art.code).substr(0, 4);
            i.PRODUCTO = "";
            i.DIVISION = "DISTRIBUCION";
            // Only the first letter of the branch is looked at: MED gives ANTIOQUIA and BOG gives
            // CENTRO. Another branch starting with M would land in ANTIOQUIA as well.
            i.SUBDIVISION = q.branch[0] == 'M' ? "ANTIOQUIA" : "CENTRO";
            w.write(i);
        }
    }
}

// Purchases made before the demo's requisitions, so that the evaluation
// shows the last prices paid for the articles now quoted.
struct PastPurchase {
    // A position in kSuppliers.
    int supplier;
    int month, day;            // of 2025
    const char *payment;
    std::vector<std::pair<int, double>> items;   // article, price factor
};

const std::vector<PastPurchase> &pastPurchases()
{
    // The dates lie between July and September, before the first requisition of 3 November.
    // Article 13 appears in all three, at 0.95, 0.98 and 1.02 of its base price, which gives it a
    // price history.
    static const std::vector<PastPurchase> p = {
        {2, 7, 14, "CR30", {{13, 0.95}, {14, 0.97}, {16, 0.93}, {17, 0.99}}},
        {1, 8, 21, "CR60", {{13, 0.98}, {15, 0.96}, {16, 0.97}}},
        {8, 9, 30, "CR30", {{13, 1.02}, {14, 1.01}, {15, 0.99}, {17, 1.03}}},
    };
    return p;
}

// Writes the past purchases as received orders, numbered from 901 on
// (orders and receipts of an earlier system, apart from the counters).
void writePastPurchases(RowWriter &w)
{
    int n = 900;
    for (const PastPurchase &p : pastPurchases()) {
        ++n;
        const Supplier &sup = kSuppliers[p.supplier];
        // The records are declared inside the loop, so each order starts with new ones and its
        // totals do not run on from the order before.
        OCPRecord o;
        o.CNSOCP = std::string(kCompany) + kSite + kWarehouse + "2025" + eightDigits(n);
        o.COMPANIA = kCompany;
        o.BODEGA = kWarehouse;
        o.NRO_OC = eightDigits(n);
        o.IDTERCERO = sup.code;
        o.F_EMISION = day2025(p.month, p.day);
        o.VIA = "TER";
        o.COMPRADOR = "LF";
        o.FORMAPAGO = p.payment;
        o.TIPO_REQ = "C";
        o.OBSERVACIONES = "Compra anterior";
        RMRRecord rm;
        rm.CNSRMR = std::string("RMR") + kCompany + kWarehouse + eightDigits(n);
        rm.COMPANIA = kCompany;
        rm.BODEGA = kWarehouse;
        rm.RMR = eightDigits(n);
        rm.NRO_OC = o.NRO_OC;
        // Eight days after the order, the same as the DIAS_ENTR of its lines, so these purchases
        // arrived on time.
        rm.F_RMR = o.F_EMISION + 8;
        rm.IDTERCERO = sup.code;
        rm.CNSOCP = o.CNSOCP;
        rm.OBSERVACIONES = "Recibido completo";
        std::vector<OCPIRecord> lines;
        std::vector<RMRIRecord> received;
        for (auto [article, factor] : p.items) {
            const Article &art = kArticles[article];
            OCPIRecord oi;
            oi.CNSOCP = o.CNSOCP;
            // Order lines are numbered without padding ("1"), receipt lines with it ("0001"). Both
            // count from the vectors' sizes, so the push_back calls at the end of the loop must
            // come after the numbering.
            oi.ITEM_OC = std::to_string(lines.size() + 1);
            oi.ARTICULO = art.code;
            oi.DESCRIPCION = art.description;
            oi.Q_OC = 10;
            oi.Q_RECIBIDA = 10;
            oi.UNDCIAL = art.unit;
            // Whole pesos: FER001 at 12600 with factor 0.95 gives 11970.
            oi.PCIO_UNT = std::round(art.price * factor);
            oi.MONEDA = "COP";
            oi.DIAS_ENTR = 8;
            oi.IDTERCERO = sup.code;
            oi.SUCURSAL = "BOG";
            oi.UBICACION = std::string("BOD") + kWarehouse;
            // The totals grow with each line, which is why the lines are collected first and the
            // header is written after the loop. Four lines of 10 give 40 ordered and 40 received.
            o.QT_OC += oi.Q_OC;
            o.QT_RECIBIDA += oi.Q_OC;
            RMRIRecord ri;
            ri.CNSRMR = rm.CNSRMR;
            ri.ITEM_RMR = fourDigits(int(received.size()) + 1);
            ri.Q_RECIBIDA = oi.Q_OC;
            ri.CNSOCP = o.CNSOCP;
            ri.ITEM_OC = oi.ITEM_OC;
            ri.ARTICULO = oi.ARTICULO;
            ri.UNDCIAL = oi.UNDCIAL;
            lines.push_back(oi);
            received.push_back(ri);
        }
        w.write(o);
        for (const OCPIRecord &oi : lines)
            w.write(oi);
        w.write(rm);
        for (const RMRIRecord &ri : received)
            w.write(ri);
    }
}

} // namespace

// False has two meanings: a table holds rows, or a query failed. Only the failure sets *error, so
// a caller that needs to tell them apart must pass in an empty string, as loadDemo() does.
bool isEmpty(db::Connection &db, std::string *error)
{
    for (const char *t : {"CTZ", "RQU", "OCP", "PRO", "ART"}) {
        // EXISTS answers 0 or 1 and can stop at the first row, so the check stays quick on a large
        // table.
        std::unique_ptr<db::Cursor> c = db.query(std::string("SELECT EXISTS (SELECT 1 FROM ") + t + ")");
        if (!c || !c->next()) {
            if (error)
                *error = c ? c->error().message : db.error().message;
            return false;
        }
        if (c->integer(0) != 0)
            return false;
    }
    return true;
}

// On a false return the transaction has not been committed, and *error, if given, holds the
// reason.
bool loadDemo(db::Connection &db, std::string *error, const ModuleRows &module)
{
    std::string why;
    if (!isEmpty(db, &why)) {
        if (error)
            *error = why.empty() ? "la base de datos ya tiene datos" : why;
        return false;
    }
    db::Transaction tx(db, 10000);
    if (!tx.active()) {
        if (error)
            *error = db.error().message;
        return false;
    }
    // The results of the single writes are not looked at along the way; the flush() at the end and
    // w.error() report a failure.
    RowWriter w(db);
    const char *const warehouses[] = {kWarehouse, kSecondWarehouse};
    writeCatalogues(w, warehouses, 2, module);
    writeMasters(w);
    writeRequisitions(w);

    const auto &rs = requisitions();
    const auto &qs = quotations();
    int orders = 0, receipts = 0;
    for (int n = 0; n < int(qs.size()); ++n) {
        const Quotation &q = qs[n];
        const Supplier &sup = kSuppliers[q.supplier];
        // The warehouse follows the requisition, so quotations on positions 11 and 12 belong to
        // the second one. A quotation without a requisition goes to the first.
        const char *wh = q.requisition >= 0 ? rs[q.requisition].warehouse : kWarehouse;
        const bool usd = std::string_view(q.currency) == "USD";
        const std::string status = q.status;
        const bool printed = !status.empty();
        // A comparison of text: blank and "1" sort before "2", while "3" to "5" and "R" sort after
        // it, as letters follow digits. "R" therefore counts as answered.
        const bool answered = status >= "2";

        CTZRecord h;
        h.NRO_CTZ = eightDigits(n + 1);
        h.CNSCTZ = std::string("CTZ") + kCompany + wh + h.NRO_CTZ.clipped();
        h.COMPANIA = kCompany;
        h.BODEGA = wh;
        h.IDTERCERO = sup.code;
        h.VIA = q.via;
        h.COMPRADOR = q.buyer;
        // The other dates count from the day of the requisition. For one of 10 November the
        // quotation is issued on the 12th, answered on the 17th, closes on the 22nd and is valid
        // until 17 December. Without a requisition, 3 December is the base.
        int32_t base = q.requisition >= 0 ? day2025(rs[q.requisition].month, rs[q.requisition].day) : day2025(12, 3);
        h.F_EMISION = base + 2;
        h.F_CIERRE = base + 12;
        h.H_CIERRE = date::timeFromHms(17, 0, 0);
        // 0 stands for no date yet, here and in the two dates below.
        h.F_RESPUESTA = answered ? base + 7 : 0;
        h.F_VALIDEZ = answered ? base + 37 : 0;
        h.F_IMPRESION = printed ? base + 2 : 0;
        h.FORMAPAGO = q.payment;
        // The credit forms of 30, 60 and 90 days get 10 discount days at 2% and late interest of
        // 1.8; CONTADO and ANT50 get 0 in all three fields. PORC_DSCTO reads DIAS_DSCTO, so it has
        // to come after it.
        h.DIAS_DSCTO = paymentDays(q.payment) >= 30 ? 10 : 0;
        h.TASA_MORA = paymentDays(q.payment) > 0 ? 1.8 : 0;
        h.PORC_DSCTO = h.DIAS_DSCTO > 0 ? 2.0 : 0;
        h.STATUS = status;
        h.TIPO_REQ = q.requisition >= 0 ? rs[q.requisition].type : "C";
        h.USUARIO = kUser;
        h.PRIORIDAD = "N";
        h.OBSERVACIONES = q.requisition >= 0 ? rs[q.requisition].notes : "Cotización en preparación";
        h.CONTACTO = sup.contact;
        h.E_MAIL = sup.email;
        w.write(h);

        // Items.
        std::vector<CTZIRecord> items;
        if (q.requisition >= 0) {
            const Requisition &r = rs[q.requisition];
            // Gives suppliers different prices for the same article, from 0.92 to 1.08 of the
            // base. For FER001 at 12600, supplier 1 asks 11844, supplier 2 asks 12096 and supplier
            // 8 asks 13608. Positions nine apart, such as 1 and 10, get the same factor.
            const double factor = 0.92 + 0.02 * (q.supplier % 9);
            for (int k = 0; k < int(r.items.size()); ++k) {
                const Article &art = kArticles[r.items[k].first];
                CTZIRecord i;
                i.CNSCTZ = h.CNSCTZ;
                i.ITEM_CTZ = fourDigits(k + 1);
                i.CNSRQU = requisitionKey(q.requisition);
                i.ITEM_RQU = fourDigits(k + 1);
                i.COMPANIA = kCompany;
                i.BODEGA = wh;
                i.ARTICULO = art.code;
                i.DESCRIPCION = art.description;
                i.UNDCIAL = art.unit;
                i.Q_COTIZ = r.items[k].second;
                std::string flag = flagFor(status);
                // A character in flags goes before the status's flag, and '.' makes the item
                // blank.
                if (q.flags[0] && k < int(std::string_view(q.flags).size()))
                    flag = q.flags[k] == '.' ? "" : std::string(1, q.flags[k]);
                i.ADJUDICADO = flag;
                // An item needs both an answered quotation and a flag of "2" or above to have an
                // offer. In the quotation with "22122" the third item gets no price, quantity or
                // delivery.
                if (answered && flag >= "2") {
                    double price = art.price * factor;
                    // Dollar prices use a fixed 4150 pesos and are rounded to cents: dividing by
                    // 41.5 gives cents, and the rounded result is divided by 100. COM001 at
                    // 3250000 with factor 1.04 is 3380000 pesos, or 814.46 dollars. Peso prices
                    // are rounded to whole pesos.
                    price = usd ? std::round(price / 41.5) / 100 : std::round(price);
                    // The second item of a supplier at an odd position is offered short, at 80%
                    // rounded down: of 4 wrenches asked, supplier 1 offers 3. Other items are
                    // offered in full.
                    i.Q_OFRECIDA = k == 1 && q.supplier % 2 ? std::floor(i.Q_COTIZ * 0.8) : i.Q_COTIZ;
                    i.UND_OFR = art.unit;
                    i.PCIO_UNT_OFR = price;
                    i.MONEDA_OFR = q.currency;
                    // Dollar offers take 30 days plus 5 for each further item. Peso offers take 5
                    // to 11 days by supplier: position 1 gives 7, position 3 gives 11.
                    i.DIAS_ENTR = usd ? 30 + 5 * k : 5 + 2 * (q.supplier % 4);
                    // Made-up weights that only need to agree with each other: one package for
                    // each 20 units begun, and one kilo of packing for each package. For 15 units
                    // of the first item that is 8 net, 1 package and 9 gross.
                    i.KG_NETOS = std::round(i.Q_OFRECIDA * (1 + k) * 0.5);
                    i.KG_BRUTOS = i.KG_NETOS + std::ceil(i.Q_OFRECIDA / 20.0);
                    i.N_BULTOS = std::ceil(i.Q_OFRECIDA / 20.0);
                    i.PORC_IVA = 19;
                    i.REFERENCIA = std::string("REF-") + art.code;
                    // Has to follow the line that sets DIAS_ENTR, as it adds those days to the
                    // answer date.
                    i.F_ENTREGA = h.F_RESPUESTA + i.DIAS_ENTR;
                    i.PAIS_ORIGEN = usd ? "Estados Unidos" : "Colombia";
                }
                items.push_back(i);
            }
        }

        // Cost lines.
        std::vector<CTZCRecord> costs;
        for (int c = 0; c < int(q.costs.size()); ++c) {
            CTZCRecord l;
            l.CNSCTZ = h.CNSCTZ;
            l.ITEM_CTZC = fourDigits(c + 1);
            l.IMPUTACION = q.costs[c].imputation;
            l.COSTO = q.costs[c].amount;
            l.CLASE = "C";
            l.CONCEPTO = "";
            l.DBCR = q.costs[c].dbcr;
            costs.push_back(l);
        }

        // The order of an ordered quotation, as the generation makes it.
        if (status == "5" || status == "R") {
            ++orders;
            OCPRecord o;
            // The order's count appears twice in the key, inside the number and at its end, which
            // keeps the keys apart: the first order ends in 36001011, the second in 36002012.
            o.CNSOCP = std::string(kCompany) + kSite + wh + "20251215" + std::to_string(3600001 + orders * 100) +
                       std::to_string(orders);
            o.COMPANIA = kCompany;
            o.BODEGA = wh;
            o.NRO_OC = eightDigits(orders);
            o.IDTERCERO = sup.code;
            // The answer date is set here, since both "5" and "R" count as answered. For a
            // requisition of 26 November the answer is 3 December and the order 9 December.
            o.F_EMISION = h.F_RESPUESTA + 6;
            o.VIA = q.via;
            o.COMPRADOR = q.buyer;
            o.FORMAPAGO = q.payment;
            o.DIAS_DSCTO = h.DIAS_DSCTO;
            o.TASA_MORA = h.TASA_MORA;
            o.PORC_DSCTO = h.PORC_DSCTO;
            o.TIPO_REQ = h.TIPO_REQ;

            RMRRecord rm;
            // Receipts have a count of their own, so the second order has receipt 1. Without a
            // receipt the record stays unused and is not written.
            if (q.receipt) {
                ++receipts;
                rm.CNSRMR = std::string("RMR") + kCompany + wh + eightDigits(receipts);
                rm.COMPANIA = kCompany;
                rm.BODEGA = wh;
                rm.RMR = eightDigits(receipts);
                rm.NRO_OC = o.NRO_OC;
                rm.F_RMR = o.F_EMISION + 10;
                rm.IDTERCERO = sup.code;
                rm.CNSOCP = o.CNSOCP;
                rm.OBSERVACIONES = q.receipt == 2 ? "Recibido completo" : "Entrega parcial";
            }
            // Relies on a valid position: the one quotation without a requisition has a blank
            // status and does not get here.
            const Requisition &r = rs[q.requisition];
            int line = 0;
            std::vector<OCPIRecord> orderItems;
            std::vector<RMRIRecord> receiptItems;
            // Taken by reference, because the received quantity is also stored in the quotation's
            // item, which is written after this block.
            for (CTZIRecord &i : items) {
                if (i.ADJUDICADO != "5")
                    continue;
                // Counts only the items that go into the order, so the line number may differ from
                // the quotation's item number; ITEM_CTZ keeps the link between them.
                ++line;
                OCPIRecord oi;
                oi.CNSOCP = o.CNSOCP;
                oi.ITEM_OC = std::to_string(line);
                oi.ARTICULO = i.ARTICULO;
                oi.DESCRIPCION = i.DESCRIPCION;
                oi.Q_OC = i.Q_COTIZ;
                oi.UNDCIAL = i.UNDCIAL;
                oi.PCIO_UNT = i.PCIO_UNT_OFR;
                oi.MONEDA = i.MONEDA_OFR;
                oi.DIAS_ENTR = i.DIAS_ENTR;
                oi.CNSCTZ = i.CNSCTZ;
                oi.ITEM_CTZ = i.ITEM_CTZ;
                oi.AREA = r.area;
                oi.DPTO = r.dpto;
                oi.CCOSTO = r.ccosto;
                oi.SECCION = "GENERAL";
                oi.SUCURSAL = r.branch;
                oi.UBICACION = std::string("BOD") + wh;
                oi.GRUPO = i.ARTICULO.clipped().substr(0, 3);
                oi.SUBGRUPO = i.ARTICULO.clipped().substr(0, 4);
                oi.IDTERCERO = sup.code;
                oi.DIVISION = "DISTRIBUCION";
                oi.SUBDIVISION = r.branch[0] == 'M' ? "ANTIOQUIA" : "CENTRO";
                o.QT_OC += i.Q_OFRECIDA;
                // A full receipt takes the offered quantity of each line. A partial one takes half
                // of the first line, rounded down, and nothing of the others: with 100 rolls and
                // 20 bags offered, 50 rolls arrive.
                double received = q.receipt == 2 ? i.Q_OFRECIDA : q.receipt == 1 && line == 1 ? std::floor(i.Q_OFRECIDA / 2) : 0;
                // A line with nothing received gets no receipt row, so receipt lines are numbered
                // by their own vector and not by the order's line.
                if (received > 0) {
                    oi.Q_RECIBIDA = received;
                    i.Q_RECIBIDA = received;
                    o.QT_RECIBIDA += received;
                    RMRIRecord ri;
                    ri.CNSRMR = rm.CNSRMR;
                    ri.ITEM_RMR = fourDigits(int(receiptItems.size()) + 1);
                    ri.Q_RECIBIDA = received;
                    ri.CNSOCP = o.CNSOCP;
                    ri.ITEM_OC = oi.ITEM_OC;
                    ri.ARTICULO = oi.ARTICULO;
                    ri.UNDCIAL = oi.UNDCIAL;
                    receiptItems.push_back(ri);
                }
                orderItems.push_back(oi);
            }
            // Written after the loop, when both totals are complete.
            w.write(o);
            for (const OCPIRecord &oi : orderItems)
                w.write(oi);
            // The order's cost lines keep the numbers of the quotation's lines, amount and DBCR
            // included.
            for (const CTZCRecord &l : costs) {
                OCPCRecord oc;
                oc.CNSOCP = o.CNSOCP;
                oc.ITEM_OCPC = l.ITEM_CTZC;
                oc.IMPUTACION = l.IMPUTACION.clipped();
                oc.COSTO = l.COSTO;
                oc.CLASE = l.CLASE;
                oc.CONCEPTO = l.CONCEPTO;
                oc.DBCR = l.DBCR;
                w.write(oc);
            }
            if (q.receipt) {
                w.write(rm);
                for (const RMRIRecord &ri : receiptItems)
                    w.write(ri);
            }
        }
        // Only now are the items final: an order in this pass may have added received quantities.
        for (const CTZIRecord &i : items)
            w.write(i);
        for (const CTZCRecord &l : costs)
            w.write(l);
    }
    writePastPurchases(w);
    // The counters get the last numbers used: 23 quotations, 4 orders, 13 requisitions and 2
    // receipts. The past purchases numbered from 901 are left out, so new orders go on from 5.
    writeCounters(w, (long long)qs.size(), orders, (long long)rs.size(), receipts);

    // The flush comes first, so that rows still waiting are part of the commit; if it fails, the
    // commit is not tried. When the writer itself is fine, the commit was what failed, and the
    // message comes from the connection.
    if (!w.flush() || !tx.commit()) {
        if (error)
            *error = w.ok() ? db.error().message : w.error();
        return false;
    }
    return true;
}

} // namespace host::demo
