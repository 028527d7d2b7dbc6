// bench-generation: purchase-order generation of N awarded items through
// the real run (OrderGeneration, what WinGenOCP's "Aceptar" and
// `travo-batch generate-orders` call) against three references: the
// set-based floor (a handful of set statements), the floor of the run's own
// pattern with the least work the engine needs (Baseline.h), and a plain
// baseline doing the run's own reads and writes with prepared statements in
// one transaction.
//
//   bench-generation --engine sqlite|postgres [--work DIR] [--pg-url URL]
//                    [--sizes 1000,10000,100000] [--repeat 3] [--keep]
//                    [--big-scale 100000]
//
// Data: `travo-batch init --scale Q`, Q chosen so that about N items are
// awarded. Every measured run starts from a fresh copy of that database and
// runs in a child process of its own (time of the run alone, peak memory of
// the process), the three in turn. The stored orders of the real run, the
// floor and the baseline are compared by a digest of their contents.
//
// With --big-scale, the memory check: a run narrowed by criteria to about
// 1,000 items of a database of that many quotations, whose peak memory is
// to be that of the 1,000-item database's run, not grow with the database.

#include "common/Data.h"
#include "common/Databases.h"
#include "common/Harness.h"
#include "generation/Baseline.h"

#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/data/TraceFile.h"
#include "travo/orders/OrderGeneration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

