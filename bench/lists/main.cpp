// bench-lists: the first and the last page of the award browse's
// quotations list (BrwCTZadj) and of the review window's orders list
// (SlcOCPrev) over a database of 100,000 generated quotations, each against
// one hand-written SQL query returning the same rows.
//
//   bench-lists --engine sqlite|postgres [--work DIR] [--pg-url URL]
//               [--scale 100000] [--ordered 20000] [--repeat 5]
//
// Data: `travo-batch init --scale 100000` (its time is reported), then on a
// copy the real order generation over the quotations numbered up to
// --ordered, so that the review window has orders; one order in ten is
// then marked received, which the review list leaves out.
//
// The windows are the real ones, opened headless (Qt offscreen) through
// their frame with their own list configuration; their connection counts
// the statements sent and the rows read back, to show that a page reads a
// page's worth of rows and not the table.

#include "common/CountingConnection.h"
#include "common/Data.h"
#include "common/Databases.h"
#include "common/Harness.h"

#include "host/session/Session.h"
#include "platform/ui/Browse.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/award/BrwCTZadj.h"
#include "travo/data/TraceFile.h"
#include "travo/frame/Module.h"
#include "travo/orders/OrderGeneration.h"
#include "travo/orders/SlcOCPrev.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace bench {
std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}
} // namespace bench

namespace {

constexpr const char *kCompany = "01", *kWarehouse = "01", *kSite = "01", *kUser = "ADMIN";

std::string valueText(const db::Value &v)
{
    if (auto s = std::get_if<std::string>(&v)) {
        std::string t = *s;
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return t;
    }
    return {};
}

// ---- the lists --------------------------------------------------------------

struct ListKind {
    const char *name;        // "award" / "review"
    const char *label;
    const char *keyField;    // the row's unique key in the list
    // The baseline: the same rows in the same order.
    std::string sql(bool last, int limit) const;
};

std::string ListKind::sql(bool last, int limit) const
{
    const std::string dir = last ? " DESC" : "";
    if (std::string(name) == "award")
        return "SELECT CTZ.*, PRO.RAZONSOCIAL FROM CTZ LEFT JOIN PRO ON PRO.IDTERCERO = CTZ.IDTERCERO"
               " WHERE CTZ.COMPANIA = '01' AND CTZ.BODEGA = '01' AND CTZ.STATUS IN ('3', '4')"
               " AND EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = CTZ.CNSCTZ AND CTZI.ADJUDICADO IN ('3', '4'))"
               " ORDER BY CTZ.NRO_CTZ" + dir + ", CTZ.CNSCTZ" + dir + " LIMIT " + std::to_string(limit);
    return "SELECT OCP.*, PRO.RAZONSOCIAL FROM OCP LEFT JOIN PRO ON PRO.IDTERCERO = OCP.IDTERCERO"
           " WHERE OCP.COMPANIA = '01' AND OCP.BODEGA = '01' AND OCP.QT_RECIBIDA <= 0"
           " ORDER BY OCP.NRO_OC" + dir + ", OCP.CNSOCP" + dir + " LIMIT " + std::to_string(limit);
}

const ListKind kAward{"award", "Award browse (BrwCTZadj), quotations list", "CTZ:CNSCTZ"};
const ListKind kReview{"review", "Review window (SlcOCPrev), orders list", "OCP:CNSOCP"};

const ListKind &kindOf(const std::string &name) { return name == "award" ? kAward : kReview; }

// Key and supplier name of every listed row, hashed.
std::string browseRowsHash(ui::Browse &b, const char *keyField)
{
    bench::Fnv f;
    for (int r = 0; r < b.rowCount(); ++r) {
        f.add(valueText(b.value(r, keyField)));
        f.add(valueText(b.value(r, "PRO:RAZONSOCIAL")));
    }
    return f.hex();
}

// ---- children ---------------------------------------------------------------

std::unique_ptr<host::Session> openSession(const std::string &url, bench::CountingConnection **counting)
{
    std::string error;
    auto inner = db::Connection::open(url, &error);
    if (!inner) {
        std::cerr << "bench: " << error << "\n";
        return nullptr;
    }
    auto c = std::make_unique<bench::CountingConnection>(std::move(inner));
    if (counting)
        *counting = c.get();
    auto s = std::make_unique<host::Session>(std::move(c));
    s->GLO.CIAUSR = kCompany;
    s->GLO.BODEGA = kWarehouse;
    s->GLO.IDSEDE = kSite;
    s->GLO.USUARIO = kUser;
    s->ZUL.USUARIO = kUser;
    return s;
}

// Opens the real window, then moves its list to the first and last page
// `repeat` times each.
int childWindow(const bench::Options &o)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench-lists";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const ListKind &kind = kindOf(o.get("list"));
    const int repeat = std::max(1, o.getInt("repeat", 5));
    bench::CountingConnection *counting = nullptr;
    auto session = openSession(o.get("url"), &counting);
    if (!session)
        return 2;
    travo::Module module("TRAVO-bench.INI");
    ui::ScriptedSeams seams;
    module.setSeams(&seams);

