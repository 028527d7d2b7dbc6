// bench-compare: opening the comparison of offers of one requisition of
// N articles quoted by S suppliers (ComparisonReader::read: headers, items,
// cost lines, unit catalogues and last purchases in a few set statements,
// then the conversions, marks and totals) against its same-work query: one
// hand-written statement reading the same offers with their unit factor
// and exchange rate joined in, and one reading the last purchases, with the
// same arithmetic (converted prices, best offer of each article, totals of
// each supplier) done on the rows.
//
//   bench-compare --engine sqlite|postgres [--work DIR] [--pg-url URL]
//                 [--articles 2000] [--suppliers 10] [--repeat 5]
//
// Data: an empty schema (`travo-batch init`) filled by this program: S
// quotations of one requisition, each offering the N articles (every
// third supplier in USD, every fourth offer in boxes of 12), two cost
// lines each, an exchange rate, and 2 purchase-order lines per article.
// Each measured run is a process of its own; the time is the read alone.

#include "common/Data.h"
#include "common/Databases.h"
#include "common/Harness.h"

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "travo/comparison/Comparison.h"
#include "travo/rates/RateBook.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

namespace {

// The response date of each generated quotation. The exchange rate starts 30 before it and the
// purchase orders lie 100 and 99 before it, so both are already in force when the offers are
// compared.
constexpr int32_t kResponse = 82000;

// Pads with zeros so that text order equals number order, which the range bounds and the sorting
// by article rely on: code("A", 7, 6) gives "A000007". The width is a minimum, so 12345 at width 4
// keeps its five digits and no longer sorts after 9999.
std::string code(const char *prefix, int n, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
    return buf;
}

std::unique_ptr<host::Session> openSession(const std::string &url)
{
    std::string error;
    auto c = db::Connection::open(url, &error);
    if (!c) {
        std::cerr << "bench-compare: " << error << "\n";
        return nullptr;
    }
    auto s = std::make_unique<host::Session>(std::move(c));
    // The same "01" values stand in the COMPANIA and BODEGA of the generated rows and in the
    // parameters of the hand-written queries; they have to change together.
    s->GLO.CIAUSR = "01";
    s->GLO.BODEGA = "01";
    return s;
}

int load(const bench::Options &o)
{
    auto s = openSession(o.get("url"));
    if (!s)
        return 1;
    const int articles = o.getInt("articles", 2000), suppliers = o.getInt("suppliers", 10);
    // The whole data set goes in under one transaction, so a failed load leaves no partial rows
    // committed.
    db::Transaction tx(s->db(), 60000);
    host::Records &r = s->rec;
    bool ok = tx.active();
    // After the first failure the later calls do nothing, so only the first error is printed and
    // the commit at the end is skipped. An inactive transaction has the same effect from the
    // start.
    auto put = [&](file::FileManager &fm) {
        if (ok && !fm.insert()) {
            std::cerr << "bench-compare: " << fm.error().message << "\n";
            ok = false;
        }
    };
    for (const char *u : {"UND", "CJA"}) {
        r.UNI.clear();
        r.UNI.COMPANIA = "01";
        r.UNI.BODEGA = "01";
        r.UNI.UNIDAD = u;
        put(s->Access.UNI);
    }
    r.UNC.clear();
    r.UNC.COMPANIA = "01";
    r.UNC.BODEGA = "01";
    // The direction matters: the reference query joins UNIDAD_DE to the article's unit and
    // UNIDAD_A to the offered one, and multiplies offered quantities by FACTOR, so one CJA counts
    // as 12 UND.
    r.UNC.UNIDAD_DE = "UND";
    r.UNC.UNIDAD_A = "CJA";
    r.UNC.FACTOR = 12;
    put(s->Access.UNC);
    r.TRAVO_TASA.clear();
    r.TRAVO_TASA.MONEDA = "USD";
    r.TRAVO_TASA.DESDE = kResponse - 30;
    r.TRAVO_TASA.TASA = 4000;
    put(s->Access.TRAVO_TASA);
    for (int a = 1; a <= articles; ++a) {
        r.ART.clear();
        r.ART.COMPANIA = "01";
        r.ART.BODEGA = "01";
        r.ART.ARTICULO = code("A", a, 6);
        r.ART.UNIDAD = "UND";
        put(s->Access.ART);
        for (int k = 0; k < 2; ++k) {
            // Two numbers per article without overlap: article 1 gets 2 and 3, article 2 gets 4
            // and 5.
            const std::string order = code("OC", a * 2 + k, 8);
            r.OCP.clear();
            r.OCP.CNSOCP = order;
            r.OCP.COMPANIA = "01";
            r.OCP.BODEGA = "01";
            r.OCP.NRO_OC = order;
            r.OCP.IDTERCERO = "P01";
            // The second order is one day number later and its price one higher, so the latest
            // purchase can be told from the older one: article 10 has prices 110 and 111.
            r.OCP.F_EMISION = kResponse - 100 + k;
            put(s->Access.OCP);
            r.OCPI.clear();
            r.OCPI.CNSOCP = order;
            r.OCPI.ITEM_OC = "1";
            r.OCPI.ARTICULO = code("A", a, 6);
            r.OCPI.UNDCIAL = "UND";
            r.OCPI.PCIO_UNT = 100 + a % 50 + k;
            r.OCPI.MONEDA = "COP";
            put(s->Access.OCPI);
        }
    }
    for (int q = 1; q <= suppliers && ok; ++q) {
        const std::string cns = code("CMP", q, 6), supplier = code("P", q, 2);
        r.PRO.clear();
        r.PRO.IDTERCERO = supplier;
        r.PRO.RAZONSOCIAL = "Proveedor " + supplier;
        put(s->Access.PRO);
        r.CTZ.clear();
        r.CTZ.CNSCTZ = cns;
        r.CTZ.COMPANIA = "01";
        r.CTZ.BODEGA = "01";
        // Runs from "00000001" upwards, inside the range that both measured sides select.
        r.CTZ.NRO_CTZ = code("", q, 8);
        r.CTZ.IDTERCERO = supplier;
        r.CTZ.F_RESPUESTA = kResponse;
        // Cycles through 1, 2 and 0 percent, so the suppliers quoting in USD, which are the
        // multiples of 3, give no discount.
        r.CTZ.PORC_DSCTO = q % 3;
        r.CTZ.STATUS = "3";
        put(s->Access.CTZ);
        const bool usd = q % 3 == 0;
        for (int a = 1; a <= articles && ok; ++a) {
            r.CTZI.clear();
            r.CTZI.CNSCTZ = cns;
            r.CTZI.ITEM_CTZ = code("", a, 4);
            r.CTZI.CNSRQU = "RQ000001";
            // The same number for the same article in each quotation, which ties the suppliers'
            // offers to one requisition line.
            r.CTZI.ITEM_RQU = code("", a, 4);
            r.CTZI.COMPANIA = "01";
            r.CTZI.BODEGA = "01";
            r.CTZI.ARTICULO = code("A", a, 6);
            r.CTZI.DESCRIPCION = "Articulo " + std::to_string(a);
            r.CTZI.UNDCIAL = "UND";
            r.CTZI.Q_COTIZ = 24;
            r.CTZI.ADJUDICADO = "3";
            const bool box = (a + q) % 4 == 0;
            r.CTZI.UND_OFR = box ? "CJA" : "UND";
            // Two boxes of 12 equal the 24 asked for. Of the other offers, those where a + q is a
            // multiple of 7 fall short with 20.
            r.CTZI.Q_OFRECIDA = box ? 2 : (a + q) % 7 == 0 ? 20 : 24;
            const double unit = 90 + (a * 7 + q * 13) % 40;
            // The price is first chosen per UND in COP, from 90 to 129, then expressed in the
            // offer's own unit and currency. Article 1 from supplier 3 has unit 96, is in boxes
            // and in USD, so it stores 96 * 12 / 4000 = 0.288. Reading it back as 0.288 / 12 *
            // 4000 gives 96 again.
            r.CTZI.PCIO_UNT_OFR = (box ? unit * 12 : unit) / (usd ? 4000 : 1);
            r.CTZI.MONEDA_OFR = usd ? "USD" : "COP";
            r.CTZI.DIAS_ENTR = 5 + (a + q) % 10;
            put(s->Access.CTZI);
        }
        for (int c = 1; c <= 2; ++c) {
            r.CTZC.clear();
            r.CTZC.CNSCTZ = cns;
            r.CTZC.ITEM_CTZC = code("", c, 4);
            r.CTZC.IMPUTACION = c == 1 ? "FLETE" : "SEGURO";
            // Worth the same either way at the rate of 4000: 25 USD is 100000 COP, so the two
            // lines add 200000 to each quotation.
            r.CTZC.COSTO = usd ? 25 : 100000;
            r.CTZC.DBCR = "DB";
            put(s->Access.CTZC);
        }
    }
    // When an insert failed, the commit is not attempted. The exit code 1 keeps the parent from
    // renaming the temporary database into place.
    if (!ok || !tx.commit()) {
        std::cerr << "bench-compare: the data could not be stored: " << s->db().error().message << "\n";
        return 1;
    }
    return 0;
}

// What both sides report, to show they did the same work: the best
// offers and the grand totals, to the cent.
std::string digest(const std::vector<double> &best, const std::vector<double> &totals)
{
    // Rounding to cents hides the tiny differences that two orders of floating-point arithmetic
    // leave: 95.9999999 and 96.0000001 both enter as 9600. The hash depends on order, so both
    // sides must list articles and suppliers in the same sequence.
    bench::Fnv f;
    for (double v : best)
        f.add(std::to_string(std::llround(v * 100)));
    for (double v : totals)
        f.add(std::to_string(std::llround(v * 100)));
    return f.hex();
}

int engine(const bench::Options &o)
{
    auto s = openSession(o.get("url"));
    if (!s)
        return 1;
    // Starts once the session is open, so connecting is left out, while loading the rates counts
    // as part of the work.
    bench::Stopwatch w;
    travo::RateBook book;
    std::string error;
    if (!travo::RateBook::load(s->db(), &book, &error)) {
        std::cerr << "bench-compare: " << error << "\n";
        return 1;
    }
    travo::ComparisonReader reader(*s, travo::ComparisonRates::of(book));
    std::optional<travo::ComparisonTable> t = reader.read(travo::ComparisonSelection::range("00000001", "99999999"));
    // Taken before the result is checked and hashed, which keeps the digest out of the time.
    const double seconds = w.seconds();
    if (!t) {
        std::cerr << "bench-compare: " << reader.error() << "\n";
        return 1;
    }
    std::vector<double> best, totals;
    // best is an index into the row's cells, negative when there is none, and then 0 is hashed.
    // The rows need to come in article order, because the reference side walks a map keyed by
    // article.
    for (const travo::ComparisonRow &row : t->rows)
        best.push_back(row.best >= 0 ? row.cells[std::size_t(row.best)].unitPrice : 0);
    for (const travo::ComparisonColumn &c : t->columns)
        totals.push_back(c.grandTotal);
    bench::figure("seconds", seconds);
    bench::figure("rows", double(t->rows.size()));
    bench::figure("columns", double(t->columns.size()));
    bench::figure("digest", digest(best, totals));
    return 0;
}

// The same work by hand: the offers with their factor and rate joined in.
int reference(const bench::Options &o)
{
    std::string error;
    auto db = db::Connection::open(o.get("url"), &error);
    if (!db) {
        std::cerr << "bench-compare: " << error << "\n";
        return 1;
    }
    // As on the other side, the connection is already open when the clock starts.
    bench::Stopwatch w;
    // The join to UNC is a LEFT JOIN because an offer in the article's own unit has no conversion
    // row and would otherwise vanish; the first CASE gives it factor 1. The rate is the newest one
    // starting on or before the response date. The cost sum belongs to the quotation and so
    // repeats on each of its offers. Sorting by NRO_CTZ fixes the order in which suppliers reach
    // the digest.
    const std::string sql =
        "SELECT CTZI.ARTICULO, CTZ.CNSCTZ, CTZ.PORC_DSCTO, CTZI.Q_OFRECIDA, CTZI.PCIO_UNT_OFR, CTZI.DIAS_ENTR, "
        "CASE WHEN CTZI.UND_OFR = CTZI.UNDCIAL THEN 1 ELSE UNC.FACTOR END, "
        "CASE WHEN CTZI.MONEDA_OFR = 'COP' THEN 1 ELSE (SELECT T.TASA FROM TRAVO_TASA T WHERE T.MONEDA = "
        "CTZI.MONEDA_OFR AND T.DESDE <= CTZ.F_RESPUESTA ORDER BY T.DESDE DESC LIMIT 1) END, "
        "(SELECT SUM(CTZC.COSTO) FROM CTZC WHERE CTZC.CNSCTZ = CTZ.CNSCTZ) "
        "FROM CTZI JOIN CTZ ON CTZ.CNSCTZ = CTZI.CNSCTZ "
        "LEFT JOIN UNC ON UNC.COMPANIA = CTZ.COMPANIA AND UNC.BODEGA = CTZ.BODEGA AND UNC.UNIDAD_DE = CTZI.UNDCIAL "
        "AND UNC.UNIDAD_A = CTZI.UND_OFR "
        "WHERE CTZ.COMPANIA = ? AND CTZ.BODEGA = ? AND CTZ.NRO_CTZ >= ? AND CTZ.NRO_CTZ <= ? "
        "ORDER BY CTZ.NRO_CTZ, CTZI.ARTICULO";
    auto c = db->query(sql, {std::string("01"), std::string("01"), std::string("00000001"), std::string("99999999")});
    if (!c) {
        std::cerr << "bench-compare: " << db->error().message << "\n";
        return 1;
    }
    struct Best {
        double price = 0;
        int days = 0;
        // Tells an article without an offer so far from one whose best price is 0.
        bool any = false;
    };
    std::map<std::string, Best> best;
    std::map<std::string, std::pair<double, double>> column;   // offers total, costs (converted), per quotation
    std::map<std::string, double> discount;
    std::vector<std::string> order;
    while (c->next()) {
        const std::string article = c->text(0), cns = c->text(1);
        // Has to come before column[cns] below, which creates the entry and would make each
        // quotation look already seen.
        if (!column.count(cns))
            order.push_back(cns);
        // Brings the price to one base unit in COP and the quantity to base units. A price of
        // 0.288 USD for a box of 12 becomes 0.288 / 12 * 4000 = 96, and 2 boxes become 24, so this
        // offer adds 2304 to the total.
        const double factor = c->real(6), rate = c->real(7), price = c->real(4) / factor * rate;
        const double qty = c->real(3) * factor;
        auto &col = column[cns];
        col.first += qty * price;
        // Assigned, not added: each offer row carries the full cost sum of its quotation, so
        // adding would count it once per article.
        col.second = c->real(8) * rate;
        discount[cns] = c->real(2);
        Best &b = best[article];
        const int days = int(c->integer(5));
        // Prices within 1e-9 count as equal, since converting from boxes or USD can leave rounding
        // in the last digits. The shorter delivery then wins, and on equal days the earlier
        // quotation stays.
        if (!b.any || price < b.price - 1e-9 || (std::fabs(price - b.price) <= 1e-9 && days < b.days))
            b = {price, days, true};
    }
    // next() returns false at the end of the rows and on an error alike; this check tells them
    // apart.
    if (c->error()) {
        std::cerr << "bench-compare: " << c->error().message << "\n";
        return 1;
    }
    c.reset();
    // The last purchases, read as the comparison reads them.
    auto l = db->query("SELECT OCPI.ARTICULO, MAX(OCP.F_EMISION) FROM OCPI JOIN OCP ON OCP.CNSOCP = OCPI.CNSOCP "
                       "WHERE OCP.COMPANIA = ? AND OCP.BODEGA = ? GROUP BY OCPI.ARTICULO",
                       {std::string("01"), std::string("01")});
    long purchases = 0;
    // The rows are fetched so that reading them falls within the measured time; their number is
    // not reported.
    while (l && l->next())
        ++purchases;
    const double seconds = w.seconds();
    std::vector<double> bests, totals;
    // The map runs in article order, which gives the prices a fixed sequence for the digest.
    for (const auto &[article, b] : best)
        bests.push_back(b.price);
    for (const std::string &cns : order) {
        const auto &[offers, costs] = column[cns];
        const double pct = discount[cns];
        // The discount applies to the offers and not to the costs: offers of 48000 at 2 percent
        // with costs of 200000 give 48000 - 960 + 200000 = 247040.
        totals.push_back(offers - (pct > 0 ? offers * pct / 100 : 0) + costs);
    }
    bench::figure("seconds", seconds);
    bench::figure("rows", double(best.size()));
    bench::figure("columns", double(order.size()));
    bench::figure("digest", digest(bests, totals));
    (void)purchases;
    return 0;
}

int parent(const bench::Options &o)
{
    auto dbs = bench::openDatabases(o, "bench-compare");
    if (!dbs)
        return 2;
    const int articles = o.getInt("articles", 2000), suppliers = o.getInt("suppliers", 10);
    const int repeat = std::max(1, o.getInt("repeat", 5));
    // The sizes are part of the name, as in cmp_a2000_s10, so each size keeps its own database and
    // later runs reuse it. After a change to what load writes, existing databases must be dropped,
    // or the old rows are measured.
    const std::string name = "cmp_a" + std::to_string(articles) + "_s" + std::to_string(suppliers);
    std::cout << "## Comparison of offers, " << dbs->engineName() << "\n\nMachine: " << bench::machineLine() << "\n\n";
    if (!dbs->exists(name)) {
        const std::string tmp = name + "_tmp";
        // Clears what an interrupted earlier run may have left under the temporary name.
        dbs->drop(tmp);
        if (!dbs->create(tmp)) {
            std::cerr << "bench-compare: " << dbs->error() << "\n";
            return 1;
        }
        bench::ChildResult init =
            bench::runProgram(bench::binDir() + "/travo-batch", {"--db", dbs->url(tmp), "init"}, true);
        // The fill runs only on a schema that was set up; otherwise it takes over the failed init
        // result, so the test below sees a failure in both.
        bench::ChildResult fill = init.ok() ? bench::runSelf({"--child", "load", "--url", dbs->url(tmp), "--articles",
                                                              std::to_string(articles), "--suppliers",
                                                              std::to_string(suppliers)})
                                            : init;
        // Renaming is the last step, so the exists check above finds only databases that this
        // program filled to the end.
        if (!init.ok() || !fill.ok() || !dbs->rename(tmp, name)) {
            std::cerr << "bench-compare: the data could not be made\n" << init.output.substr(0, 2000) << "\n";
            return 1;
        }
    }
    const std::string url = dbs->url(name);
    std::vector<double> engineTimes, refTimes;
    long engineRss = 0, refRss = 0;
    std::string engineDigest, refDigest;
    bool same = true;
    double rows = 0, columns = 0;
    for (int rep = 0; rep < repeat; ++rep)
        for (int turn = 0; turn < 2; ++turn) {
            // Despite its name, this says whether the engine side runs. Round 0 goes engine,
            // reference and round 1 reference, engine, so a warm cache or a drifting load does not
            // favour one side throughout.
            const bool first = (rep + turn) % 2 == 0;
            bench::ChildResult c = bench::runSelf({"--child", first ? "engine" : "reference", "--url", url});
            if (!c.ok()) {
                std::cerr << "bench-compare: the " << (first ? "engine" : "reference") << " failed\n";
                return 1;
            }
            std::string &d = first ? engineDigest : refDigest;
            // Compares a run with the previous one of the same side; the digest is empty only
            // before the first.
            same = same && (d.empty() || d == c.value("digest"));
            d = c.value("digest");
            (first ? engineTimes : refTimes).push_back(c.number("seconds"));
            long &rss = first ? engineRss : refRss;
            // Keeps the highest peak of the runs, where the times are reduced to a median.
            rss = std::max(rss, c.maxRssKb);
            if (first) {
                rows = c.number("rows");
                columns = c.number("columns");
            }
        }
    // Since each side already agrees with itself if same still holds, comparing the last two
    // digests covers all runs.
    same = same && engineDigest == refDigest;
    const double te = bench::median(engineTimes), tr = bench::median(refTimes);
    bench::Table table({"comparison", "articles x suppliers", "ComparisonReader::read", "same-work query",
                        "ratio min / median / max", "peak RSS engine / query", "same result"});
    // Each round adds one time to both lists, so equal positions belong to the same round and
    // ratiosOf pairs them properly. A ratio above 1 means the reader took longer than the
    // hand-written queries.
    table.add({"one requisition (range of its quotations)",
               bench::fmtCount((long long)rows) + " x " + bench::fmtCount((long long)columns), bench::fmtSeconds(te),
               bench::fmtSeconds(tr), bench::fmtRatios(bench::ratiosOf(engineTimes, refTimes)),
               bench::fmtMiB(engineRss) + " / " + bench::fmtMiB(refRss), same ? "yes" : "**no**"});
    std::cout << table.str() << "\n"
              << "- data: " << articles << " articles quoted by " << suppliers
              << " suppliers (every third in USD, every fourth offer in boxes of 12), 2 cost lines each, 2 order lines "
                 "per article\n"
              << "- ComparisonReader::read: the rates read, the table read and worked out (conversions, best offers, "
                 "marks, totals), in a process of its own; median of "
              << repeat << "\n"
              << "- same-work query: one hand-written SELECT of the offers with the unit factor, the rate and the "
                 "costs joined in, and one of the last purchases, with the same arithmetic; median of "
              << repeat << ", the two in turn (A B, B A, ...); the ratio is min / median / max of the turns' ratios\n"
              << "- same result: the best price of every article and the grand total of every supplier, to the cent\n\n";
    // Differing results fail the program even though the table has been printed, so a script can
    // rely on the exit code.
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // These keys must match the names that parent passes after --child; without that option parent
    // itself runs.
    return bench::dispatch(argc, argv, "bench-compare", {{"load", load}, {"engine", engine}, {"reference", reference}},
                           parent);
}