namespace {

// Both paths of childGenerate() and the awarded counts in parent() take these, so that the
// references, the real run and the reported N all select the same rows. The generated data must
// hold awarded items under this company and warehouse.
constexpr const char *kCompany = "01", *kWarehouse = "01", *kSite = "01", *kUser = "ADMIN";

// Criteria "CTZ.NRO_CTZ from..to" as the run's queue holds them and as the
// baseline appends them.
struct Narrowing {
    // Both ends belong to the band. They are compared as text, so they need the same width, which
    // parent() gives them by padding to eight digits.
    std::string from, to;
    // The lower bound alone decides: with `from` empty, `to` is ignored and the run takes the
    // whole selection.
    bool used() const { return !from.empty(); }
};

std::string conditionsText(const Narrowing &n)
{
    // Empty text leaves the selection as it is. Otherwise the text starts with " AND", because it
    // is appended to a WHERE clause that already has its joins and filters.
    if (!n.used())
        return {};
    return " AND CTZ.NRO_CTZ >= '" + n.from + "' AND CTZ.NRO_CTZ<= '" + n.to + "'";
}

// ---- child ------------------------------------------------------------------

int childGenerate(const bench::Options &o)
{
    // One measured run in a process of its own. Results go back as named figures, which measure()
    // reads by the same names, so a figure renamed here must be renamed there too. The exit code
    // is 0 for a stored run, 1 for one that failed and 2 when the database or session did not
    // open.
    const std::string url = o.get("url"), mode = o.get("mode");
    Narrowing narrow{o.get("from"), o.get("to")};
    std::string error;
    // The references work on a bare connection. Every other mode, "real" and "direct" among them,
    // goes on to the session path below.
    if (mode == "setfloor" || mode == "baseline" || mode == "floor") {
        auto db = db::Connection::open(url, &error);
        if (!db) {
            std::cerr << "bench: " << error << "\n";
            return 2;
        }
        const bool setBased = mode == "setfloor";
        // The sixth field is `floor`: true for "floor", false for "baseline". It is also true for
        // "setfloor", where it has no effect, since runSetFloor() does not read it. The order of
        // the values must follow the fields of BaselineInput.
        benchgen::BaselineInput in{kCompany, kWarehouse, kSite, conditionsText(narrow), mode != "baseline", url};
        // Started once the connection is open, so that opening `db` does not count in the time.
        bench::Stopwatch sw;
        benchgen::BaselineResult r = setBased ? benchgen::runSetFloor(*db, in) : benchgen::runBaseline(*db, in);
        const double t = sw.seconds();
        if (!r.ok)
            std::cerr << "bench: " << (setBased ? "set-based floor" : "baseline") << " failed: " << r.error << "\n";
        // The times of the statements are joined into one text, "name time, name time", so that
        // they travel to the parent as a single figure.
        if (setBased) {
            std::string steps;
            for (const auto &[name, seconds] : r.steps)
                steps += (steps.empty() ? "" : ", ") + name + " " + bench::fmtSeconds(seconds);
            bench::figure("steps", steps);
        }
        // Written for a failed run too, with ok as 0. The exit code is what makes runOne() turn
        // such a run down.
        bench::figure("seconds", t);
        bench::figure("orders", r.orders);
        bench::figure("items", r.items);
        bench::figure("quotations", r.quotations);
        bench::figure("costlines", r.costLines);
        bench::figure("ok", r.ok ? "1" : "0");
        return r.ok ? 0 : 1;
    }

    // The session signs on with the same constants as the baseline's input. A different company,
    // warehouse or site here would make the real run select or store other rows than its
    // references.
    host::SignOn signOn;
    signOn.url = url;
    signOn.user = kUser;
    signOn.company = kCompany;
    signOn.warehouse = kWarehouse;
    signOn.site = kSite;
    auto session = host::Session::open(signOn, &error);
    if (!session) {
        std::cerr << "bench: " << error << "\n";
        return 2;
    }
    // The real run takes its criteria from the session's queue, not as SQL text. This row has to
    // describe the same band as conditionsText(), or the digests of a narrowed case would differ.
    if (narrow.used()) {
        host::QCLRow row;
        row.CNS = 1;
        row.CLASIFICA = "NroCotizacion";
        row.CAMPO = "CTZ.NRO_CTZ";
        row.DESDE = narrow.from;
        row.HASTA = narrow.to;
        session->GLO.QCL.push_back(row);
    }
    ui::ScriptedSeams seams;
    travo::TraceFile trace(std::filesystem::path(o.get("trace", "/tmp/bench-generation-RRU.txt")));
    travo::OrderGeneration generation(*session, seams, trace);
    travo::OrderGenerationOptions options;
    // "real" matches neither name and so takes Auto, the setting the program is measured with.
    // "direct" is the comparison run that measure() adds on PostgreSQL.
    options.writes = mode == "direct"      ? travo::OrderGenerationOptions::Writes::Direct
                     : mode == "pipelined" ? travo::OrderGenerationOptions::Writes::Pipelined
                                           : travo::OrderGenerationOptions::Writes::Auto;
    // As with the references, the clock covers the run alone: sign-on, criteria and the trace
    // object are set up before it starts.
    bench::Stopwatch sw;
    travo::OrderGenerationResult r = generation.run(options);
    const double t = sw.seconds();
    if (!r.committed())
        std::cerr << "bench: run did not commit: " << r.message << "\n";
    bench::figure("seconds", t);
    bench::figure("orders", r.orders);
    bench::figure("items", r.items);
    bench::figure("quotations", r.quotations);
    bench::figure("costlines", r.costLines);
    bench::figure("ok", r.committed() ? "1" : "0");
    return r.committed() ? 0 : 1;
}

// The digest is read in a process of its own, so that it does not count in
// the run's peak memory.
int childDigest(const bench::Options &o)
{
    // Returns the digest as one line of text. The parent compares these texts for equality and
    // never takes them apart, so any difference in hash or row counts shows as a different order
    // set.
    std::string error;
    auto db = db::Connection::open(o.get("url"), &error);
    if (!db) {
        std::cerr << "bench: " << error << "\n";
        return 2;
    }
    bench::figure("digest", benchgen::digestOrders(*db).str());
    return 0;
}

// ---- parent -----------------------------------------------------------------

// The runs' trace file, in the work folder.
std::string tracePath;

// One row of the report. parent() sets the label and measure() fills the rest. The four time lists
// grow together, one entry each per turn, because the ratios pair them by index.
struct Case {
    std::string label;
    long long items = 0, orders = 0;
    // Seconds of each run, rep by rep (index i of each taken in the same turn).
    std::vector<double> real, base, floor, setFloor;
    // The largest peak over all turns, in kilobytes, not a median: one turn that needs more memory
    // is enough to raise it.
    long realRss = 0, baseRss = 0, floorRss = 0, setFloorRss = 0;
    std::string setFloorSteps;   // its statements' times, of the last turn
    // Starts true and is only ever cleared, by any digest that differs from the real run's. One
    // case left false makes the whole program return 1.
    bool same = true;
    std::string digest;
    // Filled on PostgreSQL alone and in the first turn alone, so it holds one time at most and
    // cannot be paired turn by turn like the lists above.
    std::vector<double> direct;
    long directRss = 0;
};

bool runOne(bench::Databases &dbs, const std::string &tmpl, const std::string &mode, const Narrowing &narrow,
            bool digest, bench::ChildResult &out)
{
    // One fixed name serves every run. This works because runs follow one another and each copy is
    // dropped before the next is made; two runs at once would need names of their own.
    const std::string work = "gen_run";
    if (!dbs.copy(tmpl, work)) {
        std::cerr << "bench: " << dbs.error() << "\n";
        return false;
    }
    // The child gets everything through its arguments, since it shares no memory with this
    // process. The trace path is passed in every mode, though only the session path reads it.
    std::vector<std::string> args = {"--child", "generate", "--url", dbs.url(work), "--mode", mode, "--trace",
                                     tracePath};
    if (narrow.used())
        args.insert(args.end(), {"--from", narrow.from, "--to", narrow.to});
    out = bench::runSelf(args);
    // Has to come before the drop below, as it reads the orders the run just stored in the copy.
    // The result is put among the run's own figures, so callers find it like any other value.
    if (out.ok() && digest) {
        bench::ChildResult d = bench::runSelf({"--child", "digest", "--url", dbs.url(work)});
        out.values["digest"] = d.value("digest");
    }
    // Dropped before the outcome is looked at, so that a failed run does not leave its copy
    // behind.
    dbs.drop(work);
    if (!out.ok()) {
        std::cerr << "bench: " << mode << " run failed (exit " << out.exitCode << ")\n" << out.output;
        return false;
    }
    return true;
}

bool measure(bench::Databases &dbs, const std::string &tmpl, const Narrowing &narrow, int repeat, Case &c)
{
    const bool pg = dbs.engine() == db::Engine::Postgres;
    // Each turn runs all four modes once. The first failure ends the measurement and returns
    // false, leaving the case partly filled, and parent() then stops without a report.
    for (int rep = 0; rep < repeat; ++rep) {
        // Alternate the order (A B C D, D C B A, ...), so that none always
        // meets a warm cache or follows the same neighbour.
        const bool forward = rep % 2 == 0;
        // One comparison per case is enough for the report: later turns repeat the same work on
        // fresh copies of the same template, and are there for the times.
        const bool digest = rep == 0;
        // Results are kept by mode until the turn is over. The order of running changes from turn
        // to turn, but the lists below must get their entries in step.
        std::map<std::string, bench::ChildResult> runs;
        std::vector<std::string> order = {"baseline", "real", "setfloor", "floor"};
        if (!forward)
            std::reverse(order.begin(), order.end());
        for (const std::string &m : order)
            if (!runOne(dbs, tmpl, m, narrow, digest, runs[m]))
                return false;
        const bench::ChildResult &real = runs["real"], &base = runs["baseline"], &floor = runs["floor"],
                                 &setFloor = runs["setfloor"];
        c.floor.push_back(floor.number("seconds"));
        c.floorRss = std::max(c.floorRss, floor.maxRssKb);
        c.setFloor.push_back(setFloor.number("seconds"));
        c.setFloorRss = std::max(c.setFloorRss, setFloor.maxRssKb);
        // Overwritten in every turn, so the report shows the statements of the last turn, whose
        // sum need not match the median shown in the table.
        c.setFloorSteps = setFloor.value("steps");
        c.real.push_back(real.number("seconds"));
        c.base.push_back(base.number("seconds"));
        c.realRss = std::max(c.realRss, real.maxRssKb);
        c.baseRss = std::max(c.baseRss, base.maxRssKb);
        c.items = (long long)real.number("items");
        c.orders = (long long)real.number("orders");
        if (digest) {
            // The real run is the yardstick for the three references. A difference is reported and
            // remembered but does not stop the measurement, so the times are still shown.
            c.digest = real.value("digest");
            for (const char *other : {"baseline", "floor", "setfloor"}) {
                if (runs[other].value("digest") == real.value("digest"))
                    continue;
                c.same = false;
                std::cerr << "bench: stored orders differ\n  real:     " << real.value("digest") << "\n  "
                          << other << ": " << runs[other].value("digest") << "\n";
            }
        }
        // Run after the four and outside their alternation, so it adds no neighbour within the
        // first turn. It is tied to the first turn because the real run's digest, needed for the
        // comparison, exists only there.
        if (pg && rep == 0) {
            // The same run with a round trip per statement, for comparison.
            bench::ChildResult direct;
            if (!runOne(dbs, tmpl, "direct", narrow, true, direct))
                return false;
            c.direct.push_back(direct.number("seconds"));
            c.directRss = direct.maxRssKb;
            if (direct.value("digest") != real.value("digest")) {
                c.same = false;
                std::cerr << "bench: direct and pipelined runs stored different orders\n  pipelined: "
                          << real.value("digest") << "\n  direct:    " << direct.value("digest") << "\n";
            }
        }
    }
    return true;
}

int parent(const bench::Options &o)
{
    auto dbs = bench::openDatabases(o, "bench-generation");
    if (!dbs)
        return 2;
    const bool pg = dbs->engine() == db::Engine::Postgres;
    // At least one turn, since the medians and the order comparison need one.
    const int repeat = std::max(1, o.getInt("repeat", 3));
    const bool keep = o.has("keep");
    const std::filesystem::path work = std::filesystem::absolute(o.get("work", "/tmp/travo-bench"));
    std::error_code ec;
    std::filesystem::create_directories(work, ec);
    // Must be set before the first measure(), because runOne() hands it to every child.
    tracePath = (work / "bench-generation-RRU.txt").string();
    std::vector<long long> sizes;
    for (const std::string &s : o.list("sizes", "1000,10000,100000"))
        sizes.push_back(std::atoll(s.c_str()));

    std::cout << "## Order generation, " << dbs->engineName() << "\n\n"
              << "Machine: " << bench::machineLine() << "\n\n";

    // Awarded items per generated quotation, from the first data set.
    double perQuotation = 5.4;
    std::vector<Case> cases;
    std::vector<std::string> dataNotes;
    for (long long n : sizes) {
        // Rounded up, so as not to fall short of N: at 5.4 items per quotation, 1,000 items need
        // 185.2 quotations and so 186, with the template named gen_q186.
        const int q = int(std::ceil(double(n) / perQuotation));
        const std::string tmpl = "gen_q" + std::to_string(q);
        bench::LoadResult load = bench::prepareScaled(*dbs, tmpl, q);
        if (!load.ok) {
            std::cerr << "bench-generation: " << load.error << "\n";
            return 1;
        }
        // Counted on the template, which stays unchanged because the runs work on copies. This is
        // the real number of items, where N was the number asked for.
        const long long awarded = bench::countAwarded(*dbs, tmpl, kCompany, kWarehouse, {});
        // `cases` is empty only for the first size, so later sizes and the band below use the
        // ratio found there. A count of zero is not taken over, as the ratio is a divisor.
        if (cases.empty() && awarded > 0)
            perQuotation = double(awarded) / q;
        dataNotes.push_back("N≈" + bench::fmtCount(n) + ": `travo-batch init --scale " + std::to_string(q) + "` (" +
                            (load.reused ? "reused" : bench::fmtSeconds(load.seconds)) + ", " +
                            bench::fmtCount(awarded) + " awarded items selected)");
        Case c;
        c.label = bench::fmtCount(awarded) + " items (" + bench::fmtCount(q) + " quotations)";
        if (!measure(*dbs, tmpl, {}, repeat, c))
            return 1;
        cases.push_back(std::move(c));
        if (!keep)
            dbs->drop(tmpl);
    }

    // Memory against database size: ~1,000 items out of a large database.
    const int bigScale = o.getInt("big-scale", 0);
    // Left out unless asked for, the default scale being 0.
    if (bigScale > 0) {
        const std::string big = "big_q" + std::to_string(bigScale);
        bench::LoadResult load = bench::prepareScaled(*dbs, big, bigScale);
        if (!load.ok) {
            std::cerr << "bench-generation: " << load.error << "\n";
            return 1;
        }
        // Quotation numbers 1..Q; a band of about 1,000 awarded items.
        const int band = std::max(2, int(std::ceil(1000.0 / perQuotation)));
        // The band starts in the middle of the numbers. With a scale of 100,000 and 5.4 items per
        // quotation it is 186 wide and runs from 00050000 to 00050185, both included.
        const int from = bigScale / 2;
        char f[16], t[16];
        // Padded with zeros because the criteria compare text: with equal widths, the order of the
        // texts is the order of the numbers.
        std::snprintf(f, sizeof f, "%08d", from);
        std::snprintf(t, sizeof t, "%08d", from + band - 1);
        Narrowing narrow{f, t};
        // Uses the same condition text as the references, so the count in the label is that of the
        // rows they select.
        const long long awarded = bench::countAwarded(*dbs, big, kCompany, kWarehouse, conditionsText(narrow));
        dataNotes.push_back("narrowed run: `travo-batch init --scale " + std::to_string(bigScale) + "` (" +
                            (load.reused ? "reused" : bench::fmtSeconds(load.seconds)) + "), criteria CTZ.NRO_CTZ " +
                            f + ".." + t + " (" + bench::fmtCount(awarded) + " items)");
        Case c;
        c.label = bench::fmtCount(awarded) + " items of " + bench::fmtCount(bigScale) + " quotations (criteria)";
        if (!measure(*dbs, big, narrow, repeat, c))
            return 1;
        cases.push_back(std::move(c));
    }

    // The median, with the fastest and the slowest run when there were several.
    auto timed = [](const std::vector<double> &runs) {
        std::string out = bench::fmtSeconds(bench::median(runs));
        // A single run has no spread, so its time stands alone.
        if (runs.size() > 1)
            out += " (" + bench::fmtSeconds(*std::min_element(runs.begin(), runs.end())) + "-" +
                   bench::fmtSeconds(*std::max_element(runs.begin(), runs.end())) + ")";
        return out;
    };
    // A time of zero gives "-" instead of a division by zero. 1,000 items in 0.5 seconds give
    // 2,000/s.
    auto perSecond = [](long long items, double seconds) {
        return seconds > 0 ? bench::fmtCount((long long)std::llround(double(items) / seconds)) + "/s" : "-";
    };
    // The cells of each row below are listed in this same order; a column added here needs its
    // cell at the same place there.
    std::vector<std::string> headers = {"case",
                                        "orders",
                                        "real run",
                                        "items/s",
                                        "set-based floor",
                                        "vs set-based floor",
                                        "floor",
                                        "vs floor",
                                        "floor vs set-based",
                                        "same-statements baseline",
                                        "vs baseline",
                                        "peak RSS real / set-based / floor / baseline",
                                        "same orders"};
    // Goes in before the last two columns, memory and "same orders". The cell is inserted into
    // each row at the same distance from the end, so both must change together.
    if (pg)
        headers.insert(headers.end() - 2, "unpipelined run");
    bench::Table table(headers);
    for (const Case &c : cases) {
        const double r = bench::median(c.real), sf = bench::median(c.setFloor);
        std::vector<std::string> row = {c.label,
                                        bench::fmtCount(c.orders),
                                        timed(c.real),
                                        perSecond(c.items, r),
                                        timed(c.setFloor),
                                        bench::fmtRatios(bench::ratiosOf(c.real, c.setFloor)),
                                        timed(c.floor),
                                        bench::fmtRatios(bench::ratiosOf(c.real, c.floor)),
                                        bench::fmtRatios(bench::ratiosOf(c.floor, c.setFloor)),
                                        timed(c.base),
                                        bench::fmtRatios(bench::ratiosOf(c.real, c.base)),
                                        bench::fmtMiB(c.realRss) + " / " + bench::fmtMiB(c.setFloorRss) + " / " +
                                            bench::fmtMiB(c.floorRss) + " / " + bench::fmtMiB(c.baseRss),
                                        c.same ? "yes" : "NO"};
        // This ratio sets the one direct time against the median of all set-based times, unlike
        // the other ratios, which compare runs of the same turn.
        if (pg)
            row.insert(row.end() - 2, c.direct.empty() ? "-"
                                                       : bench::fmtSeconds(bench::median(c.direct)) + " (" +
                                                             bench::fmtRatio(bench::median(c.direct) / sf) +
                                                             " of set-based floor)");
        table.add(row);
    }
    std::cout << table.str() << "\n";
    for (const std::string &n : dataNotes)
        std::cout << "- " << n << "\n";
    // These notes say in words what runSetFloor(), the baseline and measure() do. They are fixed
    // text, so a change in how those work needs its sentence changed here as well.
    std::cout << "- N counts awarded items that become order lines (rows of OCPI the run stores); "
                 "items/s is N over the real run's time\n"
              << "- set-based floor: the same rows stored by a handful of set statements in one transaction: the "
                 "selection into a temporary table in the engine's row order, the orders' groups numbered by their "
                 "first row, all order numbers drawn in one `UPDATE GCSP ... RETURNING`, one `INSERT ... SELECT` "
                 "each for OCP, OCPI (lines numbered by `ROW_NUMBER`) and OCPC, one `UPDATE ... FROM` each for "
                 "CTZ and CTZI"
              << (pg ? "; JIT off" : "; the temporary tables in memory") << "\n"
              << "- floor: the program's own pattern with the least work the engine needs: the selection read once, "
                 "the order numbers drawn in one statement, "
              << (pg ? "the cost lines read once, OCP/OCPI/OCPC by COPY and the CTZ/CTZI updates as pipelined "
                       "prepared statements over one libpq connection, one transaction"
                     : "every row written once by a prepared statement in one transaction, the items as the "
                       "selection is read, the cost lines read by key per quotation")
              << "\n- same-statements baseline: the run's own reads and writes (a number drawn and the cost lines "
                 "read per order/quotation) as plain prepared statements, no trace or record buffers\n"
              << "- same orders: digest of every order's contents (lines and cost lines sorted, line numbers "
                 "checked to be 1..n), the set of order numbers and the counts moved to \"5\"; equal for the run, "
                 "both floors and the baseline\n";
    std::cout << "- times are medians of " << repeat << " runs" << (repeat > 1 ? " (fastest-slowest in brackets)" : "")
              << ", the four taken in turn, their order reversed every other time (A B C D, D C B A, ...); each "
                 "ratio is min / median / max of the per-turn ratios (one turn's runs against each other); peak "
                 "RSS is the largest ru_maxrss of the run's own process\n";
    if (pg)
        std::cout << "- the real run pipelines its writes (Writes::Auto); \"unpipelined run\" is the same run with "
                     "Writes::Direct, one round trip per statement, in the first turn only\n";
    for (const Case &c : cases)
        std::cout << "- set-based floor, " << c.label << ", by statement: " << c.setFloorSteps << "\n";
    std::cout << "\n";
    // Looked at after the report is printed, so differing orders still leave the full table to
    // read, with "NO" in the row concerned, while the exit code tells a script.
    bool allSame = true;
    for (const Case &c : cases)
        allSame = allSame && c.same;
    return allSame ? 0 : 1;
}

} // namespace

// The same program serves as parent and child: runOne() starts it again with --child and one of
// these two names, so the names here must match the ones it passes.
int main(int argc, char **argv)
{
    return bench::dispatch(argc, argv, "bench-generation", {{"generate", childGenerate}, {"digest", childDigest}},
                           parent);
}