    std::unique_ptr<travo::Procedure> window;
    ui::Browse *list = nullptr;
    bench::Stopwatch openClock;
    if (kind.name == std::string("award")) {
        auto w = std::make_unique<travo::BrwCTZadj>(*session, module);
        if (w->open())
            list = w->quotations();
        window = std::move(w);
    } else {
        auto w = std::make_unique<travo::SlcOCPrev>(*session, module);
        if (w->open())
            list = &w->list(travo::SlcOCPrev::Orders);
        window = std::move(w);
    }
    const double openSeconds = openClock.seconds();
    if (!list) {
        std::cerr << "bench: the window did not open";
        for (const auto &m : seams.messages)
            std::cerr << " [" << m.caption << ": " << m.text << "]";
        std::cerr << "\n";
        return 1;
    }
    bench::figure("open", openSeconds);
    bench::figure("open_rows", double(counting->counts.rows));
    bench::figure("open_statements", double(counting->counts.statements));

    auto measure = [&](const char *what, auto move) {
        std::vector<double> t;
        bench::Counts before{}, after{};
        for (int i = 0; i < repeat; ++i) {
            before = counting->counts;
            bench::Stopwatch sw;
            move();
            t.push_back(sw.seconds());
            after = counting->counts;
        }
        bench::figure(std::string(what), bench::median(t));
        bench::figure(std::string(what) + "_rows", double(after.rows - before.rows));
        bench::figure(std::string(what) + "_statements", double(after.statements - before.statements));
        bench::figure(std::string(what) + "_count", list->rowCount());
        bench::figure(std::string(what) + "_hash", browseRowsHash(*list, kind.keyField));
        bench::figure(std::string(what) + "_sql", list->lastSql());
    };
    measure("first", [&] { list->first(); });
    measure("last", [&] { list->last(); });
    window->finish();
    return 0;
}

// The baseline: one query, `repeat` times.
int childBaseline(const bench::Options &o)
{
    const ListKind &kind = kindOf(o.get("list"));
    const bool last = o.get("page") == "last";
    const int limit = o.getInt("limit", 50), repeat = std::max(1, o.getInt("repeat", 5));
    std::string error;
    auto db = db::Connection::open(o.get("url"), &error);
    if (!db) {
        std::cerr << "bench: " << error << "\n";
        return 2;
    }
    const std::string sql = kind.sql(last, limit);
    const std::string key = std::string(kind.keyField).substr(std::string(kind.keyField).find(':') + 1);
    std::vector<double> t;
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < repeat; ++i) {
        rows.clear();
        bench::Stopwatch sw;
        auto c = db->query(sql);
        if (!c) {
            std::cerr << "bench: " << sql << ": " << db->error().message << "\n";
            return 1;
        }
        int keyCol = -1, nameCol = c->columnCount() - 1;
        for (int k = 0; k < c->columnCount() && keyCol < 0; ++k)
            if (bench::upper(c->columnName(k)) == key)
                keyCol = k;
        while (c->next())
            rows.emplace_back(c->text(keyCol), c->text(nameCol));
        t.push_back(sw.seconds());
    }
    if (last)
        std::reverse(rows.begin(), rows.end());
    bench::Fnv f;
    for (auto &[k, n] : rows) {
        f.add(valueText(k));
        f.add(valueText(n));
    }
    bench::figure("seconds", bench::median(t));
    bench::figure("count", double(rows.size()));
    bench::figure("hash", f.hex());
    return 0;
}

// Orders for the review list: the real generation over the quotations up to
// a number, then one order in ten marked received.
int childOrders(const bench::Options &o)
{
    auto session = openSession(o.get("url"), nullptr);
    if (!session)
        return 2;
    host::QCLRow row;
    row.CNS = 1;
    row.CLASIFICA = "NroCotizacion";
    row.CAMPO = "CTZ.NRO_CTZ";
    row.DESDE = "00000001";
    row.HASTA = o.get("to");
    session->GLO.QCL.push_back(row);
    ui::ScriptedSeams seams;
    travo::TraceFile trace(std::filesystem::path("/tmp/bench-lists-RRU.txt"));
    travo::OrderGeneration generation(*session, seams, trace);
    bench::Stopwatch sw;
    travo::OrderGenerationResult r = generation.run();
    if (!r.committed()) {
        std::cerr << "bench: order generation failed: " << r.message << "\n";
        return 1;
    }
    bench::figure("seconds", sw.seconds());
    bench::figure("orders", r.orders);
    bench::figure("items", r.items);
    if (!session->db().exec("UPDATE OCP SET QT_RECIBIDA = QT_OC WHERE substr(NRO_OC, length(NRO_OC), 1) = '7'")) {
        std::cerr << "bench: " << session->db().error().message << "\n";
        return 1;
    }
    return 0;
}

// ---- parent -----------------------------------------------------------------

int parent(const bench::Options &o)
{
    auto dbs = bench::openDatabases(o, "bench-lists");
    if (!dbs)
        return 2;
    const int scale = o.getInt("scale", 100000);
    const int ordered = o.getInt("ordered", 20000);
    const int repeat = std::max(1, o.getInt("repeat", 5));

    std::cout << "## Lists, " << dbs->engineName() << "\n\nMachine: " << bench::machineLine() << "\n\n";

    const std::string big = "big_q" + std::to_string(scale);
    bench::LoadResult load = bench::prepareScaled(*dbs, big, scale);
    if (!load.ok) {
        std::cerr << "bench-lists: " << load.error << "\n";
        return 1;
    }
    const long long quotations = bench::countRows(*dbs, big, "SELECT COUNT(*) FROM CTZ");
    const long long items = bench::countRows(*dbs, big, "SELECT COUNT(*) FROM CTZI");
    if (!load.reused)
        std::cout << "`travo-batch init --scale " << scale << "`: " << bench::fmtSeconds(load.seconds)
                  << " (peak RSS " << bench::fmtMiB(load.maxRssKb) << "), " << bench::fmtCount(quotations)
                  << " quotations, " << bench::fmtCount(items) << " items, database "
                  << bench::fmtMiB(dbs->size(big) / 1024) << "\n\n";

    const std::string listsDb = "lists_q" + std::to_string(scale);
    if (!dbs->copy(big, listsDb)) {
        std::cerr << "bench-lists: " << dbs->error() << "\n";
        return 1;
    }
    char to[16];
    std::snprintf(to, sizeof to, "%08d", ordered);
    bench::ChildResult gen = bench::runSelf({"--child", "orders", "--url", dbs->url(listsDb), "--to", to});
    if (!gen.ok()) {
        std::cerr << "bench-lists: could not make the orders\n" << gen.output;
        return 1;
    }
    const long long orders = bench::countRows(*dbs, listsDb, "SELECT COUNT(*) FROM OCP");
    const long long open = bench::countRows(*dbs, listsDb, "SELECT COUNT(*) FROM OCP WHERE QT_RECIBIDA <= 0");
    const long long listed = bench::countRows(
        *dbs, listsDb,
        "SELECT COUNT(*) FROM CTZ WHERE STATUS IN ('3', '4') AND EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = "
        "CTZ.CNSCTZ AND CTZI.ADJUDICADO IN ('3', '4'))");
    std::cout << "Orders made by the real generation over quotations 1.." << ordered << ": "
              << bench::fmtCount(orders) << " orders of " << bench::fmtCount((long long)gen.number("items"))
              << " items in " << bench::fmtSeconds(gen.number("seconds")) << "; " << bench::fmtCount(open)
              << " not received (the review list's rows); " << bench::fmtCount(listed)
              << " quotations pass the award filter.\n\n";

    bench::Table table({"list", "page", "window", "baseline (one query)", "ratio", "rows shown",
                        "rows read / statements", "peak RSS window", "same rows"});
    bool allSame = true;
    for (const ListKind *kind : {&kAward, &kReview}) {
        bench::ChildResult w = bench::runSelf(
            {"--child", "window", "--list", kind->name, "--url", dbs->url(listsDb), "--repeat", std::to_string(repeat)});
        if (!w.ok()) {
            std::cerr << "bench-lists: " << kind->name << " window failed (exit " << w.exitCode << ")\n" << w.output;
            return 1;
        }
        table.add({kind->label, "window opened (Init)", bench::fmtSeconds(w.number("open")), "", "", "",
                   bench::fmtCount((long long)w.number("open_rows")) + " / " +
                       bench::fmtCount((long long)w.number("open_statements")),
                   bench::fmtMiB(w.maxRssKb), ""});
        for (const char *page : {"first", "last"}) {
            const std::string p = page;
            const int count = int(w.number(p + "_count"));
            bench::ChildResult b = bench::runSelf({"--child", "baseline", "--list", kind->name, "--page", p, "--url",
                                                   dbs->url(listsDb), "--limit", std::to_string(count), "--repeat",
                                                   std::to_string(repeat)});
            if (!b.ok()) {
                std::cerr << "bench-lists: baseline failed\n" << b.output;
                return 1;
            }
            const bool same = b.value("hash") == w.value(p + "_hash") && int(b.number("count")) == count;
            allSame = allSame && same;
            if (!same)
                std::cerr << "bench-lists: " << kind->name << " " << p << " page differs from the baseline\n  list: "
                          << w.value(p + "_sql") << "\n";
            table.add({kind->label, p + " page", bench::fmtSeconds(w.number(p)), bench::fmtSeconds(b.number("seconds")),
                       bench::fmtRatio(w.number(p) / b.number("seconds")), std::to_string(count),
                       bench::fmtCount((long long)w.number(p + "_rows")) + " / " +
                           bench::fmtCount((long long)w.number(p + "_statements")),
                       "", same ? "yes" : "NO"});
        }
        std::cout << "- " << kind->name << " list page query: `" << w.value("first_sql") << "`\n";
    }
    std::cout << "\n" << table.str() << "\n"
              << "- page times are medians of " << repeat
              << " moves in one process (Browse::first / Browse::last on the window's list, children lists "
                 "following), against the median of "
              << repeat << " runs of the baseline query in a process of its own\n"
              << "- rows read / statements: what went through the window's connection for one move (rows "
                 "fetched from all statements, including the award filter's item counts)\n\n";
    dbs->drop(listsDb);
    return allSame ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::dispatch(argc, argv, "bench-lists",
                           {{"window", childWindow}, {"baseline", childBaseline}, {"orders", childOrders}}, parent);
}
